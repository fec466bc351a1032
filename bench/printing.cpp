// Breaking a 2 MB transcript body (about 800 pages) and composing plus writing
// its PDF. Counters: bytes_per_second of the body (GBK bytes) and pages/s.
//   bench_printing [--benchmark_filter=...]
// QINDRAL_BENCH_BODY=FILE writes the generated body (UTF-8) for a side-by-side
// run of another program on the same text (bench/libreoffice_compare.sh).

#include "core/gbkcodec.h"
#include "printing/linebreak.h"
#include "printing/pagepainter.h"
#include "printing/transcriptprint.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString &body2mb()
{
    static const QString body = [] {
        const QStringList qa = {
            QStringLiteral("问：我们是某某市纪委监委的工作人员，今天依法对你进行谈话，你要如实回答问题，不得隐瞒、歪曲"
                           "事实，听清楚了吗？"),
            QStringLiteral("答：听清楚了。"),
            QStringLiteral("问：请你谈一下你的个人基本情况。"),
            QStringLiteral("答：我叫张三，1975年3月出生，汉族，大学学历，1996年7月参加工作，2001年6月加入中国共产党，现"
                           "任某某局局长（正处级），分管财务、人事和基建工作。"),
            QStringLiteral("问：你对《中国共产党纪律处分条例》了解吗？"),
            QStringLiteral("答：了解一些。“廉洁自律”方面的规定我学习过，2019年单位组织过专题学习，我还写过心得体会。"),
            QStringLiteral("问：2018年春节前后，你是否收受过他人的礼金、购物卡？请如实说明时间、地点、金额和经过。"),
            QStringLiteral("答：2018年2月10日晚上，某公司的李某到我家里，送给我一个信封，里面有人民币20000元和两张购物"
                           "卡（每张面值5000元），说是过年的一点心意。我当时推辞了一下，后来还是收下了。"),
        };
        QString text;
        int bytes = 0;
        for (int i = 0; bytes < 2 * 1024 * 1024; ++i) {
            const QString &p = qa[i % qa.size()];
            text += p;
            text += QStringLiteral("\r\n");
            bytes += Gbk::cellCount(p) + 2;
        }
        return text;
    }();
    return body;
}

QString programFolder()
{
    return QStringLiteral(QINDRAL_DIST_DIR);
}

Transcript values()
{
    Transcript v;
    v.category = QStringLiteral("谈话笔录");
    v.count = QStringLiteral("1");
    v.start = QDateTime(QDate(2026, 12, 14), QTime(9, 30));
    v.end = QDateTime(QDate(2026, 12, 14), QTime(18, 0));
    v.place = QStringLiteral("某某市纪委谈话室");
    v.interviewer.name = QStringLiteral("李四");
    v.recorder.name = QStringLiteral("赵六");
    v.subject.name = QStringLiteral("张三");
    v.setBodyText(body2mb());
    return v;
}

void BM_BreakBody(benchmark::State &state)
{
    const TranscriptPages composed = composeTranscript(programFolder(), values());
    if (!composed.ok) {
        state.SkipWithError("style files missing");
        return;
    }
    const QStringList paragraphs = LineBreak::splitParagraphs(body2mb());
    LineBreak::Settings settings =
        LineBreak::settingsFromStyle(printStyleValues(composed.style), composed.result.firstPageLines);
    settings.signatureLines = readSignatureLines(programFolder(), composed.style.suffix);
    const qint64 bytes = Gbk::encode(body2mb()).size();
    int lines = 0;
    for (auto _ : state) {
        const LineBreak::Result r = LineBreak::layoutContent(paragraphs, settings);
        lines = int(r.content.size());
        benchmark::DoNotOptimize(r.content.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    const double pages = (lines - composed.result.firstPageLines) / 22.0 + 1;
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(pages * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BreakBody)->Unit(benchmark::kMillisecond);

void BM_Compose(benchmark::State &state)
{
    const Transcript v = values();
    int pages = 0;
    for (auto _ : state) {
        const TranscriptPages p = composeTranscript(programFolder(), v);
        pages = int(p.result.model.pages.size());
        benchmark::DoNotOptimize(p.result.model.pages.data());
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Compose)->Unit(benchmark::kMillisecond);

void BM_ComposeAndWritePdf(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("bench.pdf"));
    const Transcript v = values();
    int pages = 0;
    for (auto _ : state) {
        const TranscriptPages p = composeTranscript(programFolder(), v);
        if (!p.ok || !Printing::writePdf(p.result.model, out)) {
            state.SkipWithError("composition or PDF failed");
            return;
        }
        pages = int(p.result.model.pages.size());
    }
    state.counters["pages"] = pages;
    state.counters["pages/s"] = benchmark::Counter(double(pages) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["pdf_bytes"] = double(QFile(out).size());
}
BENCHMARK(BM_ComposeAndWritePdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dump = qEnvironmentVariable("QINDRAL_BENCH_BODY");
    if (!dump.isEmpty()) {
        QFile f(dump);
        if (f.open(QIODevice::WriteOnly))
            f.write(body2mb().toUtf8());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
