#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

namespace lok {
class Document;
}

// Input on its way to the word-processing engine. The engine mixes up input
// that reaches it in one burst (characters held back to be inserted together
// overtake cursor keys, keys get lost), so input goes on one at a time: the
// next once the engine has answered the previous or after a short while.
// Work that needs the engine to have taken in everything before it (reading
// the selection, saving) waits in the same line, so input given after it goes
// on only once that work is done.
class LokInputQueue : public QObject
{
    Q_OBJECT
public:
    explicit LokInputQueue(QObject *parent = nullptr);

    // The document input goes to (not owned); what waits for another is dropped.
    void setDocument(lok::Document *document);

    // Input passed on in its turn, with the engine's event types and codes.
    void postKey(int type, int character, int code);
    // A press and release of a key that types no character.
    void postKeyStroke(int code);
    void postMouse(int type, int x, int y, int count, int buttons, int modifiers);
    // Text typed or committed by the input method.
    void postText(const QString &text);
    // One of the engine's commands (".uno:Bold"), with its JSON arguments.
    void postCommand(const QByteArray &command, const QByteArray &arguments);
    // Runs job in its turn, once the engine has worked through the input
    // before it.
    void whenSettled(std::function<void()> job);
    // Runs job before returning, after waiting for the engine to work through
    // the input passed on, unless other work is waiting or the queue is held:
    // then in its turn.
    void settleThen(const std::function<void()> &job);
    // While held nothing is passed on and no work is run; release goes on
    // where it stopped.
    void hold();
    void release();
    bool isHeld() const { return m_held; }
    bool isEmpty() const { return m_queue.isEmpty(); }
    // Drops what has not been passed on yet.
    void clear();

    // The engine reported back (any of its callbacks).
    void engineAnswered();
    // Input that the engine does not answer went to it outside the queue.
    void passedDirectly();

    // Handles events until the engine has worked through the input passed on
    // (it arrives there asynchronously); gives up after timeoutMs.
    void waitUntilSettled(int timeoutMs);

private:
    struct Pending
    {
        bool answered;
        std::function<void()> input;
        // Set instead of input for work that waits for the engine.
        std::function<void()> job;
    };

    // Passes input on in its turn; answered: the engine is expected to report
    // back after it (a key release is not).
    void post(bool answered, std::function<void()> input);
    bool settled() const;
    bool hasJob() const;
    void pump();
    void posted();

    lok::Document *m_document = nullptr;
    int m_viewId = -1;
    QList<Pending> m_queue;
    QTimer m_pump;
    QElapsedTimer m_activity;
    QElapsedTimer m_lastPost;
    int m_postsUnanswered = 0;
    bool m_awaitingAnswer = false;
    bool m_held = false;
};
