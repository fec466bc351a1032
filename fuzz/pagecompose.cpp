// Composing the pages of a transcript from the style files of the program
// folder and an arbitrary body. Input parts, separated by NUL bytes: the body,
// sys/dysz.ini, sys/dysz_gdnr.ini, sys/dysz_thnrqm.ini, sys/dwsz.ini.
#include "fuzzinput.h"

#include "printing/transcriptprint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = FuzzInput::bytes(data, size).split('\0');
    const QString folder = FuzzInput::scratchFolder() + QStringLiteral("/pagecompose");
    FuzzInput::scratchFile(QStringLiteral("pagecompose/sys/dysz.ini"), parts.value(1));
    FuzzInput::scratchFile(QStringLiteral("pagecompose/sys/dysz_gdnr.ini"), parts.value(2));
    FuzzInput::scratchFile(QStringLiteral("pagecompose/sys/dysz_thnrqm.ini"), parts.value(3));
    FuzzInput::scratchFile(QStringLiteral("pagecompose/sys/dwsz.ini"), parts.value(4));

    Transcript transcript;
    transcript.category = QStringLiteral("谈话笔录");
    transcript.count = QStringLiteral("1");
    transcript.setBodyText(QString::fromUtf8(parts.value(0)));
    (void)composeTranscript(folder, transcript);
    (void)composeBlankForm(folder, transcript.category, 1);
    return 0;
}
