#include "documents/ui/lokinputqueue.h"

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.hxx>
#include <LibreOfficeKit/LibreOfficeKitEnums.h>

#include <QEventLoop>
#include <QString>

#include <algorithm>

LokInputQueue::LokInputQueue(QObject *parent) : QObject(parent)
{
    m_activity.start();
    m_lastPost.start();
    m_pump.setSingleShot(true);
    connect(&m_pump, &QTimer::timeout, this, &LokInputQueue::pump);
}

void LokInputQueue::setDocument(lok::Document *document)
{
    m_document = document;
    m_viewId = document ? document->getView() : -1;
    clear();
}

void LokInputQueue::postKey(int type, int character, int code)
{
    post(type == LOK_KEYEVENT_KEYINPUT,
         [this, type, character, code] { m_document->postKeyEvent(type, character, code); });
}

void LokInputQueue::postKeyStroke(int code)
{
    postKey(LOK_KEYEVENT_KEYINPUT, 0, code);
    postKey(LOK_KEYEVENT_KEYUP, 0, code);
}

void LokInputQueue::postMouse(int type, int x, int y, int count, int buttons, int modifiers)
{
    post(type != LOK_MOUSEEVENT_MOUSEMOVE || m_queue.isEmpty(), [this, type, x, y, count, buttons, modifiers] {
        m_document->postMouseEvent(type, x, y, count, buttons, modifiers);
    });
}

void LokInputQueue::postText(const QString &text)
{
    bool basicPlane = true;
    for (const QChar c : text)
        basicPlane = basicPlane && !c.isSurrogate();
    if (basicPlane) {
        // As key presses: they queue up behind the keys typed before.
        for (const QChar c : text) {
            postKey(LOK_KEYEVENT_KEYINPUT, c.unicode(), 0);
            postKey(LOK_KEYEVENT_KEYUP, c.unicode(), 0);
        }
    } else {
        // Characters outside the basic plane have no key code: as composed text.
        const QByteArray utf8 = text.toUtf8();
        post(true, [this, utf8] {
            m_document->postWindowExtTextInputEvent(0, LOK_EXT_TEXTINPUT, utf8.constData());
            m_document->postWindowExtTextInputEvent(0, LOK_EXT_TEXTINPUT_END, "");
        });
    }
}

void LokInputQueue::postCommand(const QByteArray &command, const QByteArray &arguments)
{
    post(true, [this, command, arguments] {
        m_document->postUnoCommand(command.constData(), arguments.isEmpty() ? nullptr : arguments.constData(), false);
    });
}

void LokInputQueue::post(bool answered, std::function<void()> input)
{
    m_queue.append({answered, std::move(input), {}});
    pump();
}

void LokInputQueue::whenSettled(std::function<void()> job)
{
    m_queue.append({true, {}, std::move(job)});
    pump();
}

void LokInputQueue::settleThen(const std::function<void()> &job)
{
    if (!m_held && !hasJob())
        waitUntilSettled(10000);
    // Events handled while waiting may have started other work.
    if (!m_held && !hasJob())
        job();
    else
        whenSettled(job);
}

void LokInputQueue::hold()
{
    m_held = true;
    m_pump.stop();
}

void LokInputQueue::release()
{
    m_held = false;
    pump();
}

void LokInputQueue::clear()
{
    m_queue.clear();
    m_awaitingAnswer = false;
    m_postsUnanswered = 0;
}

void LokInputQueue::engineAnswered()
{
    m_activity.restart();
    m_postsUnanswered = 0;
    if (!m_queue.isEmpty() && !m_held && !m_pump.isActive())
        m_pump.start(5);
}

void LokInputQueue::passedDirectly()
{
    posted();
    m_postsUnanswered = 0;
}

bool LokInputQueue::hasJob() const
{
    return std::any_of(m_queue.cbegin(), m_queue.cend(), [](const Pending &p) { return bool(p.job); });
}

// Quiet means: the engine answered all input and said nothing for a while, or
// it said nothing for much longer (input that changes nothing on the screen
// gets no answer), and the last input a little while ago.
bool LokInputQueue::settled() const
{
    const qint64 quiet = m_activity.elapsed();
    return m_lastPost.elapsed() >= 300 && ((m_postsUnanswered == 0 && quiet >= 150) || quiet >= 1000);
}

void LokInputQueue::pump()
{
    while (!m_queue.isEmpty() && m_document && !m_held) {
        if (m_queue.first().job) {
            if (!settled()) {
                m_pump.start(20);
                return;
            }
            const std::function<void()> job = m_queue.takeFirst().job;
            job();
            continue;
        }
        const bool answered = m_postsUnanswered == 0 && m_lastPost.elapsed() >= 5;
        if (m_awaitingAnswer && !answered && m_lastPost.elapsed() < 150) {
            m_pump.start(10);
            return;
        }
        const Pending next = m_queue.takeFirst();
        // The engine handles commands and keys in its current view, which
        // another document, opened or closed since, may have taken.
        if (m_document->getView() != m_viewId)
            m_document->setView(m_viewId);
        next.input();
        m_awaitingAnswer = next.answered;
        posted();
        if (!next.answered)
            m_postsUnanswered = 0;
    }
    if (!m_document)
        m_queue.clear();
}

void LokInputQueue::posted()
{
    m_activity.restart();
    m_lastPost.restart();
    ++m_postsUnanswered;
}

void LokInputQueue::waitUntilSettled(int timeoutMs)
{
    QElapsedTimer total;
    total.start();
    QEventLoop loop;
    while (total.elapsed() < timeoutMs) {
        if (m_queue.isEmpty() && settled())
            return;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}
