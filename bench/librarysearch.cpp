// The law search over a generated library of 2,000 entries holding 100 MB of
// Chinese text (GBK): the whole search run as its own process (time to the
// first result and to the complete result) beside `grep -c -F` over the same
// files, and a repeated search once the texts are held in memory.
//
// Run with `--search-child FOLDER NEEDLE` (NEEDLE in UTF-8) the program does one
// search with a fresh text cache and prints its timings; the benchmarks start
// it that way.
// `--make-library FOLDER` writes the generated library under FOLDER and ends,
// so that the search and grep can be timed from outside as whole processes.
#include "library/librarysearch.h"
#include "common/generatedlibrary.h"
#include "core/gbkcodec.h"
#include "library/keyliststore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr int kEntries = 2000;
constexpr qsizetype kEntryBytes = 50 * 1024; // 2,000 × 50 KB: 100 MB
const QString kNeedle = u"受贿"_s;

struct Library
{
    QTemporaryDir dir;
    QStringList files;
    QStringList names;

    // The generated library in a temporary folder, or under programFolder.
    explicit Library(const QString &programFolder = {})
    {
        if (programFolder.isEmpty())
            write(dir.path());
        else
            write(programFolder);
    }

    void write(const QString &programFolder)
    {
        GeneratedLibrary generated = writeGeneratedLibrary(programFolder, kEntries, kEntryBytes);
        files = generated.files;
        names = generated.names;
    }
};

void makeLibrary(const QString &programFolder)
{
    const Library lib(programFolder);
}

Library &generated()
{
    static Library lib;
    return lib;
}

LibraryLookup::SearchRequest request(const QString &folder, const QString &needle = kNeedle)
{
    const QString section = LibraryFiles::sectionName(::Library::Laws);
    return {
        folder, ::Library::Laws,
        LibraryLookup::searchableNames(KeyList::readList(LibraryFiles::indexFile(folder, ::Library::Laws), section)),
        needle};
}

// Anonymous memory of this process (the heap; not the pages of mapped files).
double anonymousMegabytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return -1;
}

int searchChild(const QString &folder, const QString &needle, qint64 startedNs)
{
    QElapsedTimer clock;
    clock.start();
    LibraryLookup::TextCache cache;
    std::atomic_bool cancel{false};
    qint64 first = -1;
    int hits = 0;
    LibraryLookup::search(request(folder, needle), cache, cancel, [&](const LibraryLookup::Hit &) {
        if (first < 0)
            first = clock.nsecsElapsed();
        ++hits;
    });
    std::printf("first-ms %.3f complete-ms %.3f hits %d start-ms %.3f anon-mb %.1f\n", double(first) / 1e6,
                double(clock.nsecsElapsed()) / 1e6, hits, double(startedNs) / 1e6, anonymousMegabytes());
    return hits > 0 || needle != kNeedle ? 0 : 1;
}

double field(const QString &report, const QString &name)
{
    const QStringList parts = report.split(u' ', Qt::SkipEmptyParts);
    const qsizetype at = parts.indexOf(name);
    return at >= 0 && at + 1 < parts.size() ? parts[at + 1].toDouble() : -1;
}

void BM_SearchWholeProcess(benchmark::State &state)
{
    Library &lib = generated();
    double first = 0, complete = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {u"--search-child"_s, lib.dir.path(), kNeedle});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            state.SkipWithError("search process failed");
            return;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        const QString report = QString::fromUtf8(p.readAllStandardOutput());
        first += field(report, u"first-ms"_s) + field(report, u"start-ms"_s);
        complete += field(report, u"complete-ms"_s);
    }
    state.counters["first_result_ms"] = benchmark::Counter(first / double(state.iterations()));
    state.counters["search_ms"] = benchmark::Counter(complete / double(state.iterations()));
    state.SetBytesProcessed(state.iterations() * kEntries * kEntryBytes);
}
BENCHMARK(BM_SearchWholeProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GrepCountWholeProcess(benchmark::State &state)
{
    Library &lib = generated();
    const QString grep = QStandardPaths::findExecutable(u"grep"_s);
    if (grep.isEmpty()) {
        state.SkipWithError("grep not found");
        return;
    }
    // grep takes its pattern as bytes: the needle in GBK, as the files hold it,
    // from a pattern file (arguments would pass through the locale's encoding).
    const QString pattern = lib.dir.filePath(u"pattern.txt"_s);
    {
        QFile f(pattern);
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the pattern file");
            return;
        }
        f.write(Gbk::encode(kNeedle) + '\n');
    }
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"LC_ALL"_s, u"C"_s);
        p.setProcessEnvironment(env);
        p.start(grep, QStringList{u"-c"_s, u"-F"_s, u"-f"_s, pattern} + lib.files);
        if (!p.waitForFinished(600000)) {
            state.SkipWithError("grep did not finish");
            return;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        p.readAllStandardOutput();
    }
    state.SetBytesProcessed(state.iterations() * kEntries * kEntryBytes);
}
BENCHMARK(BM_GrepCountWholeProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A second search in the same window: the texts are in memory already.
void BM_SearchHeldTexts(benchmark::State &state)
{
    Library &lib = generated();
    LibraryLookup::TextCache cache;
    std::atomic_bool cancel{false};
    LibraryLookup::search(request(lib.dir.path()), cache, cancel, {});
    for (auto _ : state) {
        int hits = 0;
        LibraryLookup::search(request(lib.dir.path()), cache, cancel, [&hits](const LibraryLookup::Hit &) { ++hits; });
        benchmark::DoNotOptimize(hits);
    }
    state.SetBytesProcessed(state.iterations() * kEntries * kEntryBytes);
}
BENCHMARK(BM_SearchHeldTexts)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer started;
    started.start();
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--make-library") == 0) {
        makeLibrary(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--search-child") == 0)
        return searchChild(QString::fromLocal8Bit(argv[2]), QString::fromUtf8(argv[3]), started.nsecsElapsed());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
