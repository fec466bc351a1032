#include "printing/ui/blanktranscriptwindow.h"

#include "core/messages.h"
#include "core/session.h"
#include "core/ui/entermovesfocus.h"
#include "core/ui/widgettools.h"
#include "core/utilities.h"
#include "printing/ui/blankformpreviewdialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

std::function<void(QDialog *)> &BlankTranscriptWindow::previewShower()
{
    static std::function<void(QDialog *)> shower = [](QDialog *d) { d->exec(); };
    return shower;
}

BlankTranscriptWindow::BlankTranscriptWindow(Session &session, WordExporter *wordExporter, QWidget *parent)
    : QWidget(parent, Qt::Window), m_session(session), m_wordExporter(wordExporter)
{
    setObjectName(QStringLiteral("TfrmKBBL"));
    setWindowTitle(QStringLiteral("空白笔录"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_pageCountEdit = new QLineEdit(QStringLiteral("1"), this);
    m_pageCountEdit->setObjectName(QStringLiteral("edtYS"));
    m_pageCountEdit->setValidator(new QIntValidator(1, 999, m_pageCountEdit));
    m_kindBox = new QComboBox(this);
    m_kindBox->setObjectName(QStringLiteral("cmbBLLB"));
    for (const auto &entry : readIniSection(session.paths.dictionaryFile(), QStringLiteral("笔录类别")))
        m_kindBox->addItem(entry.second);
    m_kindBox->setCurrentIndex(-1);
    selectComboText(m_kindBox, QStringLiteral("谈话笔录"));

    auto *print = new QPushButton(QStringLiteral("打印(&P)"), this);
    print->setObjectName(QStringLiteral("btnPrint"));
    auto *exit = new QPushButton(QStringLiteral("退出(&E)"), this);
    exit->setObjectName(QStringLiteral("btnExit"));
    connect(print, &QPushButton::clicked, this, &BlankTranscriptWindow::openPreview);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("空白笔录页数："), this), 0, 0);
    grid->addWidget(m_pageCountEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("（页）"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("笔  录 类 别："), this), 1, 0);
    grid->addWidget(m_kindBox, 1, 1, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(exit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    installEnterMovesFocus(this);
    // A small window of its own: Escape closes it, as 退出 does.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void BlankTranscriptWindow::openPreview()
{
    const QString kind = m_kindBox->currentText().trimmed();
    if (kind.isEmpty()) {
        showTableMessage(24, QStringLiteral("请选择笔录类别！"));
        return;
    }
    const int pages = std::max(1, m_pageCountEdit->text().toInt());
    auto *preview = new BlankFormPreviewDialog(m_session, kind, pages, m_wordExporter, this);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    previewShower()(preview);
}
