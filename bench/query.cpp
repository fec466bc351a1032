// Transcript query on a database of transcripts of 10 users (100,000 by
// default; QINDRAL_BENCH_ROWS sets another count, e.g. 1000000): count and
// first, middle and last page, with and without conditions. The database is
// built once per run in a temporary folder (or on the server that
// QINDRAL_BENCH_PG_URL names).
#include "common/benchengine.h"
#include "common/sampletranscripts.h"
#include "common/statistics.h"
#include "core/database.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "records/transcriptquery.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<BenchEngine> engine;
    std::unique_ptr<Session> session;

    Fixture()
    {
        ProgramFolder::seed(dir.path(), QStringLiteral(QINDRAL_DIST_DIR));
        engine = std::make_unique<BenchEngine>(dir.filePath(QStringLiteral("qindral.ini")));
        session = std::make_unique<Session>(dir.path(), dir.filePath(QStringLiteral("qindral.ini")));
        QString error;
        if (!startSessionDatabase(*session, &error))
            qFatal("%s", qPrintable(error));
        insertSampleTranscripts(session->database(), sampleRowCount(), QStringLiteral("问：你好。\r\n答：你好。"),
                                [](int i) { return QString::number(i % 10).rightJustified(4, u'0'); });
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// 0: no condition; 1: category, sex and a start date; 2: part of the title
// and a range of end dates (no equality to seek on: every row of the user is
// looked at).
SqlFilter filterFor(int conditions)
{
    TranscriptSearch s;
    s.userNo = QStringLiteral("0003");
    if (conditions == 1) {
        s.kind = QStringLiteral("询问笔录");
        s.sex = QStringLiteral("男");
        s.useStart = true;
        s.start = QDate(2021, 1, 1);
    } else if (conditions == 2) {
        s.name = QStringLiteral("核实");
        s.useStart = s.useEnd = true;
        s.start = QDate(2021, 1, 1);
        s.end = QDate(2040, 12, 31);
    }
    return buildTranscriptFilter(s);
}

void BM_Count(benchmark::State &state)
{
    Fixture &f = fixture();
    const SqlFilter filter = filterFor(static_cast<int>(state.range(0)));
    TranscriptPager pager;
    QString error;
    qint64 total = 0;
    for (auto _ : state) {
        total = pager.count(f.session->database(), filter, &error);
        benchmark::DoNotOptimize(total);
    }
    state.counters["rows"] = static_cast<double>(total);
}
BENCHMARK(BM_Count)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Apply(addMinMax);

// Arg 0: the conditions (above); arg 1: 0 first, 1 middle (a cold jump: nothing
// read before), 2 last, 3 next after middle.
void BM_Page(benchmark::State &state)
{
    Fixture &f = fixture();
    const SqlFilter filter = filterFor(static_cast<int>(state.range(0)));
    QString error;
    TranscriptPager counter;
    const qint64 total = counter.count(f.session->database(), filter, &error);
    const int size = 14;
    const int pages = pageCount(total, size);
    const int which = static_cast<int>(state.range(1));
    const int page = which == 0 ? 1 : which == 2 ? pages : pages / 2;
    TranscriptPager pager;
    QList<QVariantList> rows;
    if (which == 3)
        pager.pageRows(f.session->database(), filter, page, size, total, &rows, &error);
    for (auto _ : state) {
        if (which == 1)
            pager.reset();
        pager.pageRows(f.session->database(), filter, which == 3 ? page + 1 : page, size, total, &rows, &error);
        benchmark::DoNotOptimize(rows);
    }
    const qint64 expected = which == 2 ? total - static_cast<qint64>(pages - 1) * size : std::min<qint64>(size, total);
    if (rows.size() != expected)
        state.SkipWithError("wrong number of rows");
    state.counters["page"] = which == 3 ? page + 1 : page;
    state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_Page)->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond)->Apply(addMinMax);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
