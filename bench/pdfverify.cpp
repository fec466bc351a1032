// The check of a printed transcript's PDF of 50 pages, every page carrying
// its check code: reading the pages' text back from the file alone, and the
// whole check (read, look every code up in the register, compare the texts),
// as 校验笔录 and "qindral-cli verify FILE.pdf" run it. Counter: pages/s.
//   bench_pdfverify [--benchmark_filter=...]
#include "records/pdfverify.h"
#include "authoring/transcriptstore.h"
#include "common/benchengine.h"
#include "common/benchmain.h"
#include "core/database.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "printing/checkcode.h"
#include "printing/pagecodes.h"
#include "printing/pagepainter.h"
#include "printing/pdftext.h"
#include "printing/transcriptprint.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Prints one saved transcript to a PDF with check codes and times two ways of reading that file
// back. The fixture does all the untimed work in a fixed order: seed the folder, open the
// database, find the right length, save, stamp the codes, record them and write the file. Both
// benchmarks share it through fixture(), so whichever runs first builds it before its timed loop.
// Each then works on the finished file and stops with an error when a result is not the expected
// one.
constexpr int kPages = 50;

// The result depends on the number of answers alone, so two calls with the same number give equal
// transcripts. The fixture relies on this when it saves one copy and prints another.
Transcript transcriptOf(int answers)
{
    Transcript v;
    v.title = u"关于与张三核实情况的笔录"_s;
    v.category = u"谈话笔录"_s;
    v.count = u"1"_s;
    v.start = QDateTime(QDate(2026, 12, 14), QTime(9, 30));
    v.end = QDateTime(QDate(2026, 12, 14), QTime(18, 0));
    v.subject.name = u"张三"_s;
    for (int i = 1; i <= answers; ++i)
        v.paragraphs << u"问：第%1个问题，请你谈一下2018年春节前后收受礼金、购物卡的情况。"_s.arg(i)
                     << u"答：2018年2月10日晚上，某公司的李某到我家里，送给我一个信封，里面有人民币20000元。"_s;
    return v;
}

// Members are destroyed in reverse order: guard goes before the sink it points to, the session
// before the engine, and the folder last.
struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<BenchEngine> engine;
    std::unique_ptr<Session> session;
    RecordingMessageSink messages;
    std::unique_ptr<ScopedMessageSink> guard;
    QString pdf;
    QByteArray secret;
    int pages = 0;

    Fixture()
    {
        guard = std::make_unique<ScopedMessageSink>(&messages);
        ProgramFolder::seed(dir.path(), QStringLiteral(QINDRAL_DIST_DIR));
        engine = std::make_unique<BenchEngine>(dir.filePath(u"qindral.ini"_s));
        session = std::make_unique<Session>(dir.path(), dir.filePath(u"qindral.ini"_s));
        // No login window runs here, so the user is set by hand; the same number is used below to
        // save, to record the codes and to look them up.
        session->user.number = u"admin"_s;
        QString error;
        if (!startSessionDatabase(*session, &error))
            qFatal("%s", qPrintable(error));
        // As many answers as make 50 pages.
        int answers = 250;
        TranscriptPages composed;
        for (int round = 0; round < 8; ++round) {
            composed = composeTranscript(dir.path(), transcriptOf(answers));
            if (!composed.ok)
                qFatal("%s", qPrintable(composed.error));
            const int n = int(composed.result.model.pages.size());
            if (n == kPages)
                break;
            // Scales by the page ratio and goes one answer further: 250 answers on 40 pages give
            // 250 * 50 / 40 = 312, then 313. The extra step keeps the number moving when the
            // division rounds back to the old value.
            answers = std::max(1, answers * kPages / n + (n < kPages ? 1 : -1));
        }
        TranscriptStore::SaveRequest req;
        req.transcript = transcriptOf(answers);
        req.adminNo = u"110101"_s;
        req.loginUserNo = u"admin"_s;
        req.now = QDateTime(QDate(2026, 12, 14), QTime(18, 5));
        const auto saved = TranscriptStore::save(session->database(), req);
        if (!saved.ok)
            qFatal("%s", qPrintable(saved.error));
        // Composed again because answers may have changed after the last composition, when the
        // loop ended by its round limit. The printed pages then match the saved transcript.
        composed = composeTranscript(dir.path(), transcriptOf(answers));
        pages = int(composed.result.model.pages.size());
        // Stamping needs the id and number that the save returned, and it must come before
        // writePdf, which writes this same model.
        const PageCodes::CodedPages coded =
            PageCodes::stamp(composed.result.model, true, dir.path(), saved.id, saved.transcriptNo, 1);
        // The codes are recorded only when stamping reported no error, as the second operand is
        // not evaluated otherwise.
        if (!coded.error.isEmpty() ||
            !PageCodes::record(session->database(), coded, 1, pages, u"admin"_s, req.now, &error))
            qFatal("codes: %s %s", qPrintable(coded.error), qPrintable(error));
        pdf = dir.filePath(u"print.pdf"_s);
        if (!Printing::writePdf(composed.result.model, pdf, &error))
            qFatal("%s", qPrintable(error));
        secret = *CheckCode::installationSecret(dir.path());
    }
};

Fixture &fixture()
{
    // Built at the first call from a benchmark and not at program load, so none of this work runs
    // before main.
    static Fixture f;
    return f;
}

void BM_ReadPdfPages(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        QList<PdfText::PdfPage> pages;
        // Fewer or more pages than were composed end the run, so a partial read is not reported as
        // a fast one.
        if (!PdfText::readPages(f.pdf, &pages) || pages.size() != f.pages) {
            state.SkipWithError("the PDF could not be read");
            return;
        }
        benchmark::DoNotOptimize(pages.data());
    }
    state.counters["pages"] = f.pages;
    // The pages of all iterations together, divided by the measured time: 50 pages in 20
    // iterations over 2 s give 500 pages/s.
    state.counters["pages/s"] = benchmark::Counter(double(f.pages) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadPdfPages)->Unit(benchmark::kMillisecond);

void BM_VerifyPdf(benchmark::State &state)
{
    Fixture &f = fixture();
    // Made once outside the loop, so the time covers its use on each code but not its creation.
    const PdfVerify::LookUp lookUp = PdfVerify::registerLookUp(f.session->database(), f.secret, u"admin"_s);
    for (auto _ : state) {
        const PdfVerify::FileResult r = PdfVerify::checkFile(f.pdf, lookUp);
        if (!r.allCurrent()) {
            state.SkipWithError(qPrintable(PdfVerify::describe(r).left(200)));
            return;
        }
        benchmark::DoNotOptimize(r.pages.data());
    }
    state.counters["pages"] = f.pages;
    state.counters["pages/s"] = benchmark::Counter(double(f.pages) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VerifyPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QGuiApplication>(argc, argv);
}
