// The exchange commands of the query page: the Word document, the transfer
// file and the XML and JSON records of the current row, and the import of a
// transfer file.
#include "records/ui/transcriptquerypage.h"

#include "authoring/transcriptstore.h"
#include "core/clock.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/filedialogs.h"
#include "core/utilities.h"
#include "office/ui/wordexportflow.h"
#include "records/recordexchange.h"
#include "records/transferfile.h"
#include "records/ui/transcriptpagemodel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

void errorMessage(const QString &text)
{
    showMessage({u"提示"_s, text, MsgIcon::Error, MsgButtons::Ok});
}

} // namespace

void TranscriptQueryPage::addExchangeCommands(QHBoxLayout *commands)
{
    struct Command
    {
        const char16_t *text;
        const char *name;
        void (TranscriptQueryPage::*slot)();
        bool shown;
    };
    const Command list[] = {
        {u"导出WORD文件", "btnWord", &TranscriptQueryPage::exportWord, true},
        {u"导出笔录文件", "btnExportBL", &TranscriptQueryPage::exportTransferFile, true},
        {u"导入笔录文件", "btnImportBL", &TranscriptQueryPage::importTransferFile, true},
        {u"导出XML文件", "btnXml", &TranscriptQueryPage::exportXml, false},
        {u"导出JSON文件", "btnJson", &TranscriptQueryPage::exportJson, false},
    };
    for (const Command &c : list) {
        auto *b = new QPushButton(QString::fromUtf16(c.text), this);
        b->setObjectName(QString::fromLatin1(c.name));
        b->setVisible(c.shown);
        connect(b, &QPushButton::clicked, this, c.slot);
        commands->addWidget(b);
        if (c.slot == &TranscriptQueryPage::importTransferFile)
            b->setToolTip(u"用于导入从软件导出的笔录文件。"_s);
    }
}

QString TranscriptQueryPage::exportFolder() const
{
    return m_session.paths.exportFolder();
}

std::optional<Transcript> TranscriptQueryPage::rowForExport(bool needSelection, TranscriptStore::TextValues texts)
{
    if (editorShowing()) {
        errorMessage(u"请先关闭谈话笔录窗口！"_s);
        return std::nullopt;
    }
    QString id;
    if (needSelection) {
        if (!hasSelection())
            return std::nullopt;
        id = m_selectedId;
    } else {
        if (m_model->rowCount() == 0) {
            errorMessage(u"请选择谈话记录！"_s);
            return std::nullopt;
        }
        id = m_model->idAt(std::max(selectedRow(), 0));
    }
    QString error;
    std::optional<Transcript> t = TranscriptStore::load(m_session.database(), id, &error, texts);
    if (!t) {
        if (!error.isEmpty()) {
            failAndClose(error);
            return std::nullopt;
        }
        m_resultLabel->setText(u" 0 条匹配记录"_s);
        return std::nullopt;
    }
    return t;
}

void TranscriptQueryPage::showBusy(int milliseconds)
{
    m_busyLabel->move((m_grid->width() - m_busyLabel->width()) / 2, (m_grid->height() - m_busyLabel->height()) / 2);
    m_busyLabel->raise();
    m_busyLabel->show();
    QTimer::singleShot(milliseconds, m_busyLabel, &QWidget::hide);
}

void TranscriptQueryPage::exportWord()
{
    const std::optional<Transcript> t = rowForExport(true, TranscriptStore::TextValues::Trimmed);
    if (!t)
        return;
    const WordExportFlow::Outcome outcome = WordExportFlow::run(
        this, m_session, *t, WordExportFlow::proposedPath(m_session, WordExportFlow::baseName(*t)), [this](bool busy) {
            if (busy)
                showBusy(2000);
        });
    // A failed export (its reason already shown) closes the window as a failed re-read does.
    if (outcome == WordExportFlow::Outcome::Failed)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TranscriptQueryPage::exportRecord(int format, const QString &caption, const QString &extension,
                                       const QString &filter, int busyMilliseconds)
{
    const auto f = static_cast<RecordExchange::Format>(format);
    // Record files carry the values as the columns hold them.
    const std::optional<Transcript> t =
        rowForExport(f != RecordExchange::Format::Json, TranscriptStore::TextValues::AsStored);
    if (!t)
        return;
    QDir().mkpath(exportFolder());
    QString path = FileDialogs::getSaveFileName(
                       this, caption, QDir(exportFolder()).filePath(WordExportFlow::baseName(*t) + extension), filter)
                       .trimmed();
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += extension;
    showBusy(busyMilliseconds);
    QString error;
    const std::optional<QByteArray> bytes =
        RecordExchange::exportBytes(*t, f, TransferFile::keyBytes(m_session.transferFileKey()), &error);
    if (!bytes) {
        showFailure(error);
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() || !file.commit())
        showFailure(u"无法保存文件“%1”（%2）"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
    else
        showMessage({u"提示"_s, u"导出成功，文件已保存在：%1"_s.arg(QDir::toNativeSeparators(path)),
                     MsgIcon::Information, MsgButtons::Ok});
}

void TranscriptQueryPage::exportTransferFile()
{
    exportRecord(int(RecordExchange::Format::Transfer), u"导出笔录文件"_s, u".BL"_s, u"文件(*.BL)"_s, 4000);
}

void TranscriptQueryPage::exportXml()
{
    exportRecord(int(RecordExchange::Format::Xml), u"导出XML文件"_s, u".xml"_s, u"文件(*.xml *.XML)"_s, 2000);
}

void TranscriptQueryPage::exportJson()
{
    exportRecord(int(RecordExchange::Format::Json), u"导出JSON文件"_s, u".json"_s, u"文件(*.json)"_s, 2000);
}

void TranscriptQueryPage::importTransferFile()
{
    if (editorShowing()) {
        errorMessage(u"请先关闭谈话笔录窗口！"_s);
        return;
    }
    QDir().mkpath(exportFolder());
    const QString path = FileDialogs::getOpenFileName(this, u"打开文件"_s, exportFolder(), u"笔录文件(*.BL)"_s);
    if (path.isEmpty())
        return;
    // A file another program holds open is left alone.
    if (isFileInUse(path))
        return;
    QFile file(path);
    if (const QString problem = RecordExchange::transferFileSizeProblem(QFileInfo(path).size()); !problem.isEmpty()) {
        showFailure(problem);
        runSearch();
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        showFailure(u"无法打开文件“%1”（%2）"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
        runSearch();
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    RecordExchange::ImportRequest request;
    request.schemaFile = m_session.paths.filePath(u"sys/record.xsd"_s);
    request.key = TransferFile::keyBytes(m_session.transferFileKey());
    request.loginUserNo = m_session.user.number;
    request.today = Clock::today();
    const RecordExchange::ImportOutcome outcome =
        RecordExchange::importTransferFile(m_session.database(), bytes, request);
    if (outcome.ok)
        showTableMessage(24, u"导入成功"_s);
    else
        showFailure(outcome.error);
    runSearch();
}
