#pragma once

// A small timer harness for the real windows: from a click to the moment the
// window the user waits for is painted, with the process's CPU time over the
// same span, and the floor of a minimal dialog opened the same way.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace Bench {

inline double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Timing
{
    double wallMs = 0;
    double cpuMs = 0;
};

// Starts a clock of wall and CPU time.
class Stopwatch
{
public:
    Stopwatch() : m_cpu(processCpuMs()) { m_wall.start(); }
    Timing elapsed() const { return {double(m_wall.nsecsElapsed()) / 1e6, processCpuMs() - m_cpu}; }

private:
    QElapsedTimer m_wall;
    double m_cpu;
};

// Watches the paints of the whole application. A wait ends when a widget that
// the target accepts has painted and the event loop is free again (a zero
// timer posted from that paint has fired): the window is on the screen then.
// Measurements nest (a step run inside a modal window's loop may measure
// again); message boxes that no target waits for are recorded and closed.
class PaintWatch : public QObject
{
public:
    using Target = std::function<bool(QWidget *painted)>;
    using Then = std::function<void(QWidget *window)>;

    PaintWatch() { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    // Runs the action (the click) and waits for the target's paint; `then`
    // runs on the painted window after the clock has stopped (it closes a
    // modal message or dialog, or measures inside it). Wall time -1 when the
    // target never painted.
    Timing measure(const std::function<void()> &action, const Target &target, const Then &then = {},
                   int timeoutMs = 60000)
    {
        auto state = std::make_shared<State>();
        state->target = target;
        state->then = then;
        m_states.push_back(state);
        state->clock = std::make_unique<Stopwatch>();
        action();
        if (!state->done) {
            QEventLoop loop;
            state->loop = &loop;
            QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
            loop.exec();
            state->loop = nullptr;
        }
        m_states.pop_back();
        if (!state->done)
            return {-1, -1};
        return state->result;
    }

    // Texts of the message boxes that were closed without anybody waiting for them.
    QStringList unexpectedMessages() const { return m_unexpected; }
    void clearUnexpected() { m_unexpected.clear(); }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (!object->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(object);
        if (event->type() == QEvent::Show) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && !waitedFor(box)) {
                m_unexpected << box->text();
                QPointer<QMessageBox> b(box);
                QTimer::singleShot(0, this, [b] {
                    if (b)
                        b->accept();
                });
            }
            return false;
        }
        if (event->type() != QEvent::Paint || m_states.empty())
            return false;
        std::shared_ptr<State> state = m_states.back();
        if (state->stampPending || !state->target || !state->target(widget))
            return false;
        state->stampPending = true;
        QPointer<QWidget> window(widget->window());
        QTimer::singleShot(0, this, [state, window] {
            state->result = state->clock->elapsed();
            state->done = true;
            if (state->then && window)
                state->then(window);
            if (state->loop)
                state->loop->quit();
        });
        return false;
    }

private:
    struct State
    {
        Target target;
        Then then;
        std::unique_ptr<Stopwatch> clock;
        QEventLoop *loop = nullptr;
        bool stampPending = false;
        bool done = false;
        Timing result;
    };

    bool waitedFor(QMessageBox *box) const
    {
        return !m_states.empty() && m_states.back()->target && m_states.back()->target(box);
    }

    std::vector<std::shared_ptr<State>> m_states;
    QStringList m_unexpected;
};

// A widget of the painted window named so (the window's objectName).
inline PaintWatch::Target windowNamed(const QString &objectName)
{
    return [objectName](QWidget *painted) { return painted->window()->objectName() == objectName; };
}

// A message box showing that text.
inline PaintWatch::Target messageBox(const QString &text)
{
    return [text](QWidget *painted) {
        auto *box = qobject_cast<QMessageBox *>(painted->window());
        return box && box->text() == text;
    };
}

// The viewport of the item view of that object name.
inline PaintWatch::Target viewNamed(const QString &objectName)
{
    return [objectName](QWidget *painted) {
        return painted->parentWidget() && painted->parentWidget()->objectName() == objectName;
    };
}

// The floor: a button whose click opens a QDialog with a QLineEdit, shown
// (like a floating window) or run modally (like a message or a preview).
class FloorLauncher
{
public:
    FloorLauncher()
    {
        m_window.setObjectName(QStringLiteral("floorLauncher"));
        auto *layout = new QVBoxLayout(&m_window);
        m_button = new QPushButton(QStringLiteral("打开"), &m_window);
        layout->addWidget(m_button);
        QObject::connect(m_button, &QPushButton::clicked, &m_window, [this] {
            auto *dialog = new QDialog(&m_window);
            dialog->setObjectName(QStringLiteral("floorDialog"));
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            auto *l = new QVBoxLayout(dialog);
            auto *edit = new QLineEdit(dialog);
            l->addWidget(edit);
            edit->setFocus();
            if (m_modal)
                dialog->exec();
            else
                dialog->show();
        });
    }

    Timing open(PaintWatch &watch, bool modal)
    {
        m_modal = modal;
        if (!m_window.isVisible()) {
            m_window.show();
            (void)QTest::qWaitForWindowExposed(&m_window);
        }
        return watch.measure([this] { QTest::mouseClick(m_button, Qt::LeftButton); },
                             windowNamed(QStringLiteral("floorDialog")), [](QWidget *w) { w->close(); });
    }

    void hide() { m_window.hide(); }

private:
    QWidget m_window;
    QPushButton *m_button = nullptr;
    bool m_modal = false;
};

// Runs of one action and of its floor, reported as one row.
struct Row
{
    QString action;
    std::vector<Timing> runs;
    std::vector<Timing> floor;
    QString note;
};

inline double minOf(std::vector<double> v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

inline double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline void printRows(const std::vector<Row> &rows)
{
    std::printf("%-44s %4s %17s %17s %17s\n", "action (ms)", "runs", "wall min/median", "cpu min/median",
                "floor min/median");
    for (const Row &r : rows) {
        std::vector<double> wall, cpu, floor;
        bool failed = false;
        for (const Timing &t : r.runs) {
            failed = failed || t.wallMs < 0;
            wall.push_back(t.wallMs);
            cpu.push_back(t.cpuMs);
        }
        for (const Timing &t : r.floor)
            floor.push_back(t.wallMs);
        // Padding counts bytes: a Chinese character is 3 bytes wide in UTF-8 and 2 columns on screen.
        const QByteArray name = r.action.toUtf8();
        const int pad = std::max(0, 44 - int(r.action.size() + (name.size() - r.action.size()) / 2));
        std::printf("%s%*s %4zu %8.1f/%8.1f %8.1f/%8.1f %8.1f/%8.1f%s%s", name.constData(), pad, "", r.runs.size(),
                    minOf(wall), medianOf(wall), minOf(cpu), medianOf(cpu), minOf(floor), medianOf(floor),
                    failed ? "  FAILED" : "", r.note.isEmpty() ? "" : "  ");
        if (!r.note.isEmpty())
            std::printf("%s", r.note.toUtf8().constData());
        std::printf("\n");
    }
    std::fflush(stdout);
}

} // namespace Bench
