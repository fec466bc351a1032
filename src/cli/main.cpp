// qindral-cli: the print engine on the command line.
//   qindral-cli layout [--home DIR] [--kind KIND] BODY.txt
//   qindral-cli pdf [--home DIR] --record RECORD.xml OUT.pdf
//   qindral-cli export [--home DIR] --user U (--id N | --number AJBH) --format xml|json|bl|docx OUT
//   qindral-cli import [--home DIR] --user U FILE.BL...
//   qindral-cli db-copy --from sqlite:PATH|postgresql://... --to sqlite:PATH|postgresql://...
//   qindral-cli verify [--home DIR] [--user U] CODE...
//   qindral-cli verify [--home DIR] [--user U] FILE.pdf...
// With --user U the command acts as U once U's password, one line of standard
// input (asked without echo on a terminal), is checked as at the login window.
// The program folder is found as the program finds it (core/programfolder.h):
// --home, else QINDRAL_HOME, else the user's data folder of an installed copy,
// else the executable's folder.

#include "copycommands.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "core/utilities.h"
#include "exchangecommands.h"
#include "office/officefonts.h"
#include "output.h"
#include "pdfverifycommand.h"
#include "printing/bundledfonts.h"
#include "printing/pagepainter.h"
#include "printing/transcriptprint.h"
#include "recordreader.h"
#include "updatecommands.h"
#include "verifycommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

namespace {

using CliOutput::err;
using CliOutput::out;

int usage()
{
    err(QStringLiteral(
        "usage: qindral-cli layout [--home DIR] [--kind KIND] BODY.txt\n"
        "       qindral-cli pdf [--home DIR] --record RECORD.xml OUT.pdf\n"
        "       qindral-cli export [--home DIR] --user U (--id N | --number AJBH) --format xml|json|bl|docx OUT\n"
        "       qindral-cli import [--home DIR] --user U FILE.BL...\n"
        "       qindral-cli keygen PRIVATE.pem\n"
        "       qindral-cli sign-update --key PRIVATE.pem --version V FOLDER\n"
        "       qindral-cli db-copy --from sqlite:PATH|postgresql://... --to sqlite:PATH|postgresql://...\n"
        "       qindral-cli verify [--home DIR] [--user U] CODE...\n"
        "       qindral-cli verify [--home DIR] [--user U] FILE.pdf...\n"
        "With --user U the password of U is read as one line of standard input\n"
        "(on a terminal it is asked for without echo); it is never given as an argument.\n"
        "The program folder is DIR of --home, else $QINDRAL_HOME, else for an installed copy\n"
        "the user's data folder ($XDG_DATA_HOME/qindral), else the folder of qindral-cli."));
    return 2;
}

// Messages of the library go to standard error.
class StderrSink : public MessageSink
{
public:
    MsgResult show(const MessageRequest &r) override
    {
        err(r.text);
        return MsgResult::No;
    }
};

struct Args
{
    QString command, home, kind, record, user, id, number, format, key, version, from, to;
    QStringList files;
    QString problem;
};

Args parse(const QStringList &argv)
{
    Args a;
    if (argv.size() < 2) {
        a.problem = QStringLiteral("missing command");
        return a;
    }
    a.command = argv[1];
    for (int i = 2; i < argv.size(); ++i) {
        const QString &s = argv[i];
        auto value = [&](QString &target) {
            if (i + 1 >= argv.size()) {
                a.problem = s + QStringLiteral(" needs a value");
                return;
            }
            target = argv[++i];
        };
        if (s == u"--home")
            value(a.home);
        else if (s == u"--kind")
            value(a.kind);
        else if (s == u"--record")
            value(a.record);
        else if (s == u"--user")
            value(a.user);
        else if (s == u"--id")
            value(a.id);
        else if (s == u"--number")
            value(a.number);
        else if (s == u"--format")
            value(a.format);
        else if (s == u"--key")
            value(a.key);
        else if (s == u"--version")
            value(a.version);
        else if (s == u"--from")
            value(a.from);
        else if (s == u"--to")
            value(a.to);
        else if (s.startsWith(u"--"))
            a.problem = QStringLiteral("unknown option ") + s;
        else
            a.files << s;
    }
    return a;
}

bool readFile(const QString &path, QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("cannot read ") + path + QStringLiteral(": ") + f.errorString());
        return false;
    }
    bytes = f.readAll();
    return true;
}

bool checkHome(const QString &home)
{
    if (!QFileInfo(home).isDir()) {
        err(programFolderMissingMessage(home));
        return false;
    }
    if (!QFileInfo::exists(QDir(home).filePath(QStringLiteral("sys/dysz.ini")))) {
        err(styleFileMissingMessage());
        return false;
    }
    return true;
}

void printWarnings(const QStringList &warnings)
{
    for (const QString &w : warnings)
        err(QStringLiteral("warning: ") + w);
}

int layout(const Args &a)
{
    if (a.files.size() != 1)
        return usage();
    if (!checkHome(a.home))
        return 1;
    QByteArray bytes;
    if (!readFile(a.files[0], bytes))
        return 1;
    Transcript transcript;
    transcript.category = a.kind;
    transcript.setBodyText(decodeGbkOrUtf8(bytes));
    const TranscriptPages pages = composeTranscript(a.home, transcript);
    if (!pages.ok) {
        err(pages.error);
        return 1;
    }
    printWarnings(pages.result.warnings);
    const auto &r = pages.result.lines;
    const QChar filler = pages.values.filler;
    for (const auto &l : r.content)
        out(l.withFillers(filler));
    out(QStringLiteral("--foot--"));
    for (const auto &l : r.foot)
        out(l.withFillers(filler));
    out(QStringLiteral("contentLines=%1").arg(r.contentLines));
    out(QStringLiteral("lineWidth=%1").arg(r.lineWidth));
    out(QStringLiteral("H=%1").arg(r.metrics.H));
    out(QStringLiteral("A=%1").arg(r.metrics.A));
    return 0;
}

int pdf(const Args &a)
{
    if (a.files.size() != 1 || a.record.isEmpty())
        return usage();
    if (!checkHome(a.home))
        return 1;
    QByteArray bytes;
    if (!readFile(a.record, bytes))
        return 1;
    Transcript transcript;
    QString problem;
    if (!readRecordXml(bytes, transcript, &problem)) {
        err(a.record + QStringLiteral(": ") + problem);
        return 1;
    }
    const TranscriptPages pages = composeTranscript(a.home, transcript);
    if (!pages.ok) {
        err(pages.error);
        return 1;
    }
    printWarnings(pages.result.warnings);
    QList<Printing::UnprintableChar> unprintable;
    Printing::PdfWriteOptions options;
    options.unprintable = &unprintable;
    if (!Printing::writePdf(pages.result.model, a.files[0], &problem, options)) {
        err(problem);
        return 1;
    }
    if (!unprintable.isEmpty())
        err(QStringLiteral("warning: ") + Printing::unprintableMessage(unprintable));
    out(QStringLiteral("pages=%1").arg(pages.result.model.pages.size()));
    out(QStringLiteral("fonts=") + Printing::fontMappingNote(pages.result.model));
    return 0;
}

} // namespace

// The print commands touch nothing that needs closing at exit once their
// output file is committed: the process ends without tearing down the
// application's fonts and objects, which costs time and changes nothing.
[[noreturn]] void quickExit(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

int main(int argc, char **argv)
{
    // A page model of a long record grows in large blocks: they come from the
    // heap and stay there when freed, instead of being mapped and unmapped
    // (page faults and TLB flushes) on every growth.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Printing::loadBundledFonts(QCoreApplication::applicationDirPath());
    // The LibreOffice that converts templates draws the official names with the shipped faces.
    OfficeFonts::registerFonts(Printing::bundledFontsDir(QCoreApplication::applicationDirPath()), {}, nullptr);
    StderrSink sink;
    ScopedMessageSink guard(&sink);
    Args a = parse(app.arguments());
    if (!a.problem.isEmpty()) {
        err(a.problem);
        return usage();
    }
    a.home = ProgramFolder::resolveNamed(a.home, QCoreApplication::applicationDirPath());
    if (a.command == u"layout")
        quickExit(layout(a));
    if (a.command == u"pdf")
        quickExit(pdf(a));
    if (a.command == u"export" || a.command == u"import") {
        const ExchangeArgs e{a.home, a.user, a.id, a.number, a.format, a.files};
        return a.command == u"export" ? exportTranscript(e) : importTranscripts(e);
    }
    if (a.command == u"verify") {
        // The pages of PDF files, or the codes typed from paper.
        if (std::any_of(a.files.cbegin(), a.files.cend(), PdfVerifyCommand::isPdfArgument)) {
            const ExchangeArgs e{a.home, a.user, a.id, a.number, a.format, a.files};
            if (!std::all_of(e.files.cbegin(), e.files.cend(), PdfVerifyCommand::isPdfArgument))
                return usage();
            return PdfVerifyCommand::run(e);
        }
        return verifyCodes(VerifyArgs{a.home, a.user, a.files});
    }
    if (a.command == u"keygen")
        return generateUpdateKey(a.files);
    if (a.command == u"sign-update")
        return signUpdate(a.key, a.version, a.files);
    if (a.command == u"db-copy")
        return a.files.isEmpty() ? copyDatabase(a.from, a.to) : usage();
    err(QStringLiteral("unknown command ") + a.command);
    return usage();
}
