// Ini reads from a large dictionary file and the password cipher on 1 MB.
#include "core/cipher.h"
#include "core/inifile.h"
#include "core/utilities.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString makeDictionary(const QTemporaryDir &dir)
{
    IniDocument doc;
    for (int i = 1; i <= 2000; ++i)
        doc.setValue(QStringLiteral("谈话人"), QString::number(i), QStringLiteral("谈话人员") + QString::number(i));
    const QString path = dir.filePath(QStringLiteral("zdxx.ini"));
    doc.save(path);
    return path;
}

void BM_ReadIniKeyFrom2000KeyFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = makeDictionary(dir);
    for (auto _ : state)
        benchmark::DoNotOptimize(readIni(path, QStringLiteral("谈话人"), QStringLiteral("1999")));
}
BENCHMARK(BM_ReadIniKeyFrom2000KeyFile)->Unit(benchmark::kMicrosecond);

QString megabyteText()
{
    QString text;
    const QString line =
        QStringLiteral("问：请你谈一谈你的工作经历。\r\n答：我于2001年参加工作，先后在某某局工作。\r\n");
    while (text.size() < 512 * 1024) // two GBK bytes per character: about 1 MB
        text += line;
    return text;
}

void BM_EncryptText1MB(benchmark::State &state)
{
    const QString text = megabyteText();
    for (auto _ : state)
        benchmark::DoNotOptimize(encryptText(text, QStringLiteral("pewtermarsh")));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_EncryptText1MB)->Unit(benchmark::kMillisecond);

void BM_DecryptText1MB(benchmark::State &state)
{
    const QString hex = encryptText(megabyteText(), QStringLiteral("pewtermarsh"));
    for (auto _ : state)
        benchmark::DoNotOptimize(decryptText(hex, QStringLiteral("pewtermarsh")));
    state.SetBytesProcessed(state.iterations() * hex.size() / 2);
}
BENCHMARK(BM_DecryptText1MB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
