// Filling a document template with a person (the .docx filler alone) and
// writing/reading the stored form of the filled document.
#include "documents/documentfill.h"
#include "office/embeddeddocument.h"

#include <QDir>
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

} // namespace

BENCHMARK_MAIN();
