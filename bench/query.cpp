// Transcript query on 100,000 transcripts of 10 users: count and first,
// middle and last page, with and without conditions.
#include "core/database.h"
#include "core/programfolder.h"
#include "core/sysshare.h"
#include "records/transcriptquery.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<Tdm_share> share;

    Fixture()
    {
        ProgramFolder::seed(dir.path(), QStringLiteral(QINDRAL_DIST_DIR));
        share = std::make_unique<Tdm_share>(dir.path(), dir.filePath(QStringLiteral("qindral.ini")));
        QString error;
        if (!openProgramDatabase(*share, &error))
            qFatal("%s", qPrintable(error));
        QSqlDatabase db = share->database();
        Transaction tx(db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("insert into thxx (AJBH, ajmc, thlb, thdx_xm, thdx_xb, thkssj, thjssj, cuserno) "
                                 "values (?,?,?,?,?,?,?,?)"));
        const QStringList kinds = {QStringLiteral("谈话笔录"), QStringLiteral("询问笔录"), QStringLiteral("讯问笔录")};
        for (int i = 0; i < 100000; ++i) {
            const QDateTime start = QDateTime(QDate(2020, 1, 1), QTime(9, 0)).addSecs(static_cast<qint64>(i) * 1800);
            q.addBindValue(QString(QStringLiteral("110101") + start.toString(QStringLiteral("yyyyMMdd")) +
                                   QString::number(i % 1000).rightJustified(3, u'0')));
            q.addBindValue(QStringLiteral("关于与张三%1核实情况的笔录").arg(i));
            q.addBindValue(kinds[i % 3]);
            q.addBindValue(QStringLiteral("张三%1").arg(i % 977));
            q.addBindValue(i % 2 ? QStringLiteral("男") : QStringLiteral("女"));
            q.addBindValue(Db::toDbDateTime(start));
            q.addBindValue(Db::toDbDateTime(start.addSecs(3600)));
            q.addBindValue(QString::number(i % 10).rightJustified(4, u'0'));
            if (!q.exec())
                qFatal("insert failed");
        }
        tx.commit();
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
        benchmark::DoNotOptimize(pager.count(f.share->database(), filter, &error));
}
BENCHMARK(BM_Count)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Arg 0: conditions off/on; arg 1: 0 first, 1 middle (cold jump), 2 last, 3 next after middle.
void BM_Page(benchmark::State &state)
{
    Fixture &f = fixture();
    const SqlFilter filter = filterFor(state.range(0));
    QString error;
    TranscriptPager counter;
    const qint64 total = counter.count(f.share->database(), filter, &error);
    const int size = 14;
    const int pages = pageCount(total, size);
    const int which = static_cast<int>(state.range(1));
    const int page = which == 0 ? 1 : which == 2 ? pages : pages / 2;
    TranscriptPager pager;
    QList<QVariantList> rows;
    if (which == 3)
        pager.pageRows(f.share->database(), filter, page, size, total, &rows, &error);
    for (auto _ : state) {
        pager.pageRows(f.share->database(), filter, which == 3 ? page + 1 : page, size, total, &rows, &error);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["page"] = which == 3 ? page + 1 : page;
    state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_Page)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
