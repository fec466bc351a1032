// Export and import of a transcript with a 2 MB body in each exchange format,
// and its Word export, beside LibreOffice writing the same text as a .docx
// (soffice --headless --convert-to docx of a text file; skipped where
// LibreOffice is not installed).
#include "office/officeconvert.h"
#include "office/transcriptwordexport.h"
#include "records/recordexchange.h"
#include "records/recordjson.h"
#include "records/recordxml.h"
#include "records/transferfile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// About 2 MB of body text as UTF-8: alternating questions and answers.
Transcript bigTranscript()
{
    Transcript t;
    t.category = u"谈话笔录"_s;
    t.title = u"关于张三同志有关问题的谈话笔录"_s;
    t.count = u"1"_s;
    t.start = QDateTime(QDate(2024, 3, 5), QTime(9, 0));
    t.end = QDateTime(QDate(2024, 3, 5), QTime(11, 30));
    t.interviewer.name = u"王明"_s;
    t.subject.name = u"张三"_s;
    const QString question =
        u"问：请你详细说明二〇二三年三月至十二月期间，你在负责项目审批工作中与有关企业负责人的往来情况。"_s;
    const QString answer = u"答：我在任职期间负责审批工作，与某某公司负责人李四有过多次接触，主要是工作上的沟通，"
                           "其中有两次在饭店吃饭，费用由对方支付，具体时间记不清了，大约在五月和九月。"_s;
    qsizetype bytes = 0;
    for (int i = 0; bytes < 2 * 1024 * 1024; ++i) {
        const QString &p = i % 2 ? answer : question;
        t.paragraphs << p;
        bytes += p.toUtf8().size() + 2;
    }
    return t;
}

const Transcript &transcript()
{
    static const Transcript t = bigTranscript();
    return t;
}

QByteArray key()
{
    return TransferFile::keyBytes(u"tivbor"_s);
}

QString schema()
{
    return QStringLiteral(QINDRAL_DIST_DIR "/sys/record.xsd");
}

void exportFormat(benchmark::State &state, RecordExchange::Format format)
{
    for (auto _ : state) {
        QString error;
        const std::optional<QByteArray> bytes = RecordExchange::exportBytes(transcript(), format, key(), &error);
        if (!bytes)
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_ExportXml(benchmark::State &state)
{
    exportFormat(state, RecordExchange::Format::Xml);
}
BENCHMARK(BM_ExportXml)->Unit(benchmark::kMillisecond);

void BM_ExportJson(benchmark::State &state)
{
    exportFormat(state, RecordExchange::Format::Json);
}
BENCHMARK(BM_ExportJson)->Unit(benchmark::kMillisecond);

void BM_ExportTransferFile(benchmark::State &state)
{
    exportFormat(state, RecordExchange::Format::Transfer);
}
BENCHMARK(BM_ExportTransferFile)->Unit(benchmark::kMillisecond);

void BM_ReadXml(benchmark::State &state)
{
    const QByteArray bytes = RecordXml::write(transcript());
    for (auto _ : state) {
        QString error;
        const auto t = RecordXml::read(bytes, {schema()}, &error);
        if (!t)
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_ReadXml)->Unit(benchmark::kMillisecond);

void BM_ReadJson(benchmark::State &state)
{
    const QByteArray bytes = RecordJson::write(transcript());
    for (auto _ : state) {
        QString error;
        const auto t = RecordJson::read(bytes, &error);
        if (!t)
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_ReadJson)->Unit(benchmark::kMillisecond);

// The import's reading of a transfer file: decipher, validate, read.
void BM_ReadTransferFile(benchmark::State &state)
{
    QString error;
    const QByteArray file = RecordExchange::exportBytes(transcript(), RecordExchange::Format::Transfer, key(), &error)
                                .value_or(QByteArray());
    for (auto _ : state) {
        const auto t = RecordExchange::readTransferFile(file, key(), schema(), &error);
        if (!t)
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_ReadTransferFile)->Unit(benchmark::kMillisecond);

void BM_WordExport(benchmark::State &state)
{
    QTemporaryDir dir;
    TranscriptWordExport::Settings s;
    s.programFolder = QStringLiteral(QINDRAL_DIST_DIR);
    s.unit.name = u"某某市纪律检查委员会"_s;
    s.style.thnr_gs = u"带实线"_s;
    s.today = QDate(2024, 3, 5);
    const QString out = QDir(dir.path()).filePath(u"out.docx"_s);
    for (auto _ : state) {
        const QString error = TranscriptWordExport::exportTranscript(transcript(), s, out);
        if (!error.isEmpty())
            state.SkipWithError(qPrintable(error));
    }
}
BENCHMARK(BM_WordExport)->Unit(benchmark::kMillisecond);

// LibreOffice writing the same body as a .docx, including its start-up (a
// warm private profile, as a user's installation has one).
void BM_LibreOfficeTextToDocx(benchmark::State &state)
{
    const QString office = OfficeConvert::findProgram();
    if (office.isEmpty()) {
        state.SkipWithError("LibreOffice (soffice) is not installed");
        return;
    }
    QTemporaryDir dir;
    const QString text = QDir(dir.path()).filePath(u"body.txt"_s);
    QFile f(text);
    if (!f.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the text file");
        return;
    }
    f.write(transcript().bodyText().toUtf8());
    f.close();
    const QStringList args = {u"-env:UserInstallation="_s + QUrl::fromLocalFile(dir.filePath(u"profile"_s)).toString(),
                              u"--headless"_s,
                              u"--convert-to"_s,
                              u"docx"_s,
                              u"--outdir"_s,
                              dir.path(),
                              text};
    QProcess::execute(office, args); // warms the profile outside the timing
    for (auto _ : state) {
        if (QProcess::execute(office, args) != 0)
            state.SkipWithError("soffice failed");
    }
}
BENCHMARK(BM_LibreOfficeTextToDocx)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
