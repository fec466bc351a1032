#include "docxfixture.h"

#include "office/docxdocument.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString run(const QString &format, const QString &text)
{
    return QStringLiteral("<w:r>") + format + QStringLiteral("<w:t xml:space=\"preserve\">") + text +
           QStringLiteral("</w:t></w:r>");
}

const QString kBold = QStringLiteral("<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr>");
const QString kItalic = QStringLiteral("<w:rPr><w:i/></w:rPr>");

class DocxDocumentTest : public ::testing::Test
{
protected:
    QString file(const QString &name) const { return QDir(m_dir.path()).filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(DocxDocumentTest, PlaceholdersSplitOverRunsAreReplacedInBodyTablesAndFooters)
{
    // "#THDX_XM" split over three runs, the first one bold; one in a table
    // cell, one in the footer; one in lower case (matching ignores case).
    const QString body = QStringLiteral("<w:p>") +
                         run(QStringLiteral("<w:rPr><w:sz w:val=\"28\"/></w:rPr>"), QStringLiteral("姓名：")) +
                         run(kBold, QStringLiteral("#TH")) + run(kItalic, QStringLiteral("DX_")) +
                         run(QString(), QStringLiteral("XM，性别")) + QStringLiteral("</w:p>") +
                         QStringLiteral("<w:tbl><w:tr><w:tc><w:p>") + run(QString(), QStringLiteral("单位#dw，#DWQC")) +
                         QStringLiteral("</w:p></w:tc></w:tr></w:tbl>") + QStringLiteral("<w:p>") +
                         run(QString(), QStringLiteral("#THDX_XM和#THDX_XM")) + QStringLiteral("</w:p>");
    const QString footer = QStringLiteral("<w:p>") + run(QString(), QStringLiteral("谈话人：#TH")) +
                           run(kBold, QStringLiteral("R_XM")) + QStringLiteral("</w:p>");
    ASSERT_EQ(writeDocx(file(QStringLiteral("t.docx")), body, footer), QString());

    DocxDocument doc;
    ASSERT_EQ(doc.load(file(QStringLiteral("t.docx"))), QString());
    EXPECT_EQ(doc.replaceAll(QStringLiteral("#DWQC"), QStringLiteral("某某市纪委")), 1);
    EXPECT_EQ(doc.replaceAll(QStringLiteral("#DW"), QStringLiteral("某委")), 1);
    EXPECT_EQ(doc.replaceAll(QStringLiteral("#THDX_XM"), QStringLiteral("张三")), 3);
    EXPECT_EQ(doc.replaceAll(QStringLiteral("#THR_XM"), QStringLiteral("李四 & <王五>")), 1);
    EXPECT_EQ(doc.replaceAll(QStringLiteral("#NOTHERE"), QStringLiteral("x")), 0);
    ASSERT_EQ(doc.save(file(QStringLiteral("out.docx"))), QString());
    expectSoundDocx(file(QStringLiteral("out.docx")));

    DocxDocument back;
    ASSERT_EQ(back.load(file(QStringLiteral("out.docx"))), QString());
    EXPECT_EQ(back.paragraphTexts(QStringLiteral("word/document.xml")),
              QStringList({QStringLiteral("姓名：张三，性别"), QStringLiteral("单位某委，某某市纪委"),
                           QStringLiteral("张三和张三")}));
    EXPECT_EQ(back.paragraphTexts(QStringLiteral("word/footer1.xml")),
              QStringList({QStringLiteral("谈话人：李四 & <王五>")}));

    // The value sits in the run that held "#", with that run's format; the
    // other pieces are emptied.
    DocxPackage package;
    ASSERT_EQ(package.read(file(QStringLiteral("out.docx"))), QString());
    const QString xml = QString::fromUtf8(package.part(QStringLiteral("word/document.xml"))->data);
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr><w:t xml:space=\"preserve\">张三</w:t>")))
        << qPrintable(xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\"/>"))) << qPrintable(xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:t xml:space=\"preserve\">，性别</w:t>"))) << qPrintable(xml);
}

TEST_F(DocxDocumentTest, BodyIsAppendedWithTheFormatOfTheSecondParagraph)
{
    const QString secondFormat = QStringLiteral("<w:pPr><w:spacing w:line=\"560\"/><w:jc w:val=\"both\"/></w:pPr>");
    const QString runFormat = QStringLiteral("<w:rPr><w:rFonts w:eastAsia=\"仿宋\"/><w:sz w:val=\"32\"/></w:rPr>");
    const QString body = QStringLiteral("<w:p>") + run(kBold, QStringLiteral("谈话笔录")) +
                         QStringLiteral("</w:p><w:p>") + secondFormat + run(runFormat, QStringLiteral("时间：")) +
                         QStringLiteral("</w:p><w:p/>");
    ASSERT_EQ(writeDocx(file(QStringLiteral("t.docx")), body), QString());

    for (const auto &[indent, attribute] :
         {std::pair{DocxDocument::Indent::FirstLine, QStringLiteral("w:firstLineChars=\"200\"")},
          std::pair{DocxDocument::Indent::Hanging, QStringLiteral("w:hangingChars=\"200\"")}}) {
        DocxDocument doc;
        ASSERT_EQ(doc.load(file(QStringLiteral("t.docx"))), QString());
        doc.setBodyIndent(indent);
        doc.appendBody({QStringLiteral("问：你好"), QStringLiteral("答：好\x01"), QString(), QStringLiteral("完")});
        ASSERT_EQ(doc.save(file(QStringLiteral("out.docx"))), QString());
        expectSoundDocx(file(QStringLiteral("out.docx")));

        DocxDocument back;
        ASSERT_EQ(back.load(file(QStringLiteral("out.docx"))), QString());
        EXPECT_EQ(back.paragraphTexts(QStringLiteral("word/document.xml")),
                  QStringList({QStringLiteral("谈话笔录"), QStringLiteral("时间："), QStringLiteral("问：你好"),
                               QStringLiteral("答：好"), QString(), QStringLiteral("完")}));
        DocxPackage package;
        ASSERT_EQ(package.read(file(QStringLiteral("out.docx"))), QString());
        const QString xml = QString::fromUtf8(package.part(QStringLiteral("word/document.xml"))->data);
        // Each new paragraph carries the second paragraph's pPr (with the indent), each new run its rPr.
        const QString pPr = QStringLiteral("<w:pPr><w:spacing w:line=\"560\"/><w:ind ") + attribute +
                            QStringLiteral("/><w:jc w:val=\"both\"/></w:pPr>");
        EXPECT_EQ(xml.count(pPr), 1 + 4) << qPrintable(xml); // the second paragraph and the four appended
        EXPECT_EQ(xml.count(QStringLiteral("<w:rPr><w:rFonts w:eastAsia=\"仿宋\"/><w:sz w:val=\"32\"/></w:rPr>")),
                  1 + 3)
            << qPrintable(xml);
        // The body stays before the section properties.
        EXPECT_GT(xml.indexOf(QStringLiteral("<w:sectPr")), xml.indexOf(QStringLiteral("完")));
    }
}

TEST_F(DocxDocumentTest, DamagedOrUnsafeDocumentsAreRefused)
{
    const QString dtd = QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\">"
                                       "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                                       "<w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                                       "wordprocessingml/2006/main\"><w:body><w:p><w:r><w:t>&b;</w:t></w:r></w:p>"
                                       "</w:body></w:document>");
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    DocxPackage withDtd;
    withDtd.parts().append({QStringLiteral("word/document.xml"), dtd.toUtf8()});
    ASSERT_EQ(withDtd.write(file(QStringLiteral("dtd.docx"))), QString());
    DocxPackage broken;
    broken.parts().append({QStringLiteral("word/document.xml"), QByteArrayLiteral("<w:document><w:body>")});
    ASSERT_EQ(broken.write(file(QStringLiteral("broken.docx"))), QString());
    DocxPackage noMain;
    noMain.parts().append({QStringLiteral("word/styles.xml"), QByteArrayLiteral("<a/>")});
    ASSERT_EQ(noMain.write(file(QStringLiteral("nomain.docx"))), QString());
    QFile text(file(QStringLiteral("text.docx")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a zip archive");
    text.close();

    for (const char *name : {"dtd.docx", "broken.docx", "nomain.docx", "text.docx", "missing.docx"}) {
        DocxDocument doc;
        EXPECT_NE(doc.load(file(QString::fromLatin1(name))), QString()) << name;
    }
}

} // namespace

namespace {

// The w:body of the main text after appending pieces to body (written by
// writeDocx); texts, when given, receives the paragraphs' texts read before saving.
QByteArray mainTextAfterAppend(const QString &dir, const QString &body, const QStringList &pieces,
                               QStringList *texts = nullptr)
{
    const QString in = QDir(dir).filePath(QStringLiteral("in.docx"));
    const QString out = QDir(dir).filePath(QStringLiteral("out.docx"));
    if (!writeDocx(in, body).isEmpty())
        return {};
    DocxDocument doc;
    if (!doc.load(in).isEmpty())
        return {};
    doc.setBodyIndent(DocxDocument::Indent::Hanging);
    doc.appendBody(pieces);
    if (texts)
        *texts = doc.paragraphTexts(QStringLiteral("word/document.xml"));
    if (!doc.save(out).isEmpty())
        return {};
    DocxPackage package;
    if (!package.read(out).isEmpty())
        return {};
    const QByteArray xml = package.part(QStringLiteral("word/document.xml"))->data;
    const qsizetype from = xml.indexOf("<w:body>");
    return xml.mid(from, xml.indexOf("</w:body>") + 9 - from);
}

} // namespace

TEST_F(DocxDocumentTest, AppendedParagraphsAreWrittenByteForByte)
{
    // The body pieces: labels, XML's special characters, characters XML cannot hold
    // (dropped), an emoji, tabs and line ends, a piece that is empty and one that
    // becomes empty. A namespace that the format paragraph uses but that is not in
    // scope in the body is declared again where the format is copied.
    QString odd = QStringLiteral("答：好\x01\x0b😀\ttab\r\nline ");
    odd += QChar(0xfffe);
    odd += QChar(0x2028);
    odd += QChar(0xd800); // a lone surrogate
    const QStringList pieces = {QStringLiteral("问：你好 & <b>\"q\" 'a' ]]> -->"),
                                odd,
                                QString(),
                                QStringLiteral("  两端空格  "),
                                QStringLiteral("\x02"),
                                QStringLiteral("完")};
    struct Case
    {
        const char *what;
        QString body;
        const char *expected;
    };
    // clang-format off
    const Case cases[] = {
        {"format paragraph in a table cell that declares a namespace, empty last paragraph",
         QStringLiteral("<w:p><w:r><w:t>谈话笔录</w:t></w:r></w:p>"
                        "<w:tbl><w:tr><w:tc xmlns:v=\"urn:v\"><w:p><w:pPr><w:spacing w:line=\"560\"/>"
                        "<w:jc w:val=\"both\"/><w:rPr><w:b/></w:rPr><w:sectPr><w:pgSz w:w=\"1\"/></w:sectPr>"
                        "<v:x v:a=\"1\"/></w:pPr><w:r><w:rPr><w:rFonts w:eastAsia=\"仿宋\"/><v:y/></w:rPr>"
                        "<w:t>时间：</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                        "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr></w:p>"),
         "<w:body><w:p><w:r><w:t>谈话笔录</w:t></w:r></w:p><w:tbl><w:tr><w:tc xmlns:v=\"urn:v\">"
         "<w:p><w:pPr><w:spacing w:line=\"560\"/><w:ind w:hangingChars=\"200\"/>"
         "<w:jc w:val=\"both\"/><w:rPr><w:b/></w:rPr><w:sectPr><w:pgSz w:w=\"1\"/></w:sectPr>"
         "<v:x xmlns:v=\"urn:v\" v:a=\"1\"/></w:pPr><w:r><w:rPr><w:rFonts w:eastAsia=\"仿宋\"/>"
         "<v:y xmlns:v=\"urn:v\"/></w:rPr><w:t>时间：</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p>"
         "<w:pPr xmlns:v=\"urn:v\"><w:spacing w:line=\"560\"/><w:ind w:hangingChars=\"200\"/>"
         "<w:jc w:val=\"both\"/><w:rPr><w:b/></w:rPr><v:x v:a=\"1\"/></w:pPr><w:r>"
         "<w:rPr xmlns:v=\"urn:v\"><w:rFonts w:eastAsia=\"仿宋\"/><v:y/></w:rPr>"
         "<w:t xml:space=\"preserve\">问：你好 &amp; &lt;b&gt;\"q\" 'a' ]]&gt; --&gt;</w:t></w:r>"
         "</w:p><w:p><w:pPr xmlns:v=\"urn:v\"><w:spacing w:line=\"560\"/>"
         "<w:ind w:hangingChars=\"200\"/><w:jc w:val=\"both\"/><w:rPr><w:b/></w:rPr>"
         "<v:x xmlns:v=\"urn:v\" v:a=\"1\"/></w:pPr><w:r><w:rPr xmlns:v=\"urn:v\">"
         "<w:rFonts w:eastAsia=\"仿宋\"/><v:y xmlns:v=\"urn:v\"/></w:rPr>"
         "<w:t xml:space=\"preserve\">答：好\U0001F600\ttab&#13;\nline \u2028?</w:t></w:r></w:p>"
         "<w:p><w:pPr xmlns:v=\"urn:v\"><w:spacing w:line=\"560\"/>"
         "<w:ind w:hangingChars=\"200\"/><w:jc w:val=\"both\"/><w:rPr><w:b/></w:rPr>"
         "<v:x xmlns:v=\"urn:v\" v:a=\"1\"/></w:pPr></w:p><w:p><w:pPr xmlns:v=\"urn:v\">"
         "<w:spacing w:line=\"560\"/><w:ind w:hangingChars=\"200\"/><w:jc w:val=\"both\"/>"
         "<w:rPr><w:b/></w:rPr><v:x xmlns:v=\"urn:v\" v:a=\"1\"/></w:pPr><w:r>"
         "<w:rPr xmlns:v=\"urn:v\"><w:rFonts w:eastAsia=\"仿宋\"/><v:y xmlns:v=\"urn:v\"/>"
         "</w:rPr><w:t xml:space=\"preserve\">  两端空格  </w:t></w:r></w:p><w:p>"
         "<w:pPr xmlns:v=\"urn:v\"><w:spacing w:line=\"560\"/><w:ind w:hangingChars=\"200\"/>"
         "<w:jc w:val=\"both\"/><w:rPr><w:b/></w:rPr><v:x xmlns:v=\"urn:v\" v:a=\"1\"/></w:pPr>"
         "<w:r><w:rPr xmlns:v=\"urn:v\"><w:rFonts w:eastAsia=\"仿宋\"/><v:y xmlns:v=\"urn:v\"/>"
         "</w:rPr><w:t xml:space=\"preserve\"/></w:r></w:p><w:p><w:pPr xmlns:v=\"urn:v\">"
         "<w:spacing w:line=\"560\"/><w:ind w:hangingChars=\"200\"/><w:jc w:val=\"both\"/>"
         "<w:rPr><w:b/></w:rPr><v:x xmlns:v=\"urn:v\" v:a=\"1\"/></w:pPr><w:r>"
         "<w:rPr xmlns:v=\"urn:v\"><w:rFonts w:eastAsia=\"仿宋\"/><v:y xmlns:v=\"urn:v\"/>"
         "</w:rPr><w:t xml:space=\"preserve\">完</w:t></w:r></w:p><w:sectPr>"
         "<w:footerReference w:type=\"default\" r:id=\"rId1\"/>"
         "<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body>"},
        {"plain format paragraph, last paragraph with text",
         QStringLiteral("<w:p><w:r><w:t>谈话笔录</w:t></w:r></w:p><w:p><w:r><w:t>时间：</w:t></w:r></w:p>"),
         "<w:body><w:p><w:r><w:t>谈话笔录</w:t></w:r></w:p><w:p><w:pPr>"
         "<w:ind w:hangingChars=\"200\"/></w:pPr><w:r><w:t>时间：</w:t></w:r><w:r>"
         "<w:t xml:space=\"preserve\">问：你好 &amp; &lt;b&gt;\"q\" 'a' ]]&gt; --&gt;</w:t></w:r>"
         "</w:p><w:p><w:pPr><w:ind w:hangingChars=\"200\"/></w:pPr><w:r>"
         "<w:t xml:space=\"preserve\">答：好\U0001F600\ttab&#13;\nline \u2028?</w:t></w:r></w:p>"
         "<w:p><w:pPr><w:ind w:hangingChars=\"200\"/></w:pPr></w:p><w:p><w:pPr>"
         "<w:ind w:hangingChars=\"200\"/></w:pPr><w:r>"
         "<w:t xml:space=\"preserve\">  两端空格  </w:t></w:r></w:p><w:p><w:pPr>"
         "<w:ind w:hangingChars=\"200\"/></w:pPr><w:r><w:t xml:space=\"preserve\"/></w:r></w:p>"
         "<w:p><w:pPr><w:ind w:hangingChars=\"200\"/></w:pPr><w:r>"
         "<w:t xml:space=\"preserve\">完</w:t></w:r></w:p><w:sectPr>"
         "<w:footerReference w:type=\"default\" r:id=\"rId1\"/>"
         "<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body>"},
        {"no paragraphs at all", QString(),
         "<w:body><w:p><w:r>"
         "<w:t xml:space=\"preserve\">问：你好 &amp; &lt;b&gt;\"q\" 'a' ]]&gt; --&gt;</w:t></w:r>"
         "</w:p><w:p><w:r>"
         "<w:t xml:space=\"preserve\">答：好\U0001F600\ttab&#13;\nline \u2028?</w:t></w:r></w:p>"
         "<w:p/><w:p><w:r><w:t xml:space=\"preserve\">  两端空格  </w:t></w:r></w:p><w:p><w:r>"
         "<w:t xml:space=\"preserve\"/></w:r></w:p><w:p><w:r>"
         "<w:t xml:space=\"preserve\">完</w:t></w:r></w:p><w:sectPr>"
         "<w:footerReference w:type=\"default\" r:id=\"rId1\"/>"
         "<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body>"},
    };
    // clang-format on
    for (const Case &c : cases) {
        const QByteArray xml = mainTextAfterAppend(m_dir.path(), c.body, pieces);
        EXPECT_EQ(xml, QByteArray(c.expected)) << c.what;
        expectSoundDocx(file(QStringLiteral("out.docx")));
        // Reading the paragraphs before saving changes nothing in what is saved.
        QStringList texts;
        EXPECT_EQ(mainTextAfterAppend(m_dir.path(), c.body, pieces, &texts), QByteArray(c.expected)) << c.what;
        ASSERT_GE(texts.size(), 5) << c.what;
        EXPECT_EQ(texts.mid(texts.size() - 5),
                  QStringList({QStringLiteral("答：好😀\ttab\r\nline \u2028?"), QString(),
                               QStringLiteral("  两端空格  "), QString(), QStringLiteral("完")}))
            << c.what;
    }
}
