/*
 * Shows one transcript in a read-only text box and loads it while the window is being built. A
 * load error is reported at once; a record that is simply not found leaves the box empty without a
 * message. In both cases loaded() stays false, so the creator can tell whether there is anything
 * to show.
 */
#include "authoring/ui/contentviewdialog.h"

#include "authoring/contentview.h"
#include "authoring/transcriptstore.h"
#include "core/database.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/windowfit.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

ContentViewDialog::ContentViewDialog(Session &session, const QString &transcriptId, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmNRCK"));
    setWindowTitle(QStringLiteral("问话内容查看"));
    // Closing deletes the dialog, so it must be created on the heap and no pointer to it may be
    // used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    fitWindowToScreen(this, QSize(760, 560));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("memNR"));
    m_text->setReadOnly(true);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setFont(QFont(QStringLiteral("宋体"), 12));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);

    QString error;
    const auto record = TranscriptStore::load(session.database(), transcriptId, &error);
    if (!error.isEmpty()) {
        showFailure(error);
        return;
    }
    if (record) {
        m_text->setPlainText(contentViewText(*record));
        m_loaded = true;
    }
}

QString ContentViewDialog::text() const
{
    return m_text->toPlainText();
}
