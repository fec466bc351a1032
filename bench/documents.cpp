// Filling a document template with a person (the .docx filler alone),
// writing/reading the stored form of the filled document, and the time from
// opening a document to its first page on the screen (goal: 300 ms once the
// engine was started in the background).
#include "common/benchmain.h"
#include "documents/documentfill.h"
#include "documents/ui/documentview.h"
#include "documents/ui/lokcanvas.h"
#include "documents/ui/lokdocumentview.h"
#include "documents/ui/lokruntime.h"
#include "office/embeddeddocument.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

QString shippedTemplate()
{
    return QDir(QStringLiteral(QINDRAL_DIST_DIR)).filePath(u"呈报模板/审查调查报告.docx"_s);
}

PersonRecord person()
{
    PersonRecord p;
    p.xm = u"张三"_s;
    p.xb = u"男"_s;
    p.csrq = QDate(1970, 3, 5);
    p.mz = u"汉族"_s;
    p.sfzm = u"320102197003051234"_s;
    p.gzdw = u"某某局"_s;
    p.zw = u"处长"_s;
    p.jtzz = u"南京市玄武区"_s;
    return p;
}

DocumentFill::Context context()
{
    DocumentFill::Context c;
    c.unit.name = u"某某市纪律检查委员会"_s;
    c.unit.shortName = u"市纪委"_s;
    c.today = QDate(2024, 3, 18);
    return c;
}

void BM_FillTemplate(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(u"out.docx"_s);
    const PersonRecord p = person();
    for (auto _ : state) {
        const QString error =
            DocumentFill::fillTemplate(shippedTemplate(), DocumentFill::replacements(&p, context()), out);
        if (!error.isEmpty())
            state.SkipWithError(qPrintable(error));
    }
}
BENCHMARK(BM_FillTemplate)->Unit(benchmark::kMillisecond);

void BM_StoredFormRoundTrip(benchmark::State &state)
{
    QFile f(shippedTemplate());
    if (!f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("template missing");
        return;
    }
    const QByteArray docx = f.readAll();
    for (auto _ : state) {
        const QByteArray blob = EmbeddedDocument::encode({EmbeddedDocument::Kind::Docx, docx});
        EmbeddedDocument::Content back;
        benchmark::DoNotOptimize(EmbeddedDocument::decode(blob, &back));
    }
}
BENCHMARK(BM_StoredFormRoundTrip)->Unit(benchmark::kMicrosecond);

// From the click to the first page on the screen: a document view made,
// the filled document loaded and its first page painted, with the engine
// started in the background beforehand as after a login.
void BM_DocumentWindowFirstPage(benchmark::State &state)
{
    if (!LokRuntime::unavailableReason().isEmpty()) {
        state.SkipWithError("LibreOffice is not installed here");
        return;
    }
    QTemporaryDir dir;
    const QString filled = dir.filePath(u"filled.docx"_s);
    const PersonRecord p = person();
    if (const QString error =
            DocumentFill::fillTemplate(shippedTemplate(), DocumentFill::replacements(&p, context()), filled);
        !error.isEmpty()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    LokRuntime::startWhenIdle(0);
    QElapsedTimer waited;
    waited.start();
    while (!LokRuntime::isRunning() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    for (auto _ : state) {
        QString why;
        std::unique_ptr<DocumentView> view = createEmbeddedDocumentView(nullptr, &why);
        if (!view || !view->load(filled, &why)) {
            state.SkipWithError(qPrintable(why));
            return;
        }
        view->resize(1000, 680);
        view->show();
        // Painted: the page's text shows dark pixels.
        bool painted = false;
        while (!painted) {
            QCoreApplication::processEvents();
            const QImage shot = static_cast<LokDocumentView *>(view.get())->canvas()->viewport()->grab().toImage();
            for (int y = 0; y < shot.height() && !painted; y += 3)
                for (int x = 0; x < shot.width() && !painted; x += 3)
                    painted = qGray(shot.pixel(x, y)) < 80;
        }
    }
}
BENCHMARK(BM_DocumentWindowFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
