// Whole processes of the command-line tool, side by side in one run: the
// floor (qindral-cli started with no command: the application, the shipped
// fonts, the usage text) and a one-page record written as PDF. Runs of the
// two alternate; counters give the wall and CPU time (user + system) of each
// as min and median milliseconds, and the ratio of the medians.
//   bench_cliprocess [--benchmark_filter=...]

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <benchmark/benchmark.h>

extern char **environ;

namespace {

struct Times
{
    double wallMs = 0;
    double cpuMs = 0;
    bool ok = false;
};

// Runs the program to its end with its output thrown away.
Times run(const QStringList &args)
{
    QList<QByteArray> bytes;
    for (const QString &a : args)
        bytes << QFile::encodeName(a);
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Times t;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return t;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return t;
    t.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    t.cpuMs =
        (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    t.ok = WIFEXITED(status);
    t.ok = t.ok && (args.size() == 1 || WEXITSTATUS(status) == 0);
    return t;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

double minimum(const QList<double> &v)
{
    return v.isEmpty() ? 0 : *std::min_element(v.begin(), v.end());
}

bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir dir(from);
    for (const QString &name : dir.entryList(QDir::Files))
        if (!QFile::copy(dir.filePath(name), to + u'/' + name))
            return false;
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!copyFolder(dir.filePath(name), to + u'/' + name))
            return false;
    return true;
}

// The floor and a record of the given body written as PDF, alternating.
void pdfAgainstFloor(benchmark::State &state, const QString &body)
{
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/../qindral-cli");
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString record = dir.filePath(QStringLiteral("record.xml"));
    QFile xml(record);
    if (!QFile::exists(cli) || !copyFolder(QStringLiteral(QINDRAL_DIST_DIR), home) || !xml.open(QIODevice::WriteOnly)) {
        state.SkipWithError("qindral-cli or the program folder is missing");
        return;
    }
    xml.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Record><THLB>谈话笔录</THLB><THCS>1</THCS>"
                             "<THDX_XM>张三</THDX_XM><JLR_XM>王五</JLR_XM><THNR>%1</THNR></Record>")
                  .arg(body.toHtmlEscaped())
                  .toUtf8());
    xml.close();
    const QStringList floor = {cli};
    const QStringList pdf = {cli,
                             QStringLiteral("pdf"),
                             QStringLiteral("--home"),
                             home,
                             QStringLiteral("--record"),
                             record,
                             dir.filePath(QStringLiteral("one.pdf"))};
    run(floor); // warm-up: libraries and fonts in the page cache
    run(pdf);
    QList<double> floorWall, floorCpu, pdfWall, pdfCpu;
    for (auto _ : state) {
        const Times a = run(floor);
        const Times b = run(pdf);
        if (!a.ok || !b.ok) {
            state.SkipWithError("qindral-cli failed");
            return;
        }
        floorWall << a.wallMs;
        floorCpu << a.cpuMs;
        pdfWall << b.wallMs;
        pdfCpu << b.cpuMs;
    }
    state.counters["floor_wall_min_ms"] = minimum(floorWall);
    state.counters["floor_wall_med_ms"] = median(floorWall);
    state.counters["floor_cpu_med_ms"] = median(floorCpu);
    state.counters["pdf_wall_min_ms"] = minimum(pdfWall);
    state.counters["pdf_wall_med_ms"] = median(pdfWall);
    state.counters["pdf_cpu_med_ms"] = median(pdfCpu);
    state.counters["wall_ratio"] = median(pdfWall) / std::max(1e-9, median(floorWall));
    state.counters["cpu_ratio"] = median(pdfCpu) / std::max(1e-9, median(floorCpu));
}

void BM_OnePagePdfAgainstProcessFloor(benchmark::State &state)
{
    pdfAgainstFloor(state,
                    QStringLiteral("问：请你谈一下你的个人基本情况。\n答：我叫张三，1975年3月出生，汉族，大学学历，"
                                   "1996年7月参加工作，现任某某局局长（正处级）。"));
}
BENCHMARK(BM_OnePagePdfAgainstProcessFloor)->Unit(benchmark::kMillisecond)->Iterations(15);

// A typical record: eight pages with product codes, addresses and names
// that the shipped 仿宋 lacks (taken from the next typefaces).
void BM_EightPagePdfAgainstProcessFloor(benchmark::State &state)
{
    QString body;
    for (int i = 1; i <= 40; ++i)
        body += QStringLiteral("问：第%1个问题，请说明你购买的设备型号和联系方式。\n"
                               "答：型号为TL-WN725N、TL-WN821N，邮箱ZHANGSAN@EXAMPLE.COM，我叫张堃，同事李喆也在场，"
                               "2019年3月12日在某某市某某区某某路18号买的，花了999元。\n")
                    .arg(i);
    pdfAgainstFloor(state, body);
}
BENCHMARK(BM_EightPagePdfAgainstProcessFloor)->Unit(benchmark::kMillisecond)->Iterations(15);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
