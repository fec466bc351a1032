#include "printing/transcriptprint.h"

#include "printing/linebreak.h"

namespace {

// The style of the kind as its files hold it (the unit name included), the
// particulars and signature lines of its files; the caller fills in what is
// printed.
bool prepare(const QString &programFolder, const QString &kindName, TranscriptPages &out, PageCompose::Input &in)
{
    const QString kind = kindName.trimmed().isEmpty() ? QStringLiteral("谈话笔录") : kindName.trimmed();
    if (!loadPrintStyle(programFolder, kind, out.style, false)) {
        out.error = styleFileMissingMessage();
        return false;
    }
    in.particulars = readParticulars(programFolder, out.style.suffix);
    in.signatureLines = readSignatureLines(programFolder, out.style.suffix);
    in.programFolder = programFolder;
    return true;
}

TranscriptPages finish(TranscriptPages out, const PageCompose::Input &in)
{
    out.values = printStyleValues(out.style);
    out.result = PageCompose::compose(in, out.values);
    out.ok = out.result.ok;
    out.error = out.result.error;
    return out;
}

} // namespace

TranscriptPages composeTranscript(const QString &programFolder, const Transcript &transcript)
{
    TranscriptPages out;
    PageCompose::Input in;
    if (!prepare(programFolder, transcript.category, out, in))
        return out;
    in.variables = reportVariables(transcript);
    in.talkCount = transcript.count;
    in.paragraphs = LineBreak::splitParagraphs(transcript.bodyText());
    out = finish(std::move(out), in);
    out.result.model.author = transcript.recorder.name.trimmed();
    return out;
}

TranscriptPages composeBlankForm(const QString &programFolder, const QString &kind, int pages)
{
    TranscriptPages out;
    PageCompose::Input in;
    if (!prepare(programFolder, kind, out, in))
        return out;
    in.blankForm = true;
    in.blankPages = std::max(1, pages);
    return finish(std::move(out), in);
}
