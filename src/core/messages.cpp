#include "core/messages.h"

#include "core/database.h"

#include <QStringList>

#include <cstdio>

namespace {

MessageSink *g_sink = nullptr;

struct TableEntry
{
    const char16_t *text;
    MsgIcon icon;
    MsgButtons buttons;
};

constexpr MsgIcon Info = MsgIcon::Information;
constexpr MsgIcon Ques = MsgIcon::Question;
constexpr MsgIcon Err = MsgIcon::Error;
constexpr MsgButtons Ok = MsgButtons::Ok;
constexpr MsgButtons YesNo = MsgButtons::YesNo;

const TableEntry kTable[kMessageTableSize] = {
    {u"%s不允许为空，请输入!", Info, Ok},
    {u"%s数据项已经存在，请重新输入!", Info, Ok},
    {u"%s数据项已经存在，请重新选择!", Info, Ok},
    {u"%s重复，请重新输入", Info, Ok},
    {u"是否保存当前输入的数据?", Ques, YesNo},
    {u"是否确信作废%s", Ques, YesNo},
    {u"是否确信删除%s", Ques, YesNo},
    {u"%s不存在，请重新输入", Info, Ok},
    {u"%s客户不存在，请重新输入", Info, Ok},
    {u"%s供应商不存在，请重新输入", Info, Ok},
    {u"%s分类不存在，请重新输入", Info, Ok},
    {u"%s不合法，请重新输入", Info, Ok},
    {u"%s数据项已经被使用，不能被删除", Info, Ok},
    {u"%s不能打开，请退出重试", Info, Ok},
    {u"%s用户不存在或口令不正确，请重新输入", Info, Ok},
    {u"非法用户，退出系统", Err, Ok},
    {u"您没有该模块的操作权限", Info, Ok},
    {u"是否确信注销%s用户吗？", Ques, YesNo},
    {u"没有选择%s，请选择", Info, Ok},
    {u"%s保存成功", Info, Ok},
    {u"没有定义分类级别，退出重新安装系统", Info, Ok},
    {u"%s必须大于零", Info, Ok},
    {u"%s保存不成功，请重新检查数据是否正确", Info, Ok},
    {u"%s", Info, Ok},
    {u"%s", Ques, YesNo},
    {u"连接服务器失败，错误原因：%s", Info, Ok},
    {u"请输入数字！", Err, Ok},
    {u"%s初始化成功！", Info, Ok},
    {u"%s", Ques, MsgButtons::OkCancel},
};

class StderrSink : public MessageSink
{
public:
    MsgResult show(const MessageRequest &r) override
    {
        std::fprintf(stderr, "%s\n", qUtf8Printable(r.text));
        switch (r.buttons) {
        case MsgButtons::Ok:
            return MsgResult::Ok;
        case MsgButtons::YesNo:
            return MsgResult::No;
        case MsgButtons::OkCancel:
        case MsgButtons::YesNoCancel:
            return MsgResult::Cancel;
        }
        return MsgResult::Ok;
    }
};

} // namespace

MessageSink *messageSink()
{
    static StderrSink fallback;
    return g_sink ? g_sink : &fallback;
}

void setMessageSink(MessageSink *sink)
{
    g_sink = sink;
}

MsgResult showMessage(const MessageRequest &request)
{
    return messageSink()->show(request);
}

void showPlainMessage(const QString &text)
{
    showMessage({QStringLiteral("Qindral"), text, MsgIcon::Information, MsgButtons::Ok});
}

QString tableMessageText(int entry, const QString &text)
{
    if (entry < 1 || entry > kMessageTableSize)
        return text;
    QString format = QString::fromUtf16(kTable[entry - 1].text);
    const qsizetype at = format.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        format.replace(at, 2, text);
    return format;
}

MsgResult showFailure(const QString &reason)
{
    return showTableMessage(26, Db::failureReason(reason));
}

QString deleteQuestionText(const QString &kind, const QString &name, const QString &number)
{
    QString item = name.trimmed();
    if (!number.trimmed().isEmpty())
        item += QStringLiteral("（编号：") + number.trimmed() + QStringLiteral("）");
    QString text = QStringLiteral("真的要删除吗？");
    if (!item.isEmpty())
        text += u'\n' + (kind.isEmpty() ? item : kind + QStringLiteral("：") + item);
    return text;
}

bool confirmDelete(const QString &kind, const QString &name, const QString &number)
{
    return showMessage({QStringLiteral("提示"), deleteQuestionText(kind, name, number), MsgIcon::Information,
                        MsgButtons::OkCancel, MsgDefault::Negative}) == MsgResult::Ok;
}

MsgResult showTableMessage(int entry, const QString &text)
{
    MessageRequest r;
    r.caption = QStringLiteral("提示");
    r.text = tableMessageText(entry, text);
    if (entry >= 1 && entry <= kMessageTableSize) {
        r.icon = kTable[entry - 1].icon;
        r.buttons = kTable[entry - 1].buttons;
    }
    return showMessage(r);
}

MsgResult RecordingMessageSink::show(const MessageRequest &request)
{
    m_shown.append(request);
    if (request.buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    const bool yesNo = request.buttons == MsgButtons::YesNo || request.buttons == MsgButtons::YesNoCancel;
    const MsgResult positive = yesNo ? MsgResult::Yes : MsgResult::Ok;
    return m_answers.isEmpty() ? positive : m_answers.takeFirst();
}

QStringList RecordingMessageSink::texts() const
{
    QStringList out;
    for (const MessageRequest &r : m_shown)
        out.append(r.text);
    return out;
}
