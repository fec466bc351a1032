// The transcript editor: saving a transcript with a 200 KB body into a
// database of 100,000 transcripts (QINDRAL_BENCH_ROWS sets another count),
// saving a change of it (which keeps the version before) and opening it
// again, and the latency of one Enter typed into a 2 MB body (key press,
// prefix on release, repaint).
#include "authoring/transcriptstore.h"
#include "authoring/ui/headerpane.h"
#include "authoring/ui/qabodyeditor.h"
#include "authoring/ui/transcripteditor.h"
#include "common/benchengine.h"
#include "common/benchmain.h"
#include "common/sampletranscripts.h"
#include "common/statistics.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "core/session.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextBlock>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<BenchEngine> engine;
    std::unique_ptr<Session> session;
    RecordingMessageSink messages;
    std::unique_ptr<ScopedMessageSink> guard;

    Fixture()
    {
        guard = std::make_unique<ScopedMessageSink>(&messages);
        ProgramFolder::seed(dir.path(), QStringLiteral(QINDRAL_DIST_DIR));
        engine = std::make_unique<BenchEngine>(dir.filePath(u"qindral.ini"_s));
        session = std::make_unique<Session>(dir.path(), dir.filePath(u"qindral.ini"_s));
        session->user.number = u"admin"_s;
        QString error;
        if (!startSessionDatabase(*session, &error))
            qFatal("%s", qPrintable(error));
        insertSampleTranscripts(session->database(), sampleRowCount(), sampleBody(2000),
                                [](int) { return u"admin"_s; });
        Clock::setFixed(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

TranscriptEditor *newEditor(Fixture &f, const QString &id, EditorRequest::Mode mode)
{
    auto *w = new TranscriptEditor(*f.session, EditorRequest{id, mode});
    w->show();
    QApplication::processEvents();
    return w;
}

// The three boxes a save needs, as the user fills them.
void fillRequired(TranscriptEditor *w, const QString &title, const QString &name)
{
    w->header()->setTitle(title);
    for (const auto &[box, text] : {std::pair{u"edtXM"_s, name}, std::pair{u"edtSFZH"_s, u"11010519491231002X"_s}})
        if (auto *e = w->findChild<QLineEdit *>(box))
            e->setText(text);
}

void closeEditor(TranscriptEditor *w)
{
    w->close(); // the recording sink answers the question with OK
    delete w;
}

// The save button of a new transcript with a 200 KB body: checks, number,
// row with body, person record, dictionary history, in one transaction.
void BM_SaveNewTranscript200KB(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString body = sampleBody(200 * 1024);
    for (auto _ : state) {
        state.PauseTiming();
        TranscriptEditor *w = newEditor(f, {}, EditorRequest::Mode::New);
        fillRequired(w, u"关于与李四核实情况的笔录"_s, u"李四"_s);
        w->body()->setBodyText(body);
        state.ResumeTiming();
        if (!w->saveTranscript(false))
            state.SkipWithError("save failed");
        state.PauseTiming();
        closeEditor(w);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveNewTranscript200KB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Apply(addMinMax);

QString storedLargeTranscriptId(Fixture &f)
{
    static QString id;
    if (id.isEmpty()) {
        TranscriptEditor *w = newEditor(f, {}, EditorRequest::Mode::New);
        fillRequired(w, u"关于与王五核实情况的笔录"_s, u"王五"_s);
        w->body()->setBodyText(sampleBody(200 * 1024));
        w->saveTranscript(false);
        id = w->currentRowId();
        closeEditor(w);
    }
    return id;
}

// Saving an opened 200 KB transcript again (the update path).
void BM_SaveUpdate200KB(benchmark::State &state)
{
    Fixture &f = fixture();
    TranscriptEditor *w = newEditor(f, storedLargeTranscriptId(f), EditorRequest::Mode::Correct);
    for (auto _ : state)
        if (!w->saveTranscript(false))
            state.SkipWithError("save failed");
    closeEditor(w);
}
BENCHMARK(BM_SaveUpdate200KB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Apply(addMinMax);

// Saving the opened 200 KB transcript after a change of its title: the
// stored row is kept as a version of the history before it is updated.
void BM_SaveChangeWithHistory200KB(benchmark::State &state)
{
    Fixture &f = fixture();
    TranscriptEditor *w = newEditor(f, storedLargeTranscriptId(f), EditorRequest::Mode::Correct);
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w->header()->setTitle(u"关于与王五核实情况的笔录（第%1稿）"_s.arg(++serial));
        state.ResumeTiming();
        if (!w->saveTranscript(false))
            state.SkipWithError("save failed");
    }
    state.counters["versions"] = serial;
    closeEditor(w);
}
BENCHMARK(BM_SaveChangeWithHistory200KB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Apply(addMinMax);

// Opening the stored 200 KB transcript for correction: the window with its
// header, the row and the body shown.
void BM_OpenTranscript200KB(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString id = storedLargeTranscriptId(f);
    for (auto _ : state) {
        TranscriptEditor *w = newEditor(f, id, EditorRequest::Mode::Correct);
        benchmark::DoNotOptimize(w->body()->document()->characterCount());
        state.PauseTiming();
        closeEditor(w);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenTranscript200KB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Apply(addMinMax);

// Reading the row alone.
void BM_LoadRow200KB(benchmark::State &state)
{
    Fixture &f = fixture();
    const QString id = storedLargeTranscriptId(f);
    for (auto _ : state)
        benchmark::DoNotOptimize(TranscriptStore::load(f.session->database(), id));
}
BENCHMARK(BM_LoadRow200KB)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->Apply(addMinMax);

// One Enter in a 2 MB body: line break on the press, prefix on the release,
// then the repaint of the editor, with the caret in the middle of the text.
void BM_EnterIn2MBBody(benchmark::State &state)
{
    Fixture &f = fixture();
    TranscriptEditor *w = newEditor(f, {}, EditorRequest::Mode::New);
    QaBodyEditor *body = w->body();
    body->setBodyText(sampleBody(2 * 1024 * 1024));
    QTextCursor c(body->document()->findBlockByNumber(body->document()->blockCount() / 2));
    c.movePosition(QTextCursor::EndOfBlock);
    body->setTextCursor(c);
    body->setFocus();
    body->viewport()->repaint();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, u"\r"_s);
        QApplication::sendEvent(body, &press);
        QApplication::sendEvent(body, &release);
        body->viewport()->repaint();
    }
    state.counters["chars"] = static_cast<double>(body->document()->characterCount());
    closeEditor(w);
}
BENCHMARK(BM_EnterIn2MBBody)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Apply(addMinMax);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
