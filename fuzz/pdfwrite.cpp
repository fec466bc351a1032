// The program's own PDF writer (fonts subset and pages compressed on a pool of
// threads) over transcripts of arbitrary bodies: every file written opens,
// has the pages composed, and reads back page by page as the text the check
// code of that page covers. The input picks the body's characters from the
// kinds a transcript holds (Chinese, Latin, digits, punctuation, full-width
// blanks, characters outside the BMP, line breaks).
#include "fuzzinput.h"

#include "printing/bundledfonts.h"
#include "printing/checkcode.h"
#include "printing/pagepainter.h"
#include "printing/pagetext.h"
#include "printing/pdftext.h"
#include "printing/transcriptprint.h"

#include <QFile>
#include <QGuiApplication>

namespace {

const QString &folder()
{
    static const QString path = [] {
        const QString home = FuzzInput::scratchFolder() + QStringLiteral("/pdfwrite");
        for (const char *name : {"dysz.ini", "dysz_gdnr.ini", "dysz_thnrqm.ini", "dwsz.ini"}) {
            QFile f(QStringLiteral(QINDRAL_DIST_SYS "/") + QLatin1String(name));
            if (!f.open(QIODevice::ReadOnly))
                std::abort();
            FuzzInput::scratchFile(QStringLiteral("pdfwrite/sys/") + QLatin1String(name), f.readAll());
        }
        return home;
    }();
    return path;
}

QString bodyOf(const uint8_t *data, size_t size)
{
    static const QList<uint> chars = [] {
        QList<uint> out =
            QStringLiteral("问答我你他的是了在有和不这人中国单位情况说明时间地点钱款收到交给同事领导谈话笔录"
                           "。，、；：？！“”‘’（）《》—…·　 -./@%()ABCXYZabcxyz0123456789")
                .toUcs4();
        out << 0x20BB7 << 0x2A6A5 << '\n' << '\n';
        return out;
    }();
    QString body;
    for (size_t i = 0; i < size; ++i) {
        const char32_t c = chars[qsizetype(data[i] % chars.size())];
        body += QString::fromUcs4(&c, 1);
    }
    return body;
}

} // namespace

// Kept for the whole process on purpose: the font configuration's own
// tables and the mapped files of the bundled bold faces.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:addBoldFont\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Kept to the end of the process: taken down at exit it would outlive
    // the thread storage its fonts need.
    static QGuiApplication *app = new QGuiApplication(*argc, *argv);
    Q_UNUSED(app);
    Printing::loadBundledFonts(QGuiApplication::applicationDirPath());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    Transcript transcript;
    transcript.category = QStringLiteral("谈话笔录");
    transcript.count = QStringLiteral("1");
    transcript.setBodyText(bodyOf(data, size));
    const TranscriptPages composed = composeTranscript(folder(), transcript);
    FuzzInput::expect(composed.ok);
    const Printing::PageModel &model = composed.result.model;

    const QString file = folder() + QStringLiteral("/out.pdf");
    QString error;
    FuzzInput::expect(Printing::writePdf(model, file, &error));
    QList<PdfText::PdfPage> pages;
    FuzzInput::expect(PdfText::readPages(file, &pages, &error));
    FuzzInput::expect(pages.size() == std::max<qsizetype>(1, model.pages.size()));
    for (qsizetype i = 0; i < model.pages.size(); ++i)
        FuzzInput::expect(CheckCode::coveredText(pages[i].text) ==
                          CheckCode::coveredText(PageText::pageText(model.pages[i])));
    return 0;
}
