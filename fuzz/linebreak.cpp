// Breaking arbitrary body text into printed lines. Input parts, separated by
// NUL bytes: the body, then the style values print_line_zs, print_zwhyys,
// thnr_sj, thnr_qm_wz, print_bdfh, print_bdfh_, print_yfh, print_zfh1, a part
// whose first three bytes choose the page width, the font size and the lines of
// the first page, and a signature line.
#include "fuzzinput.h"

#include "printing/linebreak.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = FuzzInput::bytes(data, size).split('\0');
    auto part = [&](qsizetype i) { return QString::fromUtf8(parts.value(i)); };

    LineBreak::Settings settings;
    settings.lineChars = part(1);
    settings.variant = part(2);
    settings.indent = part(3);
    settings.signaturePosition = part(4);
    settings.noStart = part(5);
    settings.noEnd = part(6);
    settings.closing = part(7);
    settings.opening = part(8);
    const QByteArray numbers = parts.value(9);
    if (numbers.size() >= 3) {
        settings.pageWidth = static_cast<uint8_t>(numbers[0]) * 8;
        settings.metrics = LineBreak::metricsForPoints(static_cast<uint8_t>(numbers[1]) / 2.0);
        settings.firstPageLines = static_cast<uint8_t>(numbers[2]) % 40;
    }
    settings.signatureLines = {QStringLiteral("被谈话人签名："), part(10)};

    const QStringList paragraphs = LineBreak::splitParagraphs(part(0));
    QStringList cleaned;
    for (const QString &p : paragraphs)
        cleaned << LineBreak::cleanParagraph(p);
    const LineBreak::Result result = LineBreak::layoutContent(cleaned, settings);

    for (const LineBreak::Line &line : result.content)
        (void)line.withFillers(settings.filler);
    (void)LineBreak::blankLinesBeforeSignatures(result.contentLines, settings.firstPageLines,
                                                settings.signatureLines.size());
    return 0;
}
