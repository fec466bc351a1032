// The exported PDF is a PDF/A-2b file for the archive, read back with the
// tools Debian has: qpdf for its objects, pdffonts, and Ghostscript's PDF/A
// conversion, which names what it would have to change.

#include "printing/pagepainter.h"
#include "printing/transcriptprint.h"
#include "testhome.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Printing;

namespace {

QString tool(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

struct ToolRun
{
    int exitCode = -1;
    QByteArray out, err;
};

ToolRun run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

class PdfaTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        for (const QString &name : {u"qpdf"_s, u"pdffonts"_s, u"gs"_s})
            if (tool(name).isEmpty())
                GTEST_SKIP() << name.toStdString() << " is not installed";
        Transcript v;
        v.category = u"谈话笔录"_s;
        v.count = u"1"_s;
        v.subject.name = u"张堃"_s;
        v.recorder.name = u"王五 & <李>"_s;
        for (int i = 0; i < 30; ++i)
            v.paragraphs << u"问：请说明型号TL-WN725N和邮箱ZHANG@EXAMPLE.COM。"_s
                         << u"答：我叫张堃，2019年3月买了USB设备，用了很久，后来交给了单位的同事保管。"_s;
        const TranscriptPages pages = composeTranscript(m_home, v);
        ASSERT_TRUE(pages.ok) << pages.error.toStdString();
        m_pdf = path(u"archive.pdf"_s);
        QString error;
        ASSERT_TRUE(writePdf(pages.result.model, m_pdf, &error)) << error.toStdString();
    }

    // The value of a key of the catalog's dictionary ("12 0 R").
    QString catalogEntry(const QString &key)
    {
        const QString trailer = QString::fromUtf8(run(tool(u"qpdf"_s), {u"--show-object=trailer"_s, m_pdf}).out);
        const QString root = QRegularExpression(u"/Root (\\d+) 0 R"_s).match(trailer).captured(1);
        const QString catalog = QString::fromUtf8(run(tool(u"qpdf"_s), {u"--show-object=" + root, m_pdf}).out);
        return QRegularExpression(u"/"_s + key + u" (\\[.*\\]|\\d+ 0 R)"_s).match(catalog).captured(1);
    }
    QByteArray streamData(const QString &reference)
    {
        const QString number = reference.section(u' ', 0, 0);
        return run(tool(u"qpdf"_s), {u"--show-object=" + number, u"--filtered-stream-data"_s, m_pdf}).out;
    }

    QString m_pdf;
};

} // namespace

TEST_F(PdfaTest, MetadataOutputIntentAndIdentifierAreThere)
{
    EXPECT_EQ(run(tool(u"qpdf"_s), {u"--check"_s, m_pdf}).exitCode, 0);

    const QString xmp = QString::fromUtf8(streamData(catalogEntry(u"Metadata"_s)));
    EXPECT_TRUE(xmp.contains(u"<pdfaid:part>2</pdfaid:part>"_s)) << xmp.toStdString();
    EXPECT_TRUE(xmp.contains(u"<pdfaid:conformance>B</pdfaid:conformance>"_s));
    EXPECT_TRUE(xmp.contains(u"<rdf:li xml:lang=\"x-default\">谈话笔录</rdf:li>"_s));
    EXPECT_TRUE(xmp.contains(u"<rdf:li>王五 &amp; &lt;李&gt;</rdf:li>"_s)); // the recorder, escaped
    EXPECT_TRUE(xmp.contains(
        QRegularExpression(u"<xmp:CreateDate>\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d<"_s)));

    const QString intents = catalogEntry(u"OutputIntents"_s);
    EXPECT_TRUE(intents.contains(u"/S /GTS_PDFA1"_s)) << intents.toStdString();
    const QString profile = QRegularExpression(u"/DestOutputProfile (\\d+ 0 R)"_s).match(intents).captured(1);
    const QByteArray icc = streamData(profile);
    ASSERT_GT(icc.size(), 128);
    EXPECT_EQ(icc.mid(36, 4), "acsp"); // an ICC profile
    EXPECT_EQ(icc.mid(16, 4), "RGB ");

    const QString trailer = QString::fromUtf8(run(tool(u"qpdf"_s), {u"--show-object=trailer"_s, m_pdf}).out);
    EXPECT_TRUE(trailer.contains(QRegularExpression(u"/ID \\[ <[0-9a-f]{32}> <[0-9a-f]{32}> \\]"_s)))
        << trailer.toStdString();
    EXPECT_FALSE(trailer.contains(u"/Encrypt"_s));

    // Every font embedded, as a subset, with a text map.
    const QStringList fonts = QString::fromUtf8(run(tool(u"pdffonts"_s), {m_pdf}).out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(fonts.size(), 3);
    for (const QString &row : fonts.mid(2))
        EXPECT_TRUE(row.contains(QRegularExpression(u"Identity-H\\s+yes\\s+yes\\s+yes"_s))) << row.toStdString();
}

// Ghostscript converting to PDF/A-2 has nothing to change. (It cannot carry
// a document information string in UTF-16 into its own metadata, which a
// Chinese title always is; that note is its limit, not a fault of the file,
// and with policy 1 it drops that information and checks all the rest.)
TEST_F(PdfaTest, GhostscriptFindsNothingToChange)
{
    const QRegularExpression docinfo(u"^.*Text string detected in DOCINFO cannot be represented in XMP.*$"_s,
                                     QRegularExpression::MultilineOption);
    for (const QString &policy : {u"2"_s, u"1"_s}) {
        const ToolRun gs =
            run(tool(u"gs"_s), {u"-dPDFA=2"_s, u"-dBATCH"_s, u"-dNOPAUSE"_s, u"-dQUIET"_s, u"-sDEVICE=pdfwrite"_s,
                                u"-sColorConversionStrategy=RGB"_s, u"-dPDFACompatibilityPolicy=" + policy,
                                u"-sOutputFile="_s + path(u"gs.pdf"_s), m_pdf});
        EXPECT_EQ(gs.exitCode, 0) << policy.toStdString();
        const QString messages = QString::fromUtf8(gs.out + gs.err).remove(docinfo).trimmed();
        EXPECT_TRUE(messages.isEmpty()) << policy.toStdString() << ": " << messages.toStdString();
    }
}
