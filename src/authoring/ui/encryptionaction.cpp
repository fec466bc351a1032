#include "authoring/ui/encryptionaction.h"

#include "authoring/contentcipher.h"
#include "authoring/transcriptbody.h"
#include "authoring/ui/JM.h"
#include "authoring/ui/XWBL.h"
#include "authoring/ui/qabodyeditor.h"
#include "core/database.h"
#include "core/messages.h"
#include "core/sysshare.h"

namespace {

// The check value is kept in its own column; a failure to keep it only makes
// a later unlock fall back to judging the deciphered text.
void storeCheckValue(TfrmXWBL &editor, const QVariant &check)
{
    if (editor.currentRowId().isEmpty())
        return;
    Db::exec(editor.share().database(), QStringLiteral("update thxx set jmyz=? where id=?"),
             {check, editor.currentRowId().toLongLong()});
}

QString storedCheckValue(TfrmXWBL &editor)
{
    if (editor.currentRowId().isEmpty())
        return {};
    return Db::scalar(editor.share().database(), QStringLiteral("select jmyz from thxx where id=?"),
                      {editor.currentRowId().toLongLong()})
        .toString();
}

} // namespace

std::function<std::optional<QString>(QWidget *, const QString &)> &passwordAsker()
{
    static std::function<std::optional<QString>(QWidget *, const QString &)> asker = &TfrmJM::ask;
    return asker;
}

void lockOrUnlockBody(TfrmXWBL &editor)
{
    if (TfrmXWBL::hooks().closeAnswerPicker)
        TfrmXWBL::hooks().closeAnswerPicker(editor);
    const QString text = editor.body()->toPlainText();
    QString withoutBreaks = text;
    withoutBreaks.remove(u'\n').remove(u'\r').remove(QChar::ParagraphSeparator);
    if (withoutBreaks.isEmpty()) {
        showTableMessage(1, QStringLiteral("谈话内容"));
        return;
    }
    if (editor.contentEncrypted() == 0) {
        const auto password = passwordAsker()(&editor, QStringLiteral("请输入6位(英文+数字)加密密码。"));
        if (!password)
            return;
        const LockedContent locked = lockContent(TranscriptBody::toStored(text), *password);
        editor.setEncryptedBody(locked.cipherText);
        if (editor.saveTranscript(false))
            storeCheckValue(editor, locked.checkValue);
        return;
    }
    const auto password = passwordAsker()(&editor, QStringLiteral("请输入6位(英文+数字)解密密码。"));
    if (!password)
        return;
    const auto plain = unlockContent(editor.cipherText(), storedCheckValue(editor), *password);
    if (!plain) {
        showMessage({QStringLiteral("提示"), QStringLiteral("密码不正确，无法解密！"), MsgIcon::Error, MsgButtons::Ok});
        return;
    }
    editor.setPlainBody(*plain);
    if (editor.saveTranscript(false))
        storeCheckValue(editor, QVariant());
}

void installEncryptionHook()
{
    TfrmXWBL::hooks().encryption = &lockOrUnlockBody;
}
