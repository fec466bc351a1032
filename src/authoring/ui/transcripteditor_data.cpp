// The transcript editor's data: showing what its controller loads, saves and
// restores, the subject lookup and the kind rules.
#include "authoring/ui/transcripteditor.h"

#include "authoring/subjectrecord.h"
#include "authoring/transcriptbody.h"
#include "authoring/transcripthistory.h"
#include "authoring/transcriptkind.h"
#include "authoring/ui/editorhost.h"
#include "authoring/ui/headerpane.h"
#include "authoring/ui/qabodyeditor.h"
#include "authoring/ui/templatepane.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/sqldialect.h"
#include "core/ui/widgettools.h"
#include "printing/ui/printpreviewdialog.h"
#include "subjects/ui/personpickerdialog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QTextBlock>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

bool openDatabase(Session &session, QSqlDatabase *db)
{
    *db = session.database();
    if (db->isOpen())
        return true;
    const QString reason = db->lastError().text();
    showFailure(reason.isEmpty() ? session.connection.unavailableReason() : reason);
    return false;
}

} // namespace

QString TranscriptEditor::recoveryFile() const
{
    return m_controller->recoveryFile();
}

void TranscriptEditor::markChanged()
{
    m_controller->markChanged();
}

bool TranscriptEditor::writeRecoveryCopy(QString *error)
{
    QString failure;
    Transcript shown = m_header->transcript(HeaderPane::Texts::AsTyped);
    shown.paragraphs = m_body->toPlainText().split(u'\n');
    const bool written = m_controller->writeRecoveryCopy(shown, m_header->countEditable(), Clock::now(), &failure);
    if (!written && !failure.isEmpty())
        qWarning("Recovery copy not written: %s", qPrintable(failure));
    if (error)
        *error = failure;
    return written;
}

void TranscriptEditor::offerRecovery()
{
    const auto copy = m_controller->pendingRecovery();
    if (!copy)
        return;
    const MessageRequest ask{u"提示"_s, u"检测到上次未保存的笔录内容，是否恢复？"_s, MsgIcon::Question,
                             MsgButtons::YesNo};
    if (showMessage(ask) != MsgResult::Yes) {
        m_controller->setRecoveryAside(copy->path, Clock::now());
        return;
    }
    const RecoverySnapshot &s = copy->snapshot;
    m_controller->setLoading(true);
    m_controller->restore(*copy);
    m_header->showTranscript(s.transcript, true);
    m_header->setCount(s.transcript.count);
    m_header->setCountEditable(s.countEditable);
    m_header->relabel(s.transcript.category);
    m_body->setBodyText(m_controller->isLocked() ? TranscriptBody::encryptedPlaceholder() : s.bodyText());
    m_body->moveCursor(QTextCursor::End);
    m_encryptButton->setText(encryptButtonText());
    m_controller->setLoading(false);
}

void TranscriptEditor::loadTranscript()
{
    QSqlDatabase db;
    if (!openDatabase(m_session, &db))
        return;
    QString error;
    const auto loaded = m_controller->load(db, m_session.unit.reAsk, m_session.unit.talkPrefix, &error);
    if (!error.isEmpty()) {
        showFailure(error);
        return;
    }
    if (!loaded)
        return;
    m_controller->setLoading(true);
    if (!loaded->countEditable)
        m_header->setCountEditable(false);
    m_header->showTranscript(loaded->transcript, loaded->withTimes);
    m_header->setCount(loaded->countText);
    applyKind(false);

    m_body->setBodyText(QString());
    if (m_controller->mode() == EditorRequest::Mode::Correct) {
        m_body->setBodyText(loaded->bodyText);
    } else {
        for (qsizetype i = 0; i < loaded->carriedLines.size(); ++i) {
            if (i == 0)
                m_body->insertAtCaret(loaded->carriedLines[i]);
            else
                m_body->appendLine(loaded->carriedLines[i]);
        }
        m_body->insertAtCaret(m_session.unit.talkPrefix);
    }
    setStatus(loaded->lockedNotCarried ? u"上次谈话内容已加密，未带入本次谈话。"_s : QString());
    m_encryptButton->setText(encryptButtonText());
    m_controller->setLoading(false);
}

void TranscriptEditor::applyKind(bool userChange)
{
    const QString kind = m_header->kind();
    m_header->relabel(kind);
    if (!userChange)
        return;
    const TranscriptKind::Types t = TranscriptKind::typesForKind(kind);
    if (t.talkType.isEmpty())
        return;
    const QString before = m_header->talkType();
    selectComboText(m_header->talkTypeBox(), t.talkType);
    selectComboText(m_header->personTypeBox(), t.personType);
    // A changed talk type has already run talkTypeChanged() through the header's signal.
    if (m_header->talkType() == before)
        talkTypeChanged(before);
}

void TranscriptEditor::talkTypeChanged(const QString &type)
{
    const QString person = TranscriptKind::personTypeForTalkTypeChange(m_header->kind());
    if (!person.isEmpty())
        selectComboText(m_header->personTypeBox(), person);
    if (!type.isEmpty())
        m_templates->loadTemplate(type);
}

void TranscriptEditor::lookUpIdCard(const QString &number)
{
    QSqlDatabase db;
    if (!openDatabase(m_session, &db))
        return;
    QString error;
    const auto person = SubjectRecord::findByIdCard(db, number, &error);
    showFoundPerson(person, error);
}

void TranscriptEditor::showFoundPerson(const std::optional<SubjectRecord::Found> &person, const QString &error)
{
    if (!error.isEmpty()) {
        showFailure(error);
        return;
    }
    if (!person)
        return;
    m_controller->setPersonNo(person->personNo);
    m_header->showPerson(*person);
}

void TranscriptEditor::pickPerson()
{
    PersonPickerDialog picker(m_session, this);
    if (!picker.isUsable())
        return;
    picker.exec();
    const QString no = picker.result().trimmed();
    if (no.isEmpty())
        return;
    QSqlDatabase db;
    if (!openDatabase(m_session, &db))
        return;
    QString error;
    const auto person = SubjectRecord::findByPersonNo(db, no, &error);
    showFoundPerson(person, error);
}

bool TranscriptEditor::showCheckFailure()
{
    if (!headerPaneVisible())
        toggleHeaderPane();
    m_headerStrip->setText(u"<<"_s);
    return false;
}

bool TranscriptEditor::saveTranscript(bool showSuccess)
{
    closeAnswerPicker();
    const Transcript header = m_header->transcript();
    const SaveCheck::Result check = EditorController::check(header, m_session.unit.idCardCheck, Clock::today());
    if (!check.ok()) {
        if (check.tableEntry1)
            showTableMessage(1, check.message);
        else if (check.plain)
            showPlainMessage(check.message);
        else
            showMessage({u"提示"_s, check.message, check.icon, MsgButtons::Ok});
        showCheckFailure();
        m_header->focusField(check.field);
        return false;
    }

    QSqlDatabase db;
    if (!openDatabase(m_session, &db))
        return false;
    // A stored body does not end in an empty line.
    if (m_controller->savesInPlace() && m_body->document()->blockCount() > 1 &&
        m_body->document()->lastBlock().text().trimmed().isEmpty()) {
        QTextCursor c(m_body->document()->lastBlock());
        c.movePosition(QTextCursor::PreviousBlock);
        c.movePosition(QTextCursor::EndOfBlock);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    EditorController::SaveContext context;
    context.longDatetime = m_session.unit.longDatetime;
    context.adminNo = m_session.unit.adminNo;
    context.loginUserNo = m_session.user.number;
    context.now = Clock::now();
    context.dictionaryFile = m_session.paths.dictionaryFile();
    context.byUser = showSuccess;
    const bool replacesKeptCipher = showSuccess && m_controller->keepsStoredCipher();
    EditorController::Saved saved = m_controller->save(db, header, m_body->storedText(), context);
    // Another workstation that holds the database a moment too long never
    // drops the record: the user tries again until it is stored or he stops
    // (the text stays in the window and in its recovery copy).
    while (!saved.ok && Db::isBusy(saved.error)) {
        if (showMessage({u"提示"_s, u"数据库文件正被其他程序使用，笔录还没有保存。\n是否重试保存？"_s,
                         MsgIcon::Question, MsgButtons::YesNo}) != MsgResult::Yes)
            return false;
        saved = m_controller->save(db, header, m_body->storedText(), context);
    }
    if (!saved.ok) {
        showFailure(saved.error);
        return false;
    }
    if (!saved.dictionaryError.isEmpty())
        showFailure(saved.dictionaryError);
    if (replacesKeptCipher)
        setStatus(QString());
    if (showSuccess)
        showMessage({u"提示"_s, u"保存成功"_s, MsgIcon::Information, MsgButtons::Ok});
    return true;
}

void TranscriptEditor::print()
{
    if (!saveTranscript(false))
        return;
    // A locked body is not printed in the clear: the preview shows the
    // placeholder line the editor shows.
    Transcript transcript = m_header->transcript();
    transcript.paragraphs = bodyLines();
    // What is printed is the stored current version: its pages carry its check codes.
    transcript.rowId = currentRowId();
    transcript.number = currentTranscriptNo();
    const int version =
        transcript.rowId.isEmpty() ? 0 : TranscriptHistory::currentVersion(m_session.database(), transcript.rowId);
    PrintPreviewDialog preview(m_session, PreviewSource{false, transcript, {}, 1, version},
                               m_links ? m_links->wordExporter() : nullptr, this);
    preview.exec();
}
