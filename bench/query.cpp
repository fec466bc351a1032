// Transcript query on 100,000 transcripts of 10 users: count and first,
// middle and last page, with and without conditions.
#include "common/benchengine.h"
#include "common/sampletranscripts.h"
#include "core/database.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "records/transcriptquery.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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
        if (!openProgramDatabase(*session, &error))
            qFatal("%s", qPrintable(error));
        insertSampleTranscripts(session->database(), 100000, QStringLiteral("问：你好。\r\n答：你好。"),
                                [](int i) { return QString::number(i % 10).rightJustified(4, u'0'); });
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

SqlFilter filterFor(bool withConditions)
{
    TranscriptSearch s;
    s.userNo = QStringLiteral("0003");
    if (withConditions) {
        s.kind = QStringLiteral("询问笔录");
        s.sex = QStringLiteral("男");
        s.useStart = true;
        s.start = QDate(2021, 1, 1);
    }
    return buildTranscriptFilter(s);
}

void BM_Count(benchmark::State &state)
{
    Fixture &f = fixture();
    const SqlFilter filter = filterFor(state.range(0));
    TranscriptPager pager;
    QString error;
    for (auto _ : state)
        benchmark::DoNotOptimize(pager.count(f.session->database(), filter, &error));
}
BENCHMARK(BM_Count)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Arg 0: conditions off/on; arg 1: 0 first, 1 middle (cold jump), 2 last, 3 next after middle.
void BM_Page(benchmark::State &state)
{
    Fixture &f = fixture();
    const SqlFilter filter = filterFor(state.range(0));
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
        pager.pageRows(f.session->database(), filter, which == 3 ? page + 1 : page, size, total, &rows, &error);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["page"] = which == 3 ? page + 1 : page;
    state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_Page)->ArgsProduct({{0, 1}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
