#pragma once

#include <QList>
#include <QString>

// Every message the program shows goes through one sink. The windows install a
// sink that shows message boxes; tests install a RecordingMessageSink that
// records what would have been shown and answers from a queue.
enum class MsgIcon { Information, Question, Warning, Error };
// YesNoCancel: a question with a way back (Cancel), as before closing a window
// with unsaved work.
enum class MsgButtons { Ok, YesNo, OkCancel, YesNoCancel };
enum class MsgResult { Ok, Cancel, Yes, No };
// The button that Enter presses and that has the focus when a question opens:
// its affirmative one (确定/是) or its negative one (取消/否).
enum class MsgDefault { Affirmative, Negative };

struct MessageRequest
{
    QString caption;
    QString text;
    MsgIcon icon = MsgIcon::Information;
    MsgButtons buttons = MsgButtons::Ok;
    MsgDefault defaultButton = MsgDefault::Affirmative;
};

class MessageSink
{
public:
    virtual ~MessageSink() = default;
    virtual MsgResult show(const MessageRequest &request) = 0;
};

// The sink in force; when none is installed, messages go to standard error and
// every question is answered with its negative button.
MessageSink *messageSink();
void setMessageSink(MessageSink *sink);

MsgResult showMessage(const MessageRequest &request);
// A plain message box with the program's title as caption.
void showPlainMessage(const QString &text);

// The numbered message table (entries 1 to 29), caption "提示".
constexpr int kMessageTableSize = 29;
QString tableMessageText(int entry, const QString &text = {});
MsgResult showTableMessage(int entry, const QString &text = {});
// Entry 26, the program's report of every failure. The reason is put in the
// user's words first (Db::failureReason), so that a failure of the database
// engine never shows as the engine's English text alone.
MsgResult showFailure(const QString &reason);

// Asks "真的要删除吗？" (caption "提示", 确定 and 取消) about one item, named
// on the line below the question by its kind, name and number
// ("人员：张三（编号：0001000001）"; an empty name or number is left out).
// 取消 is the default button, so that Enter or Space on the question deletes
// nothing. True only when 确定 was chosen.
bool confirmDelete(const QString &kind, const QString &name, const QString &number = {});
// The text of that question.
QString deleteQuestionText(const QString &kind, const QString &name, const QString &number = {});

class RecordingMessageSink : public MessageSink
{
public:
    MsgResult show(const MessageRequest &request) override;

    // Answers given to the next questions, in order; when the queue is empty a
    // question is answered Yes/Ok.
    void queueAnswer(MsgResult answer) { m_answers.append(answer); }
    const QList<MessageRequest> &shown() const { return m_shown; }
    QStringList texts() const;
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.back().text; }
    void clear() { m_shown.clear(); }

private:
    QList<MsgResult> m_answers;
    QList<MessageRequest> m_shown;
};

// Installs a sink for the lifetime of the guard and restores the previous one.
class ScopedMessageSink
{
public:
    explicit ScopedMessageSink(MessageSink *sink) : m_previous(messageSink()) { setMessageSink(sink); }
    ~ScopedMessageSink() { setMessageSink(m_previous); }
    ScopedMessageSink(const ScopedMessageSink &) = delete;
    ScopedMessageSink &operator=(const ScopedMessageSink &) = delete;

private:
    MessageSink *m_previous;
};
