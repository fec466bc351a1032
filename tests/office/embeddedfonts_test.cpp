// The embedded word processor (LibreOfficeKit, loaded into this process) draws
// the official typeface names with the shipped faces once the program has
// registered them at start.
#include "docxfixture.h"

#include "documents/ui/lokruntime.h"
#include "office/officefonts.h"
#include "printing/bundledfonts.h"

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.hxx>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Registers the fonts, lets the engine open a document that uses three official typeface names,
// saves it as PDF and reads from pdffonts which faces were embedded. Registration has to come
// before the first use of the engine.
TEST(EmbeddedOfficeFonts, TheEmbeddedEngineDrawsOfficialNamesWithTheShippedFaces)
{
    if (!LokRuntime::unavailableReason().isEmpty() || LokRuntime::isRunning())
        GTEST_SKIP() << "LibreOfficeKit is not available here, or was started before the fonts were registered";
    const QString fonts = Printing::bundledFontsDir(QCoreApplication::applicationDirPath());
    if (fonts.isEmpty() || !QFile::exists(QDir(fonts).filePath(u"FandolFang-Regular.otf"_s)))
        GTEST_SKIP() << "the Fandol typefaces were not built in";
    QTemporaryDir dir;
    // The earlier value is put back right after registration, so pdffonts and later tests in this
    // process do not run with a changed one. An unset and an empty variable look alike here, and
    // both end up unset.
    const QByteArray before = qgetenv("FONTCONFIG_FILE");
    ASSERT_TRUE(OfficeFonts::registerFonts(fonts, dir.path(), nullptr));
    if (before.isEmpty())
        qunsetenv("FONTCONFIG_FILE");
    else
        qputenv("FONTCONFIG_FILE", before);

    const auto run = [](const char *font, const char *text) {
        return u"<w:r><w:rPr><w:rFonts w:ascii=\"%1\" w:eastAsia=\"%1\" w:hAnsi=\"%1\"/><w:sz w:val=\"44\"/></w:rPr>"
               "<w:t>%2</w:t></w:r>"_s.arg(QString::fromUtf8(font), QString::fromUtf8(text));
    };
    const QString docx = QDir(dir.path()).filePath(u"faces.docx"_s);
    ASSERT_EQ(writeDocx(docx, u"<w:p>"_s + run("方正小标宋简体", "立案决定书") + u"</w:p><w:p>"_s +
                                  run("仿宋_GB2312", "经初步核实，现决定立案审查调查。") + u"</w:p><w:p>"_s +
                                  run("黑体", "一、基本情况") + u"</w:p>"_s),
              QString());
    QString error;
    lok::Document *document = LokRuntime::openDocument(docx, nullptr, &error);
    ASSERT_NE(document, nullptr) << error.toStdString();
    const QString pdf = QDir(dir.path()).filePath(u"faces.pdf"_s);
    const QByteArray url = QUrl::fromLocalFile(pdf).toEncoded();
    // The loop blocks this function until the finishing callback quits it, which keeps url and
    // loop alive for the lambdas that refer to them. The document is deleted in the worker after
    // saving and must not be used afterwards.
    QEventLoop loop;
    LokRuntime::runInWorker(
        [document, &url] {
            document->saveAs(url.constData(), "pdf");
            delete document;
        },
        &loop, [&loop] { loop.quit(); });
    loop.exec();

    QProcess pdffonts;
    pdffonts.start(u"pdffonts"_s, {pdf});
    ASSERT_TRUE(pdffonts.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(pdffonts.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // The first two lines are the table's heading and its ruler, so more than two means at least
    // one font.
    ASSERT_GT(lines.size(), 2) << "no fonts in " << pdf.toStdString();
    QStringList faces;
    for (const QString &line : lines.mid(2))
        faces << line.section(u' ', 0, 0).section(u'+', -1);
    // Sorted because the order of fonts in the PDF does not matter. A face listed twice would
    // still fail the comparison.
    faces.sort();
    EXPECT_EQ(faces, QStringList({u"FandolFang-Regular"_s, u"FandolHei-Regular"_s, u"FandolSong-Bold"_s}));
}

} // namespace
