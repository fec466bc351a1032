#include "editorfixture.h"

#include "authoring/contentcipher.h"
#include "authoring/transcriptbody.h"
#include "authoring/ui/lockpassworddialog.h"
#include "core/cipher.h"
#include "core/gbkcodec.h"
#include "core/passwordhash.h"
#include "modal.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>

namespace {

class EncryptionTest : public EditorFixture
{
protected:
    // Presses "加密"/"解密" and answers the password window as the user does:
    // the password typed twice, then 确定.
    void lockOrUnlock(const QString &password)
    {
        onNextModal<LockPasswordDialog>([this, password](LockPasswordDialog *d) {
            m_instructions << child<QLabel>(d, "lblTS")->text();
            for (const char *box : {"edtMM", "edtQRMM"})
                typeText(child<QLineEdit>(d, box), password);
            QTest::mouseClick(child<QPushButton>(d, "btnOK"), Qt::LeftButton);
        });
        QTest::mouseClick(button("btnEncrypt"), Qt::LeftButton);
    }

    // Makes the stored body of row id a body locked by an older installation
    // (no check value) with the password; answers the cipher text stored.
    QString lockWithoutCheckValue(const QString &id, const QString &password, int seed)
    {
        const QString stored = scalar(QStringLiteral("select thnr from thxx where id=?"), {id}).toString();
        const QString cipher = encryptTextWithSeed(stored, password, seed);
        EXPECT_TRUE(Db::exec(m_session->database(),
                             QStringLiteral("update thxx set thnr=?,sfjm=1,jmyz=NULL where id=?"), {cipher, id}));
        return cipher;
    }
    QString stored(const QString &column, const QString &id)
    {
        return scalar(QStringLiteral("select ") + column + QStringLiteral(" from thxx where id=?"), {id}).toString();
    }
    QString status() const { return child<QLabel>(m_window.get(), "lblStatus")->text(); }

    QStringList m_instructions; // the instructions of the password windows shown
};

const QString kUnverified =
    QStringLiteral("无法验证密码是否正确（此笔录加密时未保存密码校验信息），显示的内容可能有误；"
                   "原加密内容仍保留，核对无误后请点击“保存笔录”保存。");

TEST_F(EncryptionTest, EmptyBodyIsRefusedWithoutAskingForAPassword)
{
    openEditor();
    body()->setPlainText(QStringLiteral("\n\n"));
    // A password window would hold the click until it was answered.
    QTest::mouseClick(button("btnEncrypt"), Qt::LeftButton);
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("谈话内容不允许为空，请输入!"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(m_window->findChild<LockPasswordDialog *>(), nullptr);
    EXPECT_EQ(button("btnEncrypt")->text(), QStringLiteral("加密"));
}

// The 5-minute copy never holds a locked body in the clear, and it is gone
// once its transcript is saved or the editor is closed.
TEST_F(EncryptionTest, FiveMinuteCopyHoldsNoLockedBodyAndGoesWithASaveOrAClose)
{
    const QString five = path(QStringLiteral("temp/5分钟保存笔录.txt"));
    const QString secret = QStringLiteral("问：银行卡密码？\n答：860311。");
    auto copyHoldsSecret = [&] {
        QFile f(five);
        return f.open(QIODevice::ReadOnly) && Gbk::decode(f.readAll()).contains(QStringLiteral("860311"));
    };
    openEditor();
    fillRequired();
    typeBody(secret);
    ASSERT_TRUE(m_window->writeFiveMinuteCopy());
    ASSERT_TRUE(copyHoldsSecret());
    clickSave();
    ASSERT_EQ(m_messages.lastText(), QStringLiteral("保存成功"));
    EXPECT_FALSE(QFile::exists(five));

    ASSERT_TRUE(m_window->writeFiveMinuteCopy());
    ASSERT_TRUE(copyHoldsSecret());
    lockOrUnlock(QStringLiteral("ab12cd"));
    ASSERT_EQ(button("btnEncrypt")->text(), QStringLiteral("解密"));
    EXPECT_FALSE(QFile::exists(five));
    ASSERT_TRUE(m_window->writeFiveMinuteCopy()); // the timer while locked: still no copy
    EXPECT_FALSE(QFile::exists(five));
    EXPECT_FALSE(copyHoldsSecret());

    lockOrUnlock(QStringLiteral("ab12cd"));
    ASSERT_EQ(button("btnEncrypt")->text(), QStringLiteral("加密"));
    ASSERT_TRUE(m_window->writeFiveMinuteCopy());
    ASSERT_TRUE(copyHoldsSecret());
    closeEditor();
    EXPECT_FALSE(QFile::exists(five));
}

TEST_F(EncryptionTest, LockCloseReopenUnlockRestoresTheBodyAndWrongPasswordChangesNothing)
{
    openEditor();
    const QString text = QStringLiteral("问：你叫什么名字？\n答：张三。\n\n问：还有'%_吗？\n答：没有。");
    const QString id = saveWithBody(text);
    ASSERT_FALSE(id.isEmpty());

    lockOrUnlock(QStringLiteral("ab12cd"));
    EXPECT_EQ(m_instructions.value(0), QStringLiteral("请输入6位(英文+数字)加密密码。"));
    EXPECT_EQ(button("btnEncrypt")->text(), QStringLiteral("解密"));
    EXPECT_EQ(body()->toPlainText(), TranscriptBody::encryptedPlaceholder());
    EXPECT_EQ(scalar(QStringLiteral("select sfjm from thxx where id=?"), {id}).toInt(), 1);
    const QString cipher = scalar(QStringLiteral("select thnr from thxx where id=?"), {id}).toString();
    EXPECT_FALSE(cipher.contains(QStringLiteral("张三")));
    EXPECT_FALSE(
        scalar(QStringLiteral("select jmyz from thxx where id=?"), {id}).toString().contains(QStringLiteral("ab12cd")));

    closeEditor();
    openEditor(id, EditorRequest::Mode::Correct);
    EXPECT_EQ(body()->toPlainText(), TranscriptBody::encryptedPlaceholder());
    EXPECT_EQ(button("btnEncrypt")->text(), QStringLiteral("解密"));

    lockOrUnlock(QStringLiteral("ab12ce"));
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("密码不正确，无法解密！"));
    EXPECT_EQ(scalar(QStringLiteral("select thnr from thxx where id=?"), {id}).toString(), cipher);
    EXPECT_EQ(scalar(QStringLiteral("select sfjm from thxx where id=?"), {id}).toInt(), 1);
    EXPECT_EQ(button("btnEncrypt")->text(), QStringLiteral("解密"));

    lockOrUnlock(QStringLiteral("ab12cd"));
    EXPECT_EQ(body()->toPlainText(), text);
    EXPECT_EQ(button("btnEncrypt")->text(), QStringLiteral("加密"));
    EXPECT_EQ(scalar(QStringLiteral("select sfjm from thxx where id=?"), {id}).toInt(), 0);
    EXPECT_EQ(TranscriptBody::toEditorText(scalar(QStringLiteral("select thnr from thxx where id=?"), {id}).toString()),
              text);
}

TEST_F(EncryptionTest, FollowUpTalkOfALockedBodyCarriesNothingOverAndSaysSo)
{
    openEditor();
    const QString id = saveWithBody(QStringLiteral("问：第一问\n答：第一答\n问：你的个人情况？\n答：我叫张三"));
    lockOrUnlock(QStringLiteral("ab12cd"));
    ASSERT_EQ(scalar(QStringLiteral("select sfjm from thxx where id=?"), {id}).toInt(), 1);
    const QString cipher = scalar(QStringLiteral("select thnr from thxx where id=?"), {id}).toString();
    closeEditor();

    openEditor(id, EditorRequest::Mode::ReAsk);
    const QString shown = body()->toPlainText();
    EXPECT_FALSE(shown.contains(cipher.left(8))) << shown.toStdString();
    EXPECT_EQ(body()->bodyLines(), QStringList{m_session->unit.talkPrefix});
    auto *status = child<QLabel>(m_window.get(), "lblStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("上次谈话内容已加密，未带入本次谈话。"));
    // Read at the smallest screen the program is made for, and when longer
    // notes wrap.
    for (const QString &note : {status->text(), kUnverified}) {
        status->setText(note);
        m_window->resize(1366, 768);
        QTest::qWait(0);
        QCoreApplication::processEvents();
        ASSERT_LE(m_window->width(), 1366);
        EXPECT_TRUE(status->isVisible());
        const QRect onWindow(status->mapTo(m_window.get(), QPoint()), status->size());
        EXPECT_TRUE(m_window->rect().contains(onWindow)) << note.toStdString();
        const int oneLine = status->fontMetrics().horizontalAdvance(note);
        EXPECT_GE(status->width(), std::min(oneLine, 300)) << note.toStdString();
        EXPECT_GE(status->height(), status->heightForWidth(status->width())) << note.toStdString();
    }
    closeEditor();

    // An unlocked body is carried over without a note.
    openEditor(id, EditorRequest::Mode::Correct);
    lockOrUnlock(QStringLiteral("ab12cd"));
    ASSERT_EQ(scalar(QStringLiteral("select sfjm from thxx where id=?"), {id}).toInt(), 0);
    closeEditor();
    openEditor(id, EditorRequest::Mode::ReAsk);
    EXPECT_TRUE(child<QLabel>(m_window.get(), "lblStatus")->text().isEmpty());
    EXPECT_TRUE(body()->toPlainText().contains(QStringLiteral("我叫张三")));
}

// The check value of the password is part of the transcript: a lock whose
// save is refused, then saved by the save button, keeps it; an unlock clears it.
TEST_F(EncryptionTest, CheckValueIsSavedWithTheLockedBodyWhicheverSaveWritesIt)
{
    openEditor();
    const QString text = QStringLiteral("问：你叫什么名字？\n答：张三。");
    body()->setPlainText(text);
    lockOrUnlock(QStringLiteral("ab12cd")); // the required particulars are missing
    EXPECT_TRUE(m_window->currentRowId().isEmpty());
    EXPECT_EQ(body()->toPlainText(), TranscriptBody::encryptedPlaceholder());

    fillRequired();
    clickSave();
    const QString id = m_window->currentRowId();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select sfjm from thxx where id=?"), {id}).toInt(), 1);
    const QString check = scalar(QStringLiteral("select jmyz from thxx where id=?"), {id}).toString();
    EXPECT_EQ(check, lockCheckGcm());
    EXPECT_TRUE(isAuthenticatedLock(stored(QStringLiteral("thnr"), id)));

    clickSave(); // an ordinary save of the locked transcript keeps it
    EXPECT_EQ(scalar(QStringLiteral("select jmyz from thxx where id=?"), {id}).toString(), check);

    closeEditor();
    openEditor(id, EditorRequest::Mode::Correct);
    lockOrUnlock(QStringLiteral("zz99zz"));
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("密码不正确，无法解密！"));
    lockOrUnlock(QStringLiteral("ab12cd"));
    EXPECT_EQ(body()->toPlainText(), text);
    EXPECT_TRUE(scalar(QStringLiteral("select jmyz from thxx where id=?"), {id}).isNull());
}

// A body locked without check value: a password one character off can pass
// the text check with a few characters changed. Such an unlock shows the text
// but leaves the cipher text stored until the user presses the save button.
TEST_F(EncryptionTest, UnlockWithoutCheckValueKeepsTheCipherTextUntilTheUserSaves)
{
    openEditor();
    const QString text = QStringLiteral("问：你的电话？\n答：13912345678");
    const QString id = saveWithBody(text);
    ASSERT_FALSE(id.isEmpty());
    closeEditor();

    // A start value and a password one character off that pass the text check.
    const QString plainStored = stored(QStringLiteral("thnr"), id);
    const QString right = QStringLiteral("ab12cd");
    int seed = -1;
    QString wrong;
    for (int s = 0; s < 256 && wrong.isEmpty(); ++s) {
        const QString cipher = encryptTextWithSeed(plainStored, right, s);
        for (int at = 0; at < right.size() && wrong.isEmpty(); ++at)
            for (const QChar c : QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789")) {
                QString candidate = right;
                candidate[at] = c;
                const auto plain = candidate == right ? std::nullopt : unlockContent(cipher, QString(), candidate);
                if (plain && *plain != plainStored) {
                    seed = s;
                    wrong = candidate;
                    break;
                }
            }
    }
    ASSERT_FALSE(wrong.isEmpty());
    const QString cipher = lockWithoutCheckValue(id, right, seed);

    openEditor(id, EditorRequest::Mode::Correct);
    lockOrUnlock(wrong);
    EXPECT_NE(body()->toPlainText(), TranscriptBody::encryptedPlaceholder());
    EXPECT_NE(body()->toPlainText(), text); // the altered text
    EXPECT_EQ(status(), kUnverified);
    EXPECT_EQ(stored(QStringLiteral("thnr"), id), cipher);
    EXPECT_EQ(stored(QStringLiteral("sfjm"), id).toInt(), 1);
    // The save made before printing or recording does not replace it either.
    ASSERT_TRUE(m_window->saveTranscript(false));
    EXPECT_EQ(stored(QStringLiteral("thnr"), id), cipher);
    EXPECT_EQ(stored(QStringLiteral("sfjm"), id).toInt(), 1);
    closeEditor();
    EXPECT_EQ(stored(QStringLiteral("thnr"), id), cipher);

    // The right password: the text is shown, still unverified; the save button
    // stores it, and the next lock stores a check value with it.
    openEditor(id, EditorRequest::Mode::Correct);
    EXPECT_EQ(body()->toPlainText(), TranscriptBody::encryptedPlaceholder());
    lockOrUnlock(right);
    EXPECT_EQ(body()->toPlainText(), text);
    EXPECT_EQ(status(), kUnverified);
    EXPECT_EQ(stored(QStringLiteral("thnr"), id), cipher);
    clickSave();
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("保存成功"));
    EXPECT_TRUE(status().isEmpty());
    EXPECT_EQ(stored(QStringLiteral("sfjm"), id).toInt(), 0);
    EXPECT_EQ(TranscriptBody::toEditorText(stored(QStringLiteral("thnr"), id)), text);

    lockOrUnlock(right);
    EXPECT_EQ(stored(QStringLiteral("sfjm"), id).toInt(), 1);
    EXPECT_EQ(stored(QStringLiteral("jmyz"), id), lockCheckGcm());
    EXPECT_TRUE(isAuthenticatedLock(stored(QStringLiteral("thnr"), id)));
    closeEditor();
    // With the check value the near-miss password is refused.
    openEditor(id, EditorRequest::Mode::Correct);
    lockOrUnlock(wrong);
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("密码不正确，无法解密！"));
    EXPECT_EQ(body()->toPlainText(), TranscriptBody::encryptedPlaceholder());
}

// Locked directly after an unverified unlock: the lock stores the check value.
TEST_F(EncryptionTest, LockAfterAnUnverifiedUnlockStoresACheckValue)
{
    openEditor();
    const QString text = QStringLiteral("问：你叫什么名字？\n答：张三。");
    const QString id = saveWithBody(text);
    closeEditor();
    lockWithoutCheckValue(id, QStringLiteral("ab12cd"), 7);

    openEditor(id, EditorRequest::Mode::Correct);
    lockOrUnlock(QStringLiteral("ab12cd"));
    ASSERT_EQ(body()->toPlainText(), text);
    lockOrUnlock(QStringLiteral("ab12cd"));
    EXPECT_EQ(body()->toPlainText(), TranscriptBody::encryptedPlaceholder());
    EXPECT_EQ(stored(QStringLiteral("jmyz"), id), lockCheckGcm());
    EXPECT_TRUE(isAuthenticatedLock(stored(QStringLiteral("thnr"), id)));
    EXPECT_EQ(
        unlockContent(stored(QStringLiteral("thnr"), id), stored(QStringLiteral("jmyz"), id), QStringLiteral("ab12cd")),
        TranscriptBody::toStored(text));
}

// A body locked by the previous installation (password cipher with a password
// hash as check value) unlocks as before and is locked in the authenticated
// form the next time.
TEST_F(EncryptionTest, OldLockWithCheckValueUnlocksAndIsLockedInTheNewFormNextTime)
{
    openEditor();
    const QString text = QStringLiteral("问：我们是纪委的工作人员。\n答：知道。");
    const QString id = saveWithBody(text);
    closeEditor();
    lockWithoutCheckValue(id, QStringLiteral("ab12cd"), 0x5A);
    const QString hash = hashPasswordWith(QStringLiteral("ab12cd"), 1000, QByteArray(16, 's'));
    ASSERT_TRUE(Db::exec(m_session->database(), QStringLiteral("update thxx set jmyz=? where id=?"), {hash, id}));

    openEditor(id, EditorRequest::Mode::Correct);
    lockOrUnlock(QStringLiteral("ab12ce"));
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("密码不正确，无法解密！"));
    lockOrUnlock(QStringLiteral("ab12cd"));
    EXPECT_EQ(body()->toPlainText(), text);
    EXPECT_TRUE(status().isEmpty()); // the hash proves the password: stored at once
    EXPECT_EQ(stored(QStringLiteral("sfjm"), id).toInt(), 0);
    EXPECT_EQ(TranscriptBody::toEditorText(stored(QStringLiteral("thnr"), id)), text);

    lockOrUnlock(QStringLiteral("ab12cd"));
    EXPECT_EQ(stored(QStringLiteral("sfjm"), id).toInt(), 1);
    EXPECT_TRUE(stored(QStringLiteral("thnr"), id).startsWith(QStringLiteral("v2$")));
    EXPECT_EQ(stored(QStringLiteral("jmyz"), id), lockCheckGcm());
}

// Characters outside the national set (a rare given name, an emoji) come back
// from a lock and an unlock through the window unchanged, and so are stored.
TEST_F(EncryptionTest, CharactersOutsideTheNationalSetSurviveLockAndUnlock)
{
    openEditor();
    const QString text = QStringLiteral("问：你叫什么名字？\n答：王𠇔，😀");
    const QString id = saveWithBody(text);
    ASSERT_FALSE(id.isEmpty());

    lockOrUnlock(QStringLiteral("ab12cd"));
    ASSERT_EQ(stored(QStringLiteral("sfjm"), id).toInt(), 1);
    EXPECT_FALSE(stored(QStringLiteral("thnr"), id).contains(QStringLiteral("王")));
    closeEditor();

    openEditor(id, EditorRequest::Mode::Correct);
    lockOrUnlock(QStringLiteral("ab12cd"));
    EXPECT_EQ(body()->toPlainText(), text);
    EXPECT_EQ(stored(QStringLiteral("sfjm"), id).toInt(), 0);
    EXPECT_EQ(TranscriptBody::toEditorText(stored(QStringLiteral("thnr"), id)), text);
}

} // namespace
