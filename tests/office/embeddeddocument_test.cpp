#include "office/docxdocument.h"
#include "office/embeddeddocument.h"
#include "office/officeconvert.h"

#include "docxfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString paragraph(const QString &text)
{
    return u"<w:p><w:r><w:t>"_s + text + u"</w:t></w:r></w:p>"_s;
}

class EmbeddedDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_docx = m_dir.filePath(u"立案决定书.docx"_s);
        ASSERT_EQ(writeDocx(m_docx, paragraph(u"立案决定书：张三"_s)), QString());
        m_docxBytes = readBytes(m_docx);
    }
    QByteArray blob() const { return EmbeddedDocument::encode({EmbeddedDocument::Kind::Docx, m_docxBytes}); }

    QTemporaryDir m_dir;
    QString m_docx;
    QByteArray m_docxBytes;
};

TEST_F(EmbeddedDocumentTest, DocxRoundTripKeepsTheDocumentBehindTheBdocHeader)
{
    const QByteArray b = blob();
    ASSERT_GT(b.size(), EmbeddedDocument::kHeaderSize);
    EXPECT_EQ(b.left(4), QByteArray("BDOC"));
    EXPECT_EQ(qFromLittleEndian<quint32>(b.constData() + 4), 1u);
    EXPECT_EQ(qint64(qFromLittleEndian<quint32>(b.constData() + 8)), b.size() - 12);
    EXPECT_TRUE(EmbeddedDocument::looksLikeCompoundFile(b.mid(12)));
    // The streams carry the names Office gives them (directory entries are UTF-16).
    EXPECT_TRUE(b.contains(QByteArray("P\0a\0c\0k\0a\0g\0e\0", 14)));
    EXPECT_TRUE(b.contains(QByteArray("\1\0C\0o\0m\0p\0O\0b\0j\0", 16)));
    EXPECT_TRUE(b.contains("Word.Document.12"));

    EmbeddedDocument::Content back;
    QString error;
    ASSERT_TRUE(EmbeddedDocument::decode(b, &back, &error)) << qPrintable(error);
    EXPECT_EQ(back.kind, EmbeddedDocument::Kind::Docx);
    EXPECT_EQ(back.bytes, m_docxBytes);

    const QString out = m_dir.filePath(u"back.docx"_s);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(back.bytes);
    f.close();
    DocxDocument doc;
    ASSERT_EQ(doc.load(out), QString());
    EXPECT_EQ(doc.paragraphTexts(u"word/document.xml"_s), QStringList{u"立案决定书：张三"_s});
}

TEST_F(EmbeddedDocumentTest, DamagedBlobsAreRefusedWithAReason)
{
    const QByteArray good = blob();
    auto withLength = [](QByteArray b, quint32 n) {
        qToLittleEndian(n, b.data() + 8);
        return b;
    };
    QByteArray badSignature = good;
    badSignature[0] = 'X';
    QByteArray otherStreamName = good;
    otherStreamName.replace(QByteArray("P\0a\0c\0k\0a\0g\0e\0", 14), QByteArray("Q\0a\0c\0k\0a\0g\0e\0", 14));
    QByteArray notZip = good;
    notZip.replace(QByteArray("PK\3\4"), QByteArray("XX\3\4"));
    const QByteArray truncated = withLength(good.left(12 + 700), 700);
    QByteArray scrambled = good;
    for (qsizetype i = 12 + 0x30; i < 12 + 0x50; ++i)
        scrambled[i] = char(0xFF);

    const struct
    {
        const char *what;
        QByteArray blob;
    } cases[] = {
        {"empty", {}},
        {"shorter than the header", good.left(11)},
        {"wrong signature", badSignature},
        {"length beyond the blob", withLength(good, quint32(good.size()))},
        {"length short of the blob", withLength(good, quint32(good.size() - 20))},
        {"not a compound file", withLength(QByteArray("BDOC\1\0\0\0\0\0\0\0") + "hello", 5)},
        {"compound file cut short", truncated},
        {"compound file header scrambled", scrambled},
        {"no document stream", otherStreamName},
        {"package is not a zip", notZip},
    };
    for (const auto &c : cases) {
        EmbeddedDocument::Content out;
        QString error;
        EXPECT_FALSE(EmbeddedDocument::decode(c.blob, &out, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

TEST_F(EmbeddedDocumentTest, EncodeRefusesBytesOfTheWrongKind)
{
    QString error;
    EXPECT_TRUE(EmbeddedDocument::encode({EmbeddedDocument::Kind::Docx, "plain text"}, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_TRUE(EmbeddedDocument::encode({EmbeddedDocument::Kind::Doc, m_docxBytes}, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// LibreOffice makes the Word 97 file (a compound file with the stream
// "WordDocument") that older installations stored, and converts it back.
class OfficeConvertTest : public EmbeddedDocumentTest
{
protected:
    void SetUp() override
    {
        EmbeddedDocumentTest::SetUp();
        if (OfficeConvert::findProgram().isEmpty())
            GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    }
    // A .doc made from the .docx by LibreOffice itself.
    QString makeDoc()
    {
        QTemporaryDir profile;
        QProcess office;
        office.start(OfficeConvert::findProgram(),
                     {u"-env:UserInstallation="_s + QUrl::fromLocalFile(profile.path()).toString(), u"--headless"_s,
                      u"--convert-to"_s, u"doc"_s, u"--outdir"_s, m_dir.path(), m_docx});
        EXPECT_TRUE(office.waitForFinished(120000));
        return m_dir.filePath(u"立案决定书.doc"_s);
    }
};

TEST_F(OfficeConvertTest, DocIsStoredAsItIsAndConvertedOnceToDocx)
{
    const QString doc = makeDoc();
    const QByteArray docBytes = readBytes(doc);
    ASSERT_TRUE(EmbeddedDocument::looksLikeCompoundFile(docBytes));

    // A blob whose compound file is the Word 97 document opens as a .doc.
    QString error;
    const QByteArray b = EmbeddedDocument::encode({EmbeddedDocument::Kind::Doc, docBytes}, &error);
    ASSERT_FALSE(b.isEmpty()) << qPrintable(error);
    EmbeddedDocument::Content back;
    ASSERT_TRUE(EmbeddedDocument::decode(b, &back, &error)) << qPrintable(error);
    EXPECT_EQ(back.kind, EmbeddedDocument::Kind::Doc);
    EXPECT_EQ(back.bytes, docBytes);

    const QString cache = m_dir.filePath(u"cache"_s);
    const QString docx = OfficeConvert::cachedDocx(doc, cache, &error);
    ASSERT_FALSE(docx.isEmpty()) << qPrintable(error);
    expectSoundDocx(docx);
    DocxDocument converted;
    ASSERT_EQ(converted.load(docx), QString());
    EXPECT_TRUE(converted.paragraphTexts(u"word/document.xml"_s).contains(u"立案决定书：张三"_s));
    // Kept: the second request answers the same file without running LibreOffice.
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(OfficeConvert::cachedDocx(doc, cache, &error), docx);
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(QDir(cache).entryList(QDir::Files).size(), 1);
}

TEST(OfficeConvertFailures, MissingProgramTimeoutAndBadOutputAreReported)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(u"a.doc"_s);
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not really a document");
    f.close();
    auto script = [&dir](const QString &name, const QByteArray &body) {
        const QString path = dir.filePath(name);
        QFile s(path);
        EXPECT_TRUE(s.open(QIODevice::WriteOnly));
        s.write("#!/bin/sh\n" + body + "\n");
        s.close();
        s.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    const QString target = dir.filePath(u"out.docx"_s);
    EXPECT_FALSE(OfficeConvert::toDocx(source, target, {dir.filePath(u"no-such-office"_s)}).isEmpty());
    EXPECT_EQ(OfficeConvert::toDocx(source, target, {script(u"slow2"_s, "exec sleep 30"), 300}),
              u"LibreOffice转换超时"_s);
    // A program that writes something that is not a .docx.
    const QString liar = script(u"liar"_s, "for a; do d=\"$o\"; o=\"$a\"; done; echo junk > \"$d/source.docx\"");
    EXPECT_TRUE(OfficeConvert::toDocx(source, target, {liar}).startsWith(u"LibreOffice未能转换文件"_s));
    EXPECT_FALSE(QFile::exists(target));
    QString error;
    EXPECT_TRUE(OfficeConvert::cachedDocx(source, dir.filePath(u"cache"_s), &error, {liar}).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
