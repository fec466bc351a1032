// The transcript editor's data: loading, saving, the subject lookup, the kind
// rules and the recovery copy.
#include "authoring/ui/transcripteditor.h"

#include "authoring/dictionaryhistory.h"
#include "authoring/dictionarysource.h"
#include "authoring/savecheck.h"
#include "authoring/subjectrecord.h"
#include "authoring/transcriptbody.h"
#include "authoring/transcriptkind.h"
#include "authoring/transcriptstore.h"
#include "authoring/ui/headerpane.h"
#include "authoring/ui/qabodyeditor.h"
#include "authoring/ui/templatepane.h"
#include "core/clock.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/widgettools.h"
#include "printing/ui/printpreviewdialog.h"
#include "subjects/ui/personpickerdialog.h"

#include <QComboBox>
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
    showFailure(reason.isEmpty() ? u"数据库未连接"_s : reason);
    return false;
}

} // namespace

QString TranscriptEditor::recoveryFile() const
{
    return RecoveryStore::filePath(m_session.paths.programFolder);
}

void TranscriptEditor::markChanged()
{
    if (m_loading)
        return;
    m_dirty = true;
    m_recoveryIdle.start();
    if (!m_recoveryLatest.isActive())
        m_recoveryLatest.start();
}

bool TranscriptEditor::writeRecoveryCopy()
{
    m_recoveryIdle.stop();
    m_recoveryLatest.stop();
    if (!m_dirty)
        return false;
    RecoverySnapshot s;
    s.writtenAt = Clock::now();
    s.transcriptId = m_rowId.isEmpty() ? m_openedId : m_rowId;
    s.mode = m_mode;
    s.transcriptNo = m_transcriptNo;
    s.contentEncrypted = m_contentEncrypted;
    s.cipherText = m_cipherText;
    s.lockCheck = m_lockCheck;
    s.fields = m_header->fieldValues();
    s.body = m_body->toPlainText();
    QString error;
    if (!RecoveryStore::write(recoveryFile(), s, &error)) {
        qWarning("Recovery copy not written: %s", qPrintable(error));
        return false;
    }
    return true;
}

void TranscriptEditor::offerRecovery()
{
    const auto copy = RecoveryStore::read(recoveryFile());
    if (!copy)
        return;
    const MessageRequest ask{u"提示"_s, u"检测到上次未保存的笔录内容，是否恢复？"_s, MsgIcon::Question,
                             MsgButtons::YesNo};
    if (showMessage(ask) != MsgResult::Yes) {
        RecoveryStore::setAside(recoveryFile(), Clock::now());
        return;
    }
    m_loading = true;
    m_openedId = copy->transcriptId;
    m_mode = copy->mode;
    m_rowId = copy->transcriptNo.isEmpty() ? QString() : copy->transcriptId;
    m_transcriptNo = copy->transcriptNo;
    m_contentEncrypted = copy->contentEncrypted;
    m_cipherText = copy->cipherText;
    m_lockCheck = copy->lockCheck;
    m_header->setFieldValues(copy->fields);
    m_header->relabel(m_header->text(u"thlb"_s));
    m_body->setBodyText(copy->body);
    m_body->moveCursor(QTextCursor::End);
    m_btnEncrypt->setText(encryptButtonText());
    m_loading = false;
    // Still unsaved: the copy stays until the transcript is saved.
    m_dirty = true;
}

void TranscriptEditor::loadTranscript()
{
    QSqlDatabase db;
    if (!openDatabase(m_session, &db))
        return;
    QString error;
    const auto rec = TranscriptStore::load(db, m_openedId, &error);
    if (!error.isEmpty()) {
        showFailure(error);
        return;
    }
    if (!rec)
        return;
    const bool edit = m_mode == EditorRequest::Mode::Correct;
    m_loading = true;
    m_contentEncrypted = edit && rec->enciphered ? 1 : 0;
    m_transcriptNo = rec->number;
    m_rowId = rec->rowId;
    int count = rec->count.toInt();
    if (!edit) {
        count += 1;
        m_header->setCountEditable(false);
        m_transcriptNo.clear();
        m_rowId.clear();
    }
    m_header->showTranscript(*rec, !m_transcriptNo.isEmpty());
    m_header->setText(u"thcs"_s, edit ? rec->count : QString::number(count));
    applyKind(false);

    m_body->setBodyText(QString());
    if (edit) {
        if (m_contentEncrypted == 1) {
            m_cipherText = TranscriptBody::trimTrailing(rec->cipherText);
            m_lockCheck = rec->lockCheck;
            m_body->setBodyText(TranscriptBody::encryptedPlaceholder());
        } else {
            m_body->setBodyText(TranscriptBody::toEditorText(rec->bodyText()));
        }
        m_btnEncrypt->setText(encryptButtonText());
    } else {
        if (m_session.unit.reAsk) {
            const QStringList carried = TranscriptBody::reTalkCarryOver(rec->storedBody(), m_session.unit.talkPrefix);
            for (qsizetype i = 0; i < carried.size(); ++i) {
                if (i == 0)
                    m_body->insertAtCaret(carried[i]);
                else
                    m_body->appendLine(carried[i]);
            }
        }
        m_body->insertAtCaret(m_session.unit.talkPrefix);
        m_btnEncrypt->setText(encryptButtonText());
    }
    m_loading = false;
}

void TranscriptEditor::applyKind(bool userChange)
{
    const QString kind = m_header->text(u"thlb"_s);
    m_header->relabel(kind);
    if (!userChange)
        return;
    const TranscriptKind::Types t = TranscriptKind::typesForKind(kind);
    if (t.talkType.isEmpty())
        return;
    const QString before = m_header->text(u"thlx"_s);
    selectComboText(static_cast<QComboBox *>(m_header->control(u"cmbTHLX"_s)), t.talkType);
    selectComboText(static_cast<QComboBox *>(m_header->control(u"cmbRYLX"_s)), t.personType);
    // A changed talk type has already run talkTypeChanged() through the header's signal.
    if (m_header->text(u"thlx"_s) == before)
        talkTypeChanged(before);
}

void TranscriptEditor::talkTypeChanged(const QString &type)
{
    const QString person = TranscriptKind::personTypeForTalkTypeChange(m_header->text(u"thlb"_s));
    if (!person.isEmpty())
        selectComboText(static_cast<QComboBox *>(m_header->control(u"cmbRYLX"_s)), person);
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
    m_personNo = person->personNo;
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
    Transcript rec = m_header->transcript();

    SaveCheck::Input in;
    in.transcriptName = rec.title;
    in.subjectName = rec.subject.name;
    in.idCardNo = rec.subject.idCardNo;
    in.sex = rec.subject.sex;
    in.birthDate = rec.subject.birthDate;
    in.idCardCheck = m_session.unit.idCardCheck;
    in.today = Clock::today();
    const SaveCheck::Result check = SaveCheck::check(in);
    if (!check.ok()) {
        if (check.tableEntry1)
            showTableMessage(1, check.message);
        else if (check.plain)
            showPlainMessage(check.message);
        else
            showMessage({u"提示"_s, check.message, check.icon, MsgButtons::Ok});
        showCheckFailure();
        const char16_t *column = check.field == SaveCheck::Field::TranscriptName ? u"ajmc"
                                 : check.field == SaveCheck::Field::SubjectName  ? u"thdx_xm"
                                                                                 : u"thdx_sfzm";
        m_header->focusField(QString::fromUtf16(column));
        return false;
    }

    QSqlDatabase db;
    if (!openDatabase(m_session, &db))
        return false;
    const bool update = m_mode == EditorRequest::Mode::Correct || !m_transcriptNo.isEmpty();
    if (update && m_body->document()->blockCount() > 1 &&
        m_body->document()->lastBlock().text().trimmed().isEmpty()) {
        QTextCursor c(m_body->document()->lastBlock());
        c.movePosition(QTextCursor::PreviousBlock);
        c.movePosition(QTextCursor::EndOfBlock);
        c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    rec.rowId = m_rowId;
    rec.number = m_transcriptNo;
    rec.enciphered = m_contentEncrypted == 1;
    rec.setStoredBody(rec.enciphered ? m_cipherText : m_body->storedText());
    rec.lockCheck = rec.enciphered ? m_lockCheck : QString();

    TranscriptStore::SaveRequest req;
    req.transcript = rec;
    req.update = update;
    req.longDatetime = m_session.unit.longDatetime;
    req.adminNo = m_session.unit.adminNo;
    req.loginUserNo = m_session.user.number;
    req.now = Clock::now();
    const TranscriptStore::SaveOutcome out = TranscriptStore::save(db, req);
    if (!out.ok) {
        showFailure(out.error);
        return false;
    }
    m_rowId = out.id;
    m_transcriptNo = out.transcriptNo;
    m_personNo = out.personNo;

    for (const auto &w : DictionaryHistory::writesAfterSave(rec)) {
        QString error;
        if (!DictionarySource::write(m_session.paths.dictionaryFile(), w.section, w.key, w.value, &error)) {
            showFailure(error);
            break;
        }
    }
    m_dirty = false;
    m_recoveryIdle.stop();
    m_recoveryLatest.stop();
    RecoveryStore::remove(recoveryFile());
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
    PrintPreviewDialog preview(m_session, PreviewSource{false, transcript, {}, 1}, this);
    preview.exec();
}
