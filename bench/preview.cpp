// From the print command to the first page on screen: composing the pages of a
// transcript and painting its first page, for 20 and 800 pages; and the same
// with the style's check codes on (every page's text read and coded).
#include "core/programfolder.h"
#include "printing/checkcode.h"
#include "printing/imageexport.h"
#include "printing/pagecodes.h"
#include "printing/transcriptprint.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times how long a transcript takes from its values to an image of its first page, once plain and
// once with check codes stamped in between. The text grows with the benchmark argument, 20 pages
// giving 220 paragraphs. Each iteration composes all pages anew but paints only page 0, so
// composition grows with the length and painting does not. Each benchmark seeds its own temporary
// folder before its loop, which keeps that work out of the time.
Transcript transcriptOfPages(int pages)
{
    Transcript v;
    v.title = QStringLiteral("关于与张三核实情况的笔录");
    v.category = QStringLiteral("谈话笔录");
    v.count = QStringLiteral("1");
    v.start = QDateTime(QDate(2026, 12, 10), QTime(9, 0));
    v.end = v.start.addSecs(7200);
    v.subject.name = QStringLiteral("张三");
    QStringList body;
    // About 22 lines a page, two lines per paragraph.
    for (int i = 0; i < pages * 11; ++i)
        body << QStringLiteral("问：请你把第%1件事情的经过详细地说一下，包括时间、地点、参与人员和资金往来情况。")
                    .arg(i);
    v.paragraphs = body;
    return v;
}

void BM_PrintToFirstPage(benchmark::State &state)
{
    QTemporaryDir home;
    ProgramFolder::seed(home.path(), QStringLiteral(QINDRAL_DIST_DIR));
    const Transcript values = transcriptOfPages(static_cast<int>(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        const TranscriptPages t = composeTranscript(home.path(), values);
        // Read back from the model, since the requested number is only an estimate of what the
        // text fills.
        pages = static_cast<int>(t.result.model.pages.size());
        benchmark::DoNotOptimize(Printing::renderPage(t.result.model, 0, 96));
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrintToFirstPage)->Arg(20)->Arg(800)->Unit(benchmark::kMillisecond);

void BM_PrintToFirstPageWithCheckCodes(benchmark::State &state)
{
    QTemporaryDir home;
    ProgramFolder::seed(home.path(), QStringLiteral(QINDRAL_DIST_DIR));
    Transcript values = transcriptOfPages(static_cast<int>(state.range(0)));
    // Nothing is saved here, so the row id and number that stamping takes are set by hand.
    values.rowId = QStringLiteral("1");
    values.number = QStringLiteral("11010120261210001");
    // Called ahead of the loop with its result unused, so any work of a first call falls outside
    // the timed iterations.
    CheckCode::installationSecret(home.path());
    int pages = 0;
    for (auto _ : state) {
        TranscriptPages t = composeTranscript(home.path(), values);
        // Stamping works on the composed model and has to come before renderPage, which paints
        // that same model.
        t.checkCodes = PageCodes::stamp(t.result.model, true, home.path(), values.rowId, values.number, 3);
        pages = static_cast<int>(t.checkCodes.pages.size());
        benchmark::DoNotOptimize(Printing::renderPage(t.result.model, 0, 96));
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PrintToFirstPageWithCheckCodes)->Arg(20)->Arg(800)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Created before any benchmark runs, because Qt's fonts and painting need an application
    // object.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
