#include "printing/transcriptprint.h"

#include "printing/linebreak.h"

TranscriptPages composeTranscript(const QString &programFolder, const TranscriptValues &values,
                                  const QString &unitName)
{
    TranscriptPages out;
    const QString kind = values.kind.trimmed().isEmpty() ? QStringLiteral("谈话笔录") : values.kind.trimmed();
    if (!loadPrintStyle(programFolder, kind, out.style, false)) {
        out.error = styleFileMissingMessage();
        return out;
    }
    if (!unitName.trimmed().isEmpty())
        out.style.dwmc = unitName;
    pagecompose::Input in;
    in.variables = reportVariables(values);
    in.talkCount = values.thcs;
    in.paragraphs = linebreak::splitParagraphs(values.body);
    in.particulars = readParticulars(programFolder, out.style.suffix);
    in.signatureLines = readSignatureLines(programFolder, out.style.suffix);
    in.programFolder = programFolder;
    out.result = pagecompose::compose(in, out.style);
    out.ok = out.result.ok;
    out.error = out.result.error;
    return out;
}
