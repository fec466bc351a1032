#include "authoring/ui/encryptionaction.h"

#include "authoring/contentcipher.h"
#include "authoring/transcriptbody.h"
#include "core/messages.h"

void lockOrUnlockBody(LockableBody &body)
{
    const QString text = body.shownText();
    QString withoutBreaks = text;
    withoutBreaks.remove(u'\n').remove(u'\r').remove(QChar::ParagraphSeparator);
    if (withoutBreaks.isEmpty()) {
        showTableMessage(1, QStringLiteral("谈话内容"));
        return;
    }
    if (!body.isLocked()) {
        const auto password = body.askPassword(QStringLiteral("请输入6位(英文+数字)加密密码。"));
        if (!password)
            return;
        const auto locked = lockContent(TranscriptBody::toStored(text), *password);
        if (!locked) {
            showMessage(
                {QStringLiteral("提示"), QStringLiteral("加密失败，内容未加密。"), MsgIcon::Error, MsgButtons::Ok});
            return;
        }
        body.setEncryptedBody(locked->cipherText, locked->checkValue);
        body.saveSilently();
        return;
    }
    const auto password = body.askPassword(QStringLiteral("请输入6位(英文+数字)解密密码。"));
    if (!password)
        return;
    const auto plain = unlockContent(body.cipherText(), body.lockCheck(), *password);
    if (!plain) {
        showMessage({QStringLiteral("提示"), QStringLiteral("密码不正确，无法解密！"), MsgIcon::Error, MsgButtons::Ok});
        return;
    }
    // Without a tag or check value the password is not proven: the text is shown and
    // the cipher text stays stored until the user saves it with the save button.
    const bool verified = unlockIsVerified(body.cipherText(), body.lockCheck());
    body.setPlainBody(*plain, verified);
    if (verified)
        body.saveSilently();
}
