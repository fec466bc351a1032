#include "docxfixture.h"
#include "qtprinters.h"

#include "office/officeconvert.h"
#include "office/transcriptwordexport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace TranscriptWordExport;

namespace {

QString valueOf(const QList<std::pair<QString, QString>> &values, const QString &name)
{
    for (const auto &[n, v] : values)
        if (n == name)
            return v;
    return QStringLiteral("<not replaced>");
}

TEST(TranscriptWordExportTest, TemplateNameFollowsKindLineStyleAndSecondUnitName)
{
    struct Case
    {
        const char16_t *lines;
        const char16_t *secondUnit;
        const char16_t *expected;
    };
    const Case cases[] = {
        {u"带实线", u"", u"谈话笔录_s"},   {u"带实线", u"某某区纪委", u"谈话笔录_s_2z"},
        {u"带虚线", u"  ", u"谈话笔录_x"}, {u"空白", u"第二单位", u"谈话笔录_w_2z"},
        {u"其他", u"", u"谈话笔录"},       {u"", u"第二单位", u"谈话笔录_2z"},
    };
    for (const Case &c : cases) {
        PrintStyle style;
        style.thnr_gs = QString::fromUtf16(c.lines);
        style.dwmc1 = QString::fromUtf16(c.secondUnit);
        EXPECT_EQ(templateBaseName(QStringLiteral(" 谈话笔录 "), style), QString::fromUtf16(c.expected))
            << qPrintable(style.thnr_gs) << qPrintable(style.dwmc1);
    }

    // .docx first, then .doc; neither: none.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("导出模板")));
    PrintStyle style;
    style.thnr_gs = QStringLiteral("带实线");
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("导出模板"));
    EXPECT_EQ(findTemplate(dir.path(), QStringLiteral("询问笔录"), style), QString());
    QFile doc(QDir(folder).filePath(QStringLiteral("询问笔录_s.doc")));
    ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
    doc.close();
    EXPECT_EQ(findTemplate(dir.path(), QStringLiteral("询问笔录"), style),
              QDir(folder).filePath(QStringLiteral("询问笔录_s.doc")));
    ASSERT_EQ(writeDocx(QDir(folder).filePath(QStringLiteral("询问笔录_s.docx")), QStringLiteral("<w:p/>")), QString());
    EXPECT_EQ(findTemplate(dir.path(), QStringLiteral("询问笔录"), style),
              QDir(folder).filePath(QStringLiteral("询问笔录_s.docx")));

    // A kind that reads as a path finds no template outside the folder.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("x")));
    ASSERT_EQ(writeDocx(QDir(dir.path()).filePath(QStringLiteral("x/evil_s.docx")), QStringLiteral("<w:p/>")),
              QString());
    EXPECT_EQ(findTemplate(dir.path(), QStringLiteral("../x/evil"), style), QString());
    EXPECT_EQ(findTemplate(dir.path(), QStringLiteral(".."), style), QString());
}

Transcript sample()
{
    Transcript t;
    t.category = QStringLiteral("谈话笔录");
    t.count = QStringLiteral(" 2 ");
    t.start = QDateTime(QDate(2024, 3, 5), QTime(9, 7));
    t.end = QDateTime(QDate(2024, 3, 5), QTime(11, 30));
    t.interviewer.name = QStringLiteral("王明");
    t.subject.name = QStringLiteral("张三");
    t.subject.birthDate = QDate(1970, 1, 2);
    t.subject.partyDate = QDate(1995, 7, 1);
    return t;
}

TEST(TranscriptWordExportTest, PlaceholderValuesFollowTheFillerAndTimeRules)
{
    Settings s;
    s.unit.name = QStringLiteral("某某市纪委监委");
    s.unit.shortName = QStringLiteral("市纪委");
    s.today = QDate(2024, 12, 1);
    Transcript t = sample();

    auto values = placeholderValues(t, s);
    EXPECT_EQ(valueOf(values, QStringLiteral("#THCS")), QStringLiteral("2"));
    EXPECT_EQ(valueOf(values, QStringLiteral("#THSJ")), QStringLiteral("2024年3月5日"));
    // Short times: the other time placeholders stay as typed.
    for (const char *left : {"#THKSSJ", "#THJSSJ", "#DTHSJ", "#KN", "#JF"})
        EXPECT_EQ(valueOf(values, QString::fromLatin1(left)), QStringLiteral("<not replaced>")) << left;
    EXPECT_EQ(valueOf(values, QStringLiteral("#DW1")), QStringLiteral("<not replaced>"));
    EXPECT_EQ(valueOf(values, QStringLiteral("#THDX_CSNY")), QStringLiteral("1970年1月"));
    EXPECT_EQ(valueOf(values, QStringLiteral("#THDX_RDN")), QStringLiteral("1995年"));
    EXPECT_EQ(valueOf(values, QStringLiteral("#THDX_GZSJ")), QString(7, u' '));
    EXPECT_EQ(valueOf(values, QStringLiteral("#THDX_ZZMM")), QString());
    EXPECT_EQ(valueOf(values, QStringLiteral("#THR1_XM")), QString(6, u' '));
    EXPECT_EQ(valueOf(values, QStringLiteral("#GTHR_XM")), QStringLiteral("王明"));
    EXPECT_EQ(valueOf(values, QStringLiteral("#GTHR_DW")), QString(4, u' '));
    EXPECT_EQ(valueOf(values, QStringLiteral("#yyyymmdd")), QStringLiteral("2024年12月1日"));
    EXPECT_EQ(valueOf(values, QStringLiteral("#BLMC")), QStringLiteral("谈话笔录"));
    // Names that begin others come after them.
    const auto at = [&](const char *name) {
        for (qsizetype i = 0; i < values.size(); ++i)
            if (values[i].first == QString::fromLatin1(name))
                return i;
        return qsizetype(-1);
    };
    EXPECT_LT(at("#DWQC"), at("#DW"));
    EXPECT_LT(at("#DWJC"), at("#DW"));
    EXPECT_LT(at("#THDX_RDNY"), at("#THDX_RDN"));
    EXPECT_LT(at("#THDX_GZNY"), at("#THDX_GZN"));

    s.unit.longDatetime = true;
    s.style.dwmc1 = QStringLiteral(" 第二单位 ");
    s.style.suffix = QStringLiteral("_谈话笔录");
    s.style.blmc = QStringLiteral("谈话记录");
    t.secondInterviewer.name = QStringLiteral("李四");
    values = placeholderValues(t, s);
    EXPECT_EQ(valueOf(values, QStringLiteral("#THKSSJ")), QStringLiteral("2024年3月5日9时7分"));
    EXPECT_EQ(valueOf(values, QStringLiteral("#THJSSJ")), QStringLiteral("2024年3月5日11时30分"));
    EXPECT_EQ(valueOf(values, QStringLiteral("#THSJ")), QStringLiteral("2024年3月5日9时7分至2024年3月5日11时30分"));
    EXPECT_EQ(valueOf(values, QStringLiteral("#DTHSJ")), QStringLiteral("2024年3月5日9:7至11:30"));
    EXPECT_EQ(valueOf(values, QStringLiteral("#KY")), QStringLiteral("3"));
    EXPECT_EQ(valueOf(values, QStringLiteral("#JS")), QStringLiteral("11"));
    EXPECT_EQ(valueOf(values, QStringLiteral("#DW1")), QStringLiteral("第二单位"));
    EXPECT_EQ(valueOf(values, QStringLiteral("#GTHR_XM")), QStringLiteral("王明、李四"));
    EXPECT_EQ(valueOf(values, QStringLiteral("#BLMC")), QStringLiteral("谈话记录"));

    // No start time: blanks.
    t.start = QDateTime();
    values = placeholderValues(t, s);
    EXPECT_EQ(valueOf(values, QStringLiteral("#THSJ")), QString(7, u' '));
    EXPECT_EQ(valueOf(values, QStringLiteral("#KN")), QString(7, u' '));
    EXPECT_EQ(valueOf(values, QStringLiteral("#JF")), QString(3, u' '));
    EXPECT_EQ(valueOf(values, QStringLiteral("#THJSSJ")), QStringLiteral("<not replaced>"));
}

TEST(TranscriptWordExportTest, BodyLabelsPrefixAndFirstLine)
{
    const QStringList lines = {QStringLiteral("问：你叫什么？"), QStringLiteral("  答：张三。答：是的"),
                               QStringLiteral("附记"), QStringLiteral("问:又问")};
    EXPECT_EQ(bodyPieces(lines, QString(), false),
              QStringList({QStringLiteral("你叫什么？"), QStringLiteral("答：  张三。答：是的"), QStringLiteral("附记"),
                           QStringLiteral("问:又问")}));
    EXPECT_EQ(bodyPieces(lines, QStringLiteral("  "), true),
              QStringList({QStringLiteral("问：你叫什么？"), QStringLiteral("答：张三。答：是的"),
                           QStringLiteral("附记"), QStringLiteral("问:又问")}));
}

TEST(TranscriptWordExportTest, ExportFillsTheTemplateAndAMissingTemplateIsAnError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("导出模板")));
    Settings s;
    s.programFolder = dir.path();
    s.unit.name = QStringLiteral("某某市纪委监委");
    s.style.thnr_gs = QStringLiteral("带实线");
    s.style.thnr_sj = QStringLiteral("首行缩进");
    s.style.dcthnrqz = QStringLiteral("1");
    s.today = QDate(2024, 12, 1);
    Transcript t = sample();
    t.paragraphs = {QStringLiteral("问：你叫什么？"), QStringLiteral("答：张三。")};
    const QString out = QDir(dir.path()).filePath(QStringLiteral("out.docx"));

    EXPECT_EQ(exportTranscript(t, s, out), QStringLiteral("文件不存在，程序退出！"));
    EXPECT_FALSE(QFileInfo::exists(out));

    const QString body = QStringLiteral(
        "<w:p><w:r><w:t>#DWQC</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:t>被谈话人：#THDX_</w:t></w:r><w:r><w:t>XM</w:t></w:r>"
        "</w:p>");
    ASSERT_EQ(writeDocx(QDir(dir.path()).filePath(QStringLiteral("导出模板/谈话笔录_s.docx")), body,
                        QStringLiteral("<w:p><w:r><w:t>#BLMC #yyyymmdd</w:t></w:r></w:p>")),
              QString());
    ASSERT_EQ(exportTranscript(t, s, out), QString());
    expectSoundDocx(out);
    DocxDocument doc;
    ASSERT_EQ(doc.load(out), QString());
    EXPECT_EQ(doc.paragraphTexts(QStringLiteral("word/document.xml")),
              QStringList({QStringLiteral("某某市纪委监委"), QStringLiteral("被谈话人：张三问：你叫什么？"),
                           QStringLiteral("答：张三。"), QStringLiteral("以上笔录我已看过，与我所说的相符。")}));
    EXPECT_EQ(doc.paragraphTexts(QStringLiteral("word/footer1.xml")),
              QStringList({QStringLiteral("谈话笔录 2024年12月1日")}));
}

// The first question keeps its label whatever dcthnrqz says, unless the
// template's last paragraph already ends with it.
TEST(TranscriptWordExportTest, FirstLabelIsWrittenUnlessTheTemplateHoldsIt)
{
    struct Case
    {
        const char16_t *lastParagraph;
        const char16_t *dcthnrqz;
        const char16_t *first;
    };
    const Case cases[] = {
        {u"", u"0", u"问：你叫什么？"},
        {u"", u"1", u"问：你叫什么？"},
        {u"", u"", u"问：你叫什么？"},
        {u"问：", u"0", u"问：你叫什么？"},
        {u"  问: ", u"0", u"问: 你叫什么？"},
        {u"问：", u"1", u"问：问：你叫什么？"},
        {u"谈话内容：", u"0", u"谈话内容：问：你叫什么？"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("导出模板")));
    Settings s;
    s.programFolder = dir.path();
    s.style.thnr_gs = QStringLiteral("带实线");
    Transcript t = sample();
    t.paragraphs = {QStringLiteral("问：你叫什么？"), QStringLiteral("答：张三。")};
    const QString out = QDir(dir.path()).filePath(QStringLiteral("out.docx"));
    for (const Case &c : cases) {
        const QString last = QString::fromUtf16(c.lastParagraph);
        ASSERT_EQ(writeDocx(QDir(dir.path()).filePath(QStringLiteral("导出模板/谈话笔录_s.docx")),
                            QStringLiteral("<w:p><w:r><w:t>标题</w:t></w:r></w:p><w:p/>"
                                           "<w:p><w:r><w:t xml:space=\"preserve\">%1</w:t></w:r></w:p>")
                                .arg(last)),
                  QString());
        s.style.dcthnrqz = QString::fromUtf16(c.dcthnrqz);
        ASSERT_EQ(exportTranscript(t, s, out), QString());
        DocxDocument doc;
        ASSERT_EQ(doc.load(out), QString());
        const QStringList texts = doc.paragraphTexts(QStringLiteral("word/document.xml"));
        ASSERT_GE(texts.size(), 5);
        EXPECT_EQ(texts[2].trimmed(), QString::fromUtf16(c.first))
            << last.toStdString() << " " << QString::fromUtf16(c.dcthnrqz).toStdString();
        EXPECT_EQ(texts[3], QStringLiteral("答：张三。"));
    }
}

TEST(TranscriptWordExportTest, SignatureBlockIsThatOfThePrintedTranscript)
{
    const QStringList shipped = {QStringLiteral("以上笔录我已看过，与我所说的相符。"),
                                 QStringLiteral("被谈话人签名：　　　　　　年　　月　　日"),
                                 QStringLiteral("谈话人签名：　　　　　　　年　　月　　日"),
                                 QStringLiteral("记录人签名：　　　　　　　年　　月　　日")};
    PrintStyle style;
    EXPECT_EQ(signatureBlock(style, shipped, QStringLiteral("谈话笔录")), shipped);
    // A kind of 调查 reads 调查 where the lines say 谈话, as printed.
    const QStringList inquiry = signatureBlock(style, shipped, QStringLiteral("调查笔录"));
    ASSERT_EQ(inquiry.size(), 4);
    EXPECT_EQ(inquiry[1], QStringLiteral("被调查人签名：　　　　　　年　　月　　日"));
    // Lines without a sentence of their own get the style's sentence first.
    style.dyqmts = QStringLiteral("以上记录我看过，和我说的一样。");
    EXPECT_EQ(signatureBlock(style, shipped.mid(1), QStringLiteral("谈话笔录")),
              QStringList{style.dyqmts} + shipped.mid(1));
    // No signature file: the sentence and the foot signature.
    style.footer_blqmmc = QStringLiteral("被谈话人签名：");
    EXPECT_EQ(signatureBlock(style, {}, QStringLiteral("谈话笔录")),
              QStringList({style.dyqmts, QStringLiteral("被谈话人签名：")}));
    style.dyqmts.clear();
    style.footer_blqmmc.clear();
    EXPECT_EQ(signatureBlock(style, {}, QStringLiteral("谈话笔录")), QStringList{shipped.first()});
}

// A template without a footer gets the foot signature and the page fields;
// one with a footer keeps its own.
TEST(TranscriptWordExportTest, FooterWithPageFieldsWhenTheTemplateHasNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("导出模板")));
    Settings s;
    s.programFolder = dir.path();
    s.style.thnr_gs = QStringLiteral("带实线");
    s.style.footer_blqmmc = QStringLiteral("被谈话人签名：");
    s.style.footer_ym_gs = QStringLiteral("3");
    Transcript t = sample();
    t.paragraphs = {QStringLiteral("问：你叫什么？")};
    const QString templ = QDir(dir.path()).filePath(QStringLiteral("导出模板/谈话笔录_s.docx"));
    const QString out = QDir(dir.path()).filePath(QStringLiteral("out.docx"));
    const QString body = QStringLiteral("<w:p><w:r><w:t>标题</w:t></w:r></w:p><w:p><w:pPr><w:ind w:firstLine=\"640\"/>"
                                        "<w:jc w:val=\"both\"/></w:pPr><w:r><w:rPr><w:u w:val=\"single\"/></w:rPr>"
                                        "<w:t>#THDX_XM</w:t></w:r></w:p>");
    ASSERT_EQ(writeDocx(templ, body, {}, false), QString());
    ASSERT_EQ(exportTranscript(t, s, out), QString());
    expectSoundDocx(out);
    DocxPackage package;
    ASSERT_EQ(package.read(out), QString());
    ASSERT_NE(package.part(QStringLiteral("word/footer1.xml")), nullptr);
    const QByteArray footer = package.part(QStringLiteral("word/footer1.xml"))->data;
    EXPECT_TRUE(footer.contains("w:instr=\" PAGE ")) << footer.constData();
    EXPECT_TRUE(footer.contains("w:instr=\" NUMPAGES ")) << footer.constData();
    EXPECT_FALSE(footer.contains("<w:u ")) << footer.constData();
    EXPECT_TRUE(package.part(QStringLiteral("[Content_Types].xml"))->data.contains("/word/footer1.xml"));
    EXPECT_TRUE(package.part(QStringLiteral("word/_rels/document.xml.rels"))->data.contains("Target=\"footer1.xml\""));
    const QByteArray main = package.part(QStringLiteral("word/document.xml"))->data;
    EXPECT_TRUE(main.contains("<w:sectPr><w:footerReference w:type=\"default\" r:id=\"")) << main.constData();
    DocxDocument doc;
    ASSERT_EQ(doc.load(out), QString());
    EXPECT_EQ(doc.paragraphTexts(QStringLiteral("word/footer1.xml")),
              QStringList{QStringLiteral("被谈话人签名：第 1 页 共 1 页")});
    // The signature lines: left-aligned, no indent, kept together.
    const qsizetype sentence = main.lastIndexOf("<w:p>");
    const QByteArray lastParagraph = main.mid(sentence);
    EXPECT_TRUE(lastParagraph.contains("<w:jc w:val=\"left\"/>")) << lastParagraph.constData();
    EXPECT_FALSE(lastParagraph.contains("<w:ind ")) << lastParagraph.constData();
    EXPECT_TRUE(lastParagraph.contains("<w:keepLines/>")) << lastParagraph.constData();

    // Only the page number, under a template that has its own footer: kept.
    s.style.footer_ym_gs = QStringLiteral("1");
    ASSERT_EQ(writeDocx(templ, body, QStringLiteral("<w:p><w:r><w:t>自有页脚</w:t></w:r></w:p>")), QString());
    ASSERT_EQ(exportTranscript(t, s, out), QString());
    ASSERT_EQ(doc.load(out), QString());
    EXPECT_EQ(doc.paragraphTexts(QStringLiteral("word/footer1.xml")), QStringList{QStringLiteral("自有页脚")});
    EXPECT_EQ(doc.editedParts().filter(QStringLiteral("footer")).size(), 1);
}

// A template's lines broken by hand in a justified paragraph are not spread:
// the compatibility option goes into the settings at its place.
TEST(TranscriptWordExportTest, ManualLineBreaksAreNotSpread)
{
    struct Case
    {
        const char16_t *settings;
        const char *expected;
    };
    const Case cases[] = {
        {u"<w:defaultTabStop w:val=\"420\"/><w:compat><w:compatSetting w:name=\"compatibilityMode\" "
         u"w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>",
         "<w:compat><w:doNotExpandShiftReturn/><w:compatSetting "},
        {u"<w:compat><w:ulTrailSpace/><w:useFELayout/></w:compat>",
         "<w:compat><w:ulTrailSpace/><w:doNotExpandShiftReturn/><w:useFELayout/></w:compat>"},
        {u"<w:compat><w:doNotExpandShiftReturn/></w:compat>", "<w:compat><w:doNotExpandShiftReturn/></w:compat>"},
        {u"<w:defaultTabStop w:val=\"420\"/><w:rsids><w:rsidRoot w:val=\"00000001\"/></w:rsids><w14:docId "
         u"w14:val=\"1\"/>",
         "<w:defaultTabStop w:val=\"420\"/><w:compat><w:doNotExpandShiftReturn/></w:compat><w:rsids>"},
        {u"<w:defaultTabStop w:val=\"420\"/><w14:docId w14:val=\"1\"/>",
         "<w:compat><w:doNotExpandShiftReturn/></w:compat><w14:docId"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("导出模板")));
    Settings s;
    s.programFolder = dir.path();
    s.style.thnr_gs = QStringLiteral("带实线");
    Transcript t = sample();
    const QString templ = QDir(dir.path()).filePath(QStringLiteral("导出模板/谈话笔录_s.docx"));
    const QString out = QDir(dir.path()).filePath(QStringLiteral("out.docx"));
    for (const Case &c : cases) {
        ASSERT_EQ(
            writeDocx(templ, QStringLiteral("<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:t>时间：#THSJ"
                                            "</w:t></w:r><w:r><w:br/></w:r><w:r><w:t>地点：#THDD</w:t></w:r></w:p>")),
            QString());
        ASSERT_EQ(addSettings(templ, QString::fromUtf16(c.settings)), QString());
        ASSERT_EQ(exportTranscript(t, s, out), QString());
        expectSoundDocx(out);
        DocxPackage package;
        ASSERT_EQ(package.read(out), QString());
        const QByteArray settings = package.part(QStringLiteral("word/settings.xml"))->data;
        EXPECT_TRUE(settings.contains(c.expected)) << settings.constData();
        EXPECT_EQ(settings.count("doNotExpandShiftReturn"), 1) << settings.constData();
    }
}

// A template kept only as a Word 97 file is converted once by LibreOffice
// and then filled like a .docx.
TEST(TranscriptWordExportTest, DocTemplateIsConvertedOnceAndFilled)
{
    const QString office = OfficeConvert::findProgram();
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    const QDir folder(dir.path());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("导出模板")));
    const QString docx = folder.filePath(QStringLiteral("谈话笔录_s.docx"));
    ASSERT_EQ(writeDocx(docx, QStringLiteral("<w:p><w:r><w:t>被谈话人：#THDX_XM</w:t></w:r></w:p>"
                                             "<w:p><w:r><w:t>正文</w:t></w:r></w:p>")),
              QString());
    QTemporaryDir profile;
    QProcess convert;
    convert.start(office, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("doc"),
                           QStringLiteral("--outdir"), folder.filePath(QStringLiteral("导出模板")), docx});
    ASSERT_TRUE(convert.waitForFinished(120000));
    ASSERT_TRUE(QFile::exists(folder.filePath(QStringLiteral("导出模板/谈话笔录_s.doc"))));

    Settings s;
    s.programFolder = dir.path();
    s.style.thnr_gs = QStringLiteral("带实线");
    Transcript t = sample();
    t.paragraphs = {QStringLiteral("问：你叫什么？")};
    const QString out = folder.filePath(QStringLiteral("out.docx"));
    ASSERT_EQ(exportTranscript(t, s, out), QString());
    DocxDocument doc;
    ASSERT_EQ(doc.load(out), QString());
    const QStringList texts = doc.paragraphTexts(QStringLiteral("word/document.xml"));
    EXPECT_TRUE(texts.contains(QStringLiteral("被谈话人：张三"))) << qPrintable(texts.join(u'|'));
    EXPECT_TRUE(texts.join(u'|').contains(QStringLiteral("你叫什么？"))) << qPrintable(texts.join(u'|'));
    // The converted copy is kept for the next export.
    EXPECT_EQ(QDir(folder.filePath(QStringLiteral("temp/converted"))).entryList({QStringLiteral("*.docx")}).size(), 1);
}

} // namespace

namespace {

// Every shipped template fills without a placeholder left over, in each part.
TEST(TranscriptWordExportTest, ShippedTemplatesFillCompletely)
{
    QTemporaryDir dir;
    const QDir shipped(QStringLiteral(QINDRAL_DIST_DIR "/导出模板"));
    const QStringList files = shipped.entryList({QStringLiteral("*.docx")}, QDir::Files);
    ASSERT_EQ(files.size(), 18);
    Settings s;
    s.programFolder = QStringLiteral(QINDRAL_DIST_DIR);
    s.unit.name = QStringLiteral("某某市纪委监委");
    s.unit.longDatetime = true;
    s.today = QDate(2024, 12, 1);
    Transcript t = sample();
    t.paragraphs = {QStringLiteral("问：你叫什么？"), QStringLiteral("答：张三。")};
    for (const char16_t *kind : {u"谈话笔录", u"询问笔录", u"讯问笔录"})
        for (const char16_t *lines : {u"带实线", u"带虚线", u"空白"})
            for (const char16_t *second : {u"", u"第二单位"}) {
                t.category = QString::fromUtf16(kind);
                s.style.thnr_gs = QString::fromUtf16(lines);
                s.style.dwmc1 = QString::fromUtf16(second);
                const QString out = QDir(dir.path()).filePath(templateBaseName(t.category, s.style) + u".docx");
                ASSERT_EQ(exportTranscript(t, s, out), QString()) << qPrintable(out);
                expectSoundDocx(out);
                DocxDocument doc;
                ASSERT_EQ(doc.load(out), QString());
                for (const QString &part : doc.editedParts()) {
                    const QString text = doc.paragraphTexts(part).join(u'\n');
                    EXPECT_FALSE(text.contains(u'#')) << qPrintable(out) << qPrintable(text);
                }
                const QStringList paragraphs = doc.paragraphTexts(QStringLiteral("word/document.xml"));
                EXPECT_TRUE(paragraphs.first().contains(QStringLiteral("某某市纪委监委")));
                EXPECT_EQ(paragraphs.first().contains(QStringLiteral("第二单位")), *second != 0);
                // The body with every label, then the signature lines of the shipped style.
                ASSERT_GE(paragraphs.size(), 6);
                EXPECT_EQ(paragraphs.mid(paragraphs.size() - 6, 2),
                          QStringList({QStringLiteral("问：你叫什么？"), QStringLiteral("答：张三。")}));
                EXPECT_EQ(paragraphs.mid(paragraphs.size() - 4),
                          readSignatureLines(QStringLiteral(QINDRAL_DIST_DIR), QString()));
            }
}

} // namespace
