#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPushButton;
class QaBodyEditor;

// The speech output used by the read-aloud button: one utterance at a time,
// reporting when it is done. The program uses the platform's text-to-speech
// service; tests install their own through setFactory().
class SpeechOutput : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Empty when the engine works, else why it does not.
    virtual QString fault() const = 0;
    virtual void say(const QString &text) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual double rate() const = 0; // -1..1
    virtual void setRate(double rate) = 0;

    using Factory = std::function<std::unique_ptr<SpeechOutput>()>;
    static std::unique_ptr<SpeechOutput> create();
    // Replaces the platform engine (an empty function restores it).
    static void setFactory(Factory f);

Q_SIGNALS:
    void finished(); // the current utterance was spoken or stopped
};

// The "朗读》" button with its menu: reads the whole body, the selection or from
// the caret's line, one utterance per line, queued in order; changes the rate
// around the base rate; pauses, resumes and ends.
class ReadAloud : public QObject
{
    Q_OBJECT
public:
    ReadAloud(QaBodyEditor *editor, QPushButton *button, QObject *parent = nullptr);
    ~ReadAloud() override;

    QMenu *menu() const { return m_menu; }
    // What is still waiting to be spoken.
    QStringList queued() const { return m_queue; }
    SpeechOutput *output() const { return m_output.get(); }
    int baseRate() const { return m_baseRate; }

    // The button press: checks the engine (entry 26 when it fails), reads the
    // base rate again and opens the menu at the position.
    bool press(const QPoint &globalPos);
    // Menu commands.
    void readAll();
    void readSelection();
    void readFromCaret();
    void setRateOffset(int offset);
    void pause();
    void resume();
    void end();

private:
    bool ensureOutput();
    void speak(const QStringList &texts);
    void speakNext();
    void setEnabledStates(bool pause, bool resume, bool end);

    QaBodyEditor *m_editor;
    QPushButton *m_button;
    QMenu *m_menu;
    QAction *m_pause;
    QAction *m_resume;
    QAction *m_end;
    std::unique_ptr<SpeechOutput> m_output;
    QStringList m_queue;
    bool m_speaking = false;
    int m_baseRate = 0;
};
