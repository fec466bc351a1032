/*
 * Turns the editor's body from readable to locked or back, with contentEncrypted() choosing the
 * direction. The password comes through a replaceable function, and the editor takes over the
 * result before it is saved. Each early return happens before the editor is given a new body.
 */
#include "authoring/ui/encryptionaction.h"

#include "authoring/contentcipher.h"
#include "authoring/transcriptbody.h"
#include "authoring/ui/lockpassworddialog.h"
#include "authoring/ui/qabodyeditor.h"
#include "authoring/ui/transcripteditor.h"
#include "core/messages.h"

std::function<std::optional<QString>(QWidget *, const QString &)> &passwordAsker()
{
    // The caller gets a reference to this one static object, so an assigned replacement stays in
    // force for all later calls.
    static std::function<std::optional<QString>(QWidget *, const QString &)> asker = &LockPasswordDialog::ask;
    return asker;
}

void lockOrUnlockBody(TranscriptEditor &editor)
{
    editor.closeAnswerPicker();
    const QString text = editor.body()->toPlainText();
    QString withoutBreaks = text;
    // A body of line breaks alone counts as empty; one of spaces does not.
    withoutBreaks.remove(u'\n').remove(u'\r').remove(QChar::ParagraphSeparator);
    if (withoutBreaks.isEmpty()) {
        showTableMessage(1, QStringLiteral("谈话内容"));
        return;
    }
    if (editor.contentEncrypted() == 0) {
        const auto password = passwordAsker()(&editor, QStringLiteral("请输入6位(英文+数字)加密密码。"));
        // Only a missing value ends the command here; an empty string would go on as a password.
        if (!password)
            return;
        const auto locked = lockContent(TranscriptBody::toStored(text), *password);
        if (!locked) {
            showMessage(
                {QStringLiteral("提示"), QStringLiteral("加密失败，内容未加密。"), MsgIcon::Error, MsgButtons::Ok});
            return;
        }
        // The cipher text and check value must be in the editor first, because the save is handed
        // no content.
        editor.setEncryptedBody(locked->cipherText, locked->checkValue);
        editor.saveTranscript(false);
        return;
    }
    const auto password = passwordAsker()(&editor, QStringLiteral("请输入6位(英文+数字)解密密码。"));
    if (!password)
        return;
    const auto plain = unlockContent(editor.cipherText(), editor.lockCheck(), *password);
    if (!plain) {
        showMessage({QStringLiteral("提示"), QStringLiteral("密码不正确，无法解密！"), MsgIcon::Error, MsgButtons::Ok});
        return;
    }
    // Without a tag or check value the password is not proven: the text is shown and
    // the cipher text stays stored until the user saves it with the save button.
    const bool verified = unlockIsVerified(editor.cipherText(), editor.lockCheck());
    editor.setPlainBody(*plain, verified);
    if (verified)
        editor.saveTranscript(false);
}
