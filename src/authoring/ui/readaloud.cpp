#include "authoring/ui/readaloud.h"

#include "authoring/readaloudtext.h"
#include "authoring/ui/qabodyeditor.h"
#include "core/messages.h"

#include <QMenu>
#include <QPushButton>
#include <QTextBlock>
#include <QTextToSpeech>
#include <QVoice>

namespace {

// The platform's text-to-speech service, set to a Chinese voice where one is
// installed.
class QtSpeechOutput : public SpeechOutput
{
public:
    QtSpeechOutput()
    {
        if (QTextToSpeech::availableEngines().isEmpty())
            return;
        m_tts = new QTextToSpeech(this);
        for (const QLocale &l : m_tts->availableLocales()) {
            if (l.language() == QLocale::Chinese) {
                m_tts->setLocale(l);
                break;
            }
        }
        for (const QVoice &v : m_tts->availableVoices()) {
            if (v.locale().language() == QLocale::Chinese) {
                m_tts->setVoice(v);
                break;
            }
        }
        connect(m_tts, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State s) {
            if (s == QTextToSpeech::Ready || s == QTextToSpeech::Error)
                Q_EMIT finished();
        });
    }

    QString fault() const override
    {
        if (!m_tts)
            return QStringLiteral("no speech engine");
        if (m_tts->state() == QTextToSpeech::Error)
            return m_tts->errorString();
        return {};
    }
    void say(const QString &text) override
    {
        if (m_tts)
            m_tts->say(text);
    }
    void pause() override
    {
        if (m_tts)
            m_tts->pause();
    }
    void resume() override
    {
        if (m_tts)
            m_tts->resume();
    }
    void stop() override
    {
        if (m_tts)
            m_tts->stop();
    }
    double rate() const override { return m_tts ? m_tts->rate() : 0.0; }
    void setRate(double r) override
    {
        if (m_tts)
            m_tts->setRate(r);
    }

private:
    QTextToSpeech *m_tts = nullptr;
};

SpeechOutput::Factory &factory()
{
    static SpeechOutput::Factory f;
    return f;
}

} // namespace

std::unique_ptr<SpeechOutput> SpeechOutput::create()
{
    if (factory())
        return factory()();
    return std::make_unique<QtSpeechOutput>();
}

void SpeechOutput::setFactory(Factory f)
{
    factory() = std::move(f);
}

ReadAloud::ReadAloud(QaBodyEditor *editor, QPushButton *button, QObject *parent)
    : QObject(parent), m_editor(editor), m_button(button)
{
    m_menu = new QMenu(button);
    m_menu->setObjectName(QStringLiteral("pmSpeech"));
    m_menu->addAction(QStringLiteral("全文朗读"), this, &ReadAloud::readAll);
    m_menu->addAction(QStringLiteral("选取指定内容朗读"), this, &ReadAloud::readSelection);
    m_menu->addAction(QStringLiteral("光标位置开始朗读"), this, &ReadAloud::readFromCaret);
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("朗读速递-快"), this, [this] { setRateOffset(5); });
    m_menu->addAction(QStringLiteral("朗读速递-标准"), this, [this] { setRateOffset(0); });
    m_menu->addAction(QStringLiteral("朗读速递-慢"), this, [this] { setRateOffset(-5); });
    m_menu->addSeparator();
    m_pause = m_menu->addAction(QStringLiteral("暂停朗读"), this, &ReadAloud::pause);
    m_resume = m_menu->addAction(QStringLiteral("继续朗读"), this, &ReadAloud::resume);
    m_end = m_menu->addAction(QStringLiteral("结束朗读"), this, &ReadAloud::end);
    setEnabledStates(false, false, false);
}

ReadAloud::~ReadAloud() = default;

void ReadAloud::setEnabledStates(bool pause, bool resume, bool end)
{
    m_pause->setEnabled(pause);
    m_resume->setEnabled(resume);
    m_end->setEnabled(end);
}

bool ReadAloud::ensureOutput()
{
    // The speech service is started at the first press, not with the window:
    // connecting to it can take a moment and most talks are never read aloud.
    if (!m_output) {
        m_output = SpeechOutput::create();
        if (m_output)
            connect(m_output.get(), &SpeechOutput::finished, this, &ReadAloud::speakNext);
    }
    if (m_output && m_output->fault().isEmpty())
        return true;
    // There is no repair program for the speech service on this platform: the
    // user is told, and the package to install is written to the log.
    showFailure(QStringLiteral("电脑语音组件异常，系统将修复语音组件。组件安装完成后，重新运行程序！"));
    qWarning("Speech output unavailable: install speech-dispatcher with espeak-ng and the Qt speech plugin");
    return false;
}

bool ReadAloud::press(const QPoint &globalPos)
{
    if (!ensureOutput())
        return false;
    m_baseRate = ReadAloudText::settingRate(m_output->rate());
    m_menu->popup(globalPos);
    return true;
}

void ReadAloud::speak(const QStringList &texts)
{
    for (const QString &t : texts)
        if (!t.trimmed().isEmpty())
            m_queue << ReadAloudText::prepare(t);
    if (!m_speaking)
        speakNext();
}

void ReadAloud::speakNext()
{
    if (!m_output || m_queue.isEmpty()) {
        m_speaking = false;
        return;
    }
    m_speaking = true;
    m_output->say(m_queue.takeFirst());
}

void ReadAloud::readAll()
{
    speak(m_editor->bodyLines());
    setEnabledStates(true, false, true);
}

void ReadAloud::readSelection()
{
    QString sel = m_editor->textCursor().selectedText();
    sel.replace(QChar::ParagraphSeparator, u'\n');
    speak({sel});
    setEnabledStates(true, true, true);
}

void ReadAloud::readFromCaret()
{
    speak(ReadAloudText::fromLine(m_editor->bodyLines(), m_editor->textCursor().block().text()));
    setEnabledStates(true, true, true);
}

void ReadAloud::setRateOffset(int offset)
{
    if (m_output)
        m_output->setRate(ReadAloudText::engineRate(m_baseRate + offset));
}

void ReadAloud::pause()
{
    if (m_output)
        m_output->pause();
    setEnabledStates(false, true, true);
}

void ReadAloud::resume()
{
    if (m_output)
        m_output->resume();
    setEnabledStates(true, false, true);
}

void ReadAloud::end()
{
    m_queue.clear();
    m_speaking = false;
    if (m_output)
        m_output->stop();
    setEnabledStates(false, false, false);
}
