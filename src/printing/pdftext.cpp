#include "printing/pdftext.h"

#include "printing/pagetext.h"

#include "printing/reader/pdfreader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

using namespace Qt::StringLiterals;

namespace PdfText {

namespace {

bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

// Where the reader library lies, always beside the program that loads it:
// in its folder (the programs of a build), in the program's library folder
// (an installed copy: bin/../lib/qindral), or one folder up (the test,
// benchmark and fuzzing programs in their folders of the build).
QStringList readerCandidates()
{
    // A program without an application object (a fuzzing harness) has its
    // folder from the system.
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (exeDir.isEmpty())
        return {};
    const QString name = QStringLiteral("libqindral_pdfreader.so");
    return {exeDir + u'/' + name, exeDir + QStringLiteral("/../lib/qindral/") + name,
            exeDir + QStringLiteral("/../") + name};
}

// The reader, loaded on first use and kept; null with the reason when it
// cannot be loaded.
QindralPdfGlyphs reader(QString *why)
{
    struct Loaded
    {
        QindralPdfGlyphs read = nullptr;
        QString why;
    };
    static const Loaded loaded = [] {
        Loaded l;
        QStringList tried;
        for (const QString &file : readerCandidates()) {
            if (!QFileInfo::exists(file))
                continue;
            QLibrary library(file);
            if (auto read = reinterpret_cast<QindralPdfGlyphs>(library.resolve("qindralPdfGlyphs"))) {
                l.read = read; // the library stays loaded: it is never unloaded
                return l;
            }
            tried << library.errorString();
        }
        l.why = tried.isEmpty() ? u"程序的PDF读取组件（libqindral_pdfreader.so）不存在"_s
                                : u"程序的PDF读取组件无法加载：%1"_s.arg(tried.join(u"；"_s));
        return l;
    }();
    if (why)
        *why = loaded.why;
    return loaded.read;
}

// The colour profile of a PDF's output intent (that of every PDF/A file) plays
// no part in its text, but the reader builds colour transforms from it for
// every page it reads, which takes most of the time of reading a page. The
// key is renamed (to one of the same length, so that every offset of the file
// stays right) where the file holds it plainly; a file that keeps it in a
// compressed object stream is read as it is, only more slowly.
QByteArray withoutOutputIntents(const QByteArray &bytes)
{
    static const QByteArray key = "/OutputIntents", hidden = "/OutputIntentZ";
    if (!bytes.contains(key))
        return bytes;
    QByteArray out = bytes;
    for (qsizetype at = out.indexOf(key); at >= 0; at = out.indexOf(key, at + key.size())) {
        const qsizetype end = at + key.size();
        // The whole name, not the start of a longer one.
        if (end < out.size() && !QByteArrayView(" \t\r\n/[<(").contains(out[end]))
            continue;
        out.replace(at, key.size(), hidden);
    }
    return out;
}

bool readDocument(const QByteArray &bytes, QList<PdfPage> *pages, QString *error)
{
    QString why;
    const QindralPdfGlyphs read = reader(&why);
    if (!read)
        return fail(error, u"无法读取PDF文件：%1。"_s.arg(why));
    QList<QList<PageText::Glyph>> glyphs;
    int failedPage = 0;
    switch (PdfReader::Failure(read(bytes, &glyphs, &failedPage))) {
    case PdfReader::Failure::None:
        break;
    case PdfReader::Failure::Locked:
        return fail(error, u"PDF文件已加密（需要密码才能打开），无法读取其中的文字。"_s);
    case PdfReader::Failure::NoPages:
        return fail(error, u"PDF文件中没有可以读取的页面，文件可能已经损坏。"_s);
    case PdfReader::Failure::PageFailed:
        return fail(error, u"PDF文件的第%1页无法读取，文件可能已经损坏。"_s.arg(failedPage));
    case PdfReader::Failure::NotPdf:
    default:
        return fail(error, u"文件不是可以读取的PDF文件，或者已经损坏。"_s);
    }
    QList<PdfPage> out;
    out.reserve(glyphs.size());
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        PdfPage p;
        p.number = int(i + 1);
        p.text = PageText::withoutCheckCode(PageText::textOfGlyphs(std::move(glyphs[i])), &p.code);
        out.append(p);
    }
    if (pages)
        *pages = std::move(out);
    return true;
}

} // namespace

bool readPages(const QString &fileName, QList<PdfPage> *pages, QString *error)
{
    if (!QFileInfo(fileName).isFile())
        return fail(error, u"文件%1不存在。"_s.arg(fileName));
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return fail(error, u"无法打开文件%1：%2"_s.arg(fileName, f.errorString()));
    return readPagesFromData(f.readAll(), pages, error);
}

bool readPagesFromData(const QByteArray &bytes, QList<PdfPage> *pages, QString *error)
{
    if (bytes.isEmpty())
        return fail(error, u"文件是空的，不是PDF文件。"_s);
    return readDocument(withoutOutputIntents(bytes), pages, error);
}

} // namespace PdfText
