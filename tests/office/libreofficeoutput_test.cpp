// What a LibreOffice that opens the program's Word files makes of them: the
// exports of every shipped template and the documents filled from every
// shipped document template, converted by soffice headless (one call per
// output format, each with a profile of its own) with the program's font
// configuration.
#include "docxfixture.h"
#include "qtprinters.h"

#include "documents/documentfill.h"
#include "office/officeconvert.h"
#include "office/officefonts.h"
#include "office/transcriptwordexport.h"
#include "printing/bundledfonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class LibreOfficeOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_office = OfficeConvert::findProgram();
        if (m_office.isEmpty())
            GTEST_SKIP() << "LibreOffice (soffice) is not installed";
        m_fonts = Printing::bundledFontsDir(QCoreApplication::applicationDirPath());
        ASSERT_TRUE(m_work.isValid());
        QDir(m_work.path()).mkpath(u"docx"_s);
    }

    QString work(const QString &name) const { return QDir(m_work.path()).filePath(name); }

    // Converts every .docx of work/docx to format into work/<outDir>, with
    // the program's font configuration.
    void convertAll(const QString &format, const QString &outDir)
    {
        QString error;
        ASSERT_TRUE(OfficeFonts::writeConfig(work(u"fonts.conf"_s), m_fonts, &error)) << error.toStdString();
        QStringList files;
        for (const QString &f : QDir(work(u"docx"_s)).entryList({u"*.docx"_s}, QDir::Files))
            files << work(u"docx/"_s + f);
        QProcess office;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"FONTCONFIG_FILE"_s, work(u"fonts.conf"_s));
        office.setProcessEnvironment(env);
        office.setProcessChannelMode(QProcess::MergedChannels);
        office.start(
            m_office,
            QStringList{u"-env:UserInstallation="_s + QUrl::fromLocalFile(work(u"profile-"_s + outDir)).toString(),
                        u"--headless"_s, u"--norestore"_s, u"--convert-to"_s, format, u"--outdir"_s, work(outDir)} +
                files);
        ASSERT_TRUE(office.waitForFinished(300000)) << "soffice did not finish";
        ASSERT_EQ(office.exitCode(), 0) << office.readAll().constData();
    }

    static QString readUtf8(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    static QString run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(60000))
            return {};
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The text of a PDF's pages, without the narrow space that sets digits off
    // from Chinese characters (LibreOffice's and Word's Asian/Western spacing).
    static QString pageText(const QString &pdf)
    {
        static const QRegularExpression asianWestern(
            u"(?<=[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]) (?=[0-9A-Za-z])|(?<=[0-9A-Za-z]) (?=[\\x{3000}-\\x{9fff}])"_s);
        return run(u"pdftotext"_s, {pdf, u"-"_s}).remove(asianWestern);
    }

    // Exports t in each kind, line style and with and without a second unit,
    // with the shipped style as it is (its dcthnrqz included), to docx/.
    void exportEveryShippedStyle(TranscriptWordExport::Settings &s, Transcript &t)
    {
        const QString dist = s.programFolder;
        for (const char16_t *kind : {u"谈话笔录", u"询问笔录", u"讯问笔录"})
            for (const char16_t *lines : {u"带实线", u"带虚线", u"空白"})
                for (const char16_t *second : {u"", u"第二单位"}) {
                    t.category = QString::fromUtf16(kind);
                    ASSERT_TRUE(loadPrintStyle(dist, t.category, s.style, false));
                    s.style.thnr_gs = QString::fromUtf16(lines);
                    s.style.dwmc1 = QString::fromUtf16(second);
                    const QString name = TranscriptWordExport::templateBaseName(t.category, s.style);
                    ASSERT_EQ(TranscriptWordExport::exportTranscript(t, s, work(u"docx/"_s + name + u".docx"_s)),
                              QString())
                        << name.toStdString();
                }
    }

    // Fills every shipped document template into docx/文书-<name>.
    void fillEveryDocument(const TranscriptWordExport::Settings &s, QStringList &documents)
    {
        const QString dist = s.programFolder;
        DocumentFill::Context context;
        context.unit.name = s.unit.name;
        context.unit.shortName = u"某某市纪委"_s;
        context.today = s.today;
        const QList<std::pair<QString, QString>> fill = DocumentFill::replacements(nullptr, context);
        documents = QDir(dist + u"/呈报模板"_s).entryList({u"*.docx"_s}, QDir::Files);
        ASSERT_FALSE(documents.isEmpty());
        for (const QString &d : documents)
            ASSERT_EQ(DocumentFill::fillTemplate(dist + u"/呈报模板/"_s + d, fill, work(u"docx/文书-"_s + d)),
                      QString());
    }

    // Exports t with an office's own template, kept in ownFolder, whose
    // particulars are a justified paragraph broken by hand: docx/自有模板.docx.
    void exportWithOwnTemplate(const TranscriptWordExport::Settings &s, Transcript &t, const QString &ownFolder)
    {
        const QString dist = s.programFolder;
        ASSERT_TRUE(QDir(ownFolder).mkpath(u"导出模板"_s));
        const QString ownTemplate = ownFolder + u"/导出模板/谈话笔录_s.docx"_s;
        const QString font =
            u"<w:rPr><w:rFonts w:ascii=\"仿宋\" w:eastAsia=\"仿宋\" w:hAnsi=\"仿宋\"/><w:sz w:val=\"32\"/></w:rPr>"_s;
        QString particulars;
        for (const QString &line :
             {u"时间：#THSJ"_s, u"地点：#THDD"_s, u"政治面貌：#THDX_ZZMM"_s, u"工作单位：#THDX_GZDW"_s})
            particulars += (particulars.isEmpty() ? QString() : u"<w:r>"_s + font + u"<w:br/></w:r>"_s) + u"<w:r>"_s +
                           font + u"<w:t>"_s + line + u"</w:t></w:r>"_s;
        ASSERT_EQ(writeDocx(ownTemplate, u"<w:p><w:r>"_s + font +
                                             u"<w:t>谈话笔录</w:t></w:r></w:p><w:p><w:pPr><w:jc "
                                             "w:val=\"both\"/></w:pPr>"_s +
                                             particulars + u"</w:p>"_s),
                  QString());
        ASSERT_EQ(addSettings(ownTemplate,
                              u"<w:compat><w:compatSetting w:name=\"compatibilityMode\" "
                              "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>"_s),
                  QString());
        TranscriptWordExport::Settings ownSettings = s;
        ownSettings.programFolder = ownFolder;
        t.category = u"谈话笔录"_s;
        ASSERT_TRUE(loadPrintStyle(dist, t.category, ownSettings.style, false));
        ASSERT_EQ(TranscriptWordExport::exportTranscript(t, ownSettings, work(u"docx/自有模板.docx"_s)), QString());
    }

    // Every face of the count PDFs in pdf/ is a Fandol face.
    void expectFandolFacesOnly(qsizetype count)
    {
        const QStringList pdfs = QDir(work(u"pdf"_s)).entryList({u"*.pdf"_s}, QDir::Files);
        ASSERT_EQ(pdfs.size(), count);
        for (const QString &p : pdfs) {
            const QStringList lines = run(u"pdffonts"_s, {work(u"pdf/"_s + p)}).split(u'\n', Qt::SkipEmptyParts);
            ASSERT_GT(lines.size(), 2) << p.toStdString();
            for (const QString &line : lines.mid(2)) {
                // "ABCDEF+FandolFang-Regular CID Type 0C ..."
                const QString face = line.section(u' ', 0, 0).section(u'+', -1);
                EXPECT_TRUE(face.startsWith(u"Fandol"_s)) << p.toStdString() << ": " << line.toStdString();
                EXPECT_FALSE(face.contains(u"Sans"_s)) << p.toStdString() << ": " << line.toStdString();
            }
        }
    }

    QString m_office;
    QString m_fonts;
    QTemporaryDir m_work;
};

Transcript talk()
{
    Transcript t;
    t.count = u"1"_s;
    t.start = QDateTime(QDate(2024, 3, 5), QTime(9, 46));
    t.end = QDateTime(QDate(2024, 3, 5), QTime(11, 30));
    t.place = u"某某市纪委谈话室"_s;
    t.interviewer.name = u"王明"_s;
    t.interviewer.unit = u"第一纪检监察室"_s;
    t.interviewer.post = u"副主任"_s;
    t.secondInterviewer.name = u"李强"_s;
    t.recorder.name = u"赵敏"_s;
    t.recorder.unit = u"第一纪检监察室"_s;
    t.subject.name = u"张三"_s;
    t.subject.sex = u"男"_s;
    t.subject.ethnicGroup = u"汉族"_s;
    t.subject.birthDate = QDate(1970, 1, 2);
    t.subject.education = u"大学"_s;
    t.subject.politicalStatus = u"中共党员"_s;
    t.subject.idCardNo = u"110101197001020011"_s;
    t.subject.workUnit = u"某某市住房和城乡建设局"_s;
    t.subject.post = u"科长"_s;
    t.subject.rank = u"正科级"_s;
    t.subject.homeAddress = u"某某市东城区和平路8号"_s;
    t.subject.contact = u"13800000000"_s;
    t.paragraphs = {u"问：我们是某某市纪委的工作人员，今天依法找你谈话，你听清楚了吗？"_s, u"答：听清楚了。"_s,
                    u"问：你的基本情况？"_s, u"答：我叫张三，1970年1月出生。"_s};
    return t;
}

// The export of a transcript that starts with a question starts its body
// with "问：", its particulars read as typed, it ends with the confirmation
// sentence and the signature lines, and every face LibreOffice draws it and
// the shipped documents with is a Fandol face.
TEST_F(LibreOfficeOutputTest, ExportsAndDocumentsReadAndPrintAsTyped)
{
    const QString dist = QStringLiteral(QINDRAL_DIST_DIR);
    TranscriptWordExport::Settings s;
    s.programFolder = dist;
    s.unit.name = u"某某市纪律检查委员会"_s;
    s.unit.longDatetime = true;
    s.today = QDate(2024, 3, 5);
    Transcript t = talk();
    ASSERT_NO_FATAL_FAILURE(exportEveryShippedStyle(s, t));
    QStringList documents;
    ASSERT_NO_FATAL_FAILURE(fillEveryDocument(s, documents));
    QTemporaryDir own;
    ASSERT_NO_FATAL_FAILURE(exportWithOwnTemplate(s, t, own.path()));

    convertAll(u"txt:Text (encoded):UTF8"_s, u"txt"_s);
    convertAll(u"pdf"_s, u"pdf"_s);

    const QStringList signatures = readSignatureLines(dist, QString());
    ASSERT_EQ(signatures.size(), 4);
    // Values of the particulars as typed; a justified line broken by hand
    // spreads them ("时  46  分").
    const QStringList typed = {u"2024年3月5日9时46分至2024年3月5日11时30分"_s,
                               u"某某市纪委谈话室"_s,
                               u"王明、李强"_s,
                               u"第一纪检监察室副主任"_s,
                               u"中共党员"_s,
                               u"110101197001020011"_s,
                               u"某某市住房和城乡建设局科长"_s,
                               u"某某市东城区和平路8号"_s};
    const QStringList exports = QDir(work(u"docx"_s)).entryList({u"*笔录*.docx"_s}, QDir::Files);
    ASSERT_EQ(exports.size(), 18);
    for (const QString &e : exports) {
        const QString base = e.chopped(5);
        SCOPED_TRACE(base.toStdString());
        QStringList text = readUtf8(work(u"txt/"_s + base + u".txt"_s)).split(QRegularExpression(u"\r?\n"_s));
        text.removeIf([](const QString &l) { return l.trimmed().isEmpty(); });
        const qsizetype body = text.indexOf(QRegularExpression(u".*我们是某某市纪委.*"_s));
        ASSERT_GE(body, 0) << text.join(u'\n').toStdString();
        EXPECT_TRUE(text[body].trimmed().startsWith(u"问：我们是"_s)) << text[body].toStdString();
        ASSERT_GE(text.size(), 4);
        QStringList end = text.mid(text.size() - 4);
        for (QString &l : end)
            l = l.trimmed();
        EXPECT_EQ(end, signatures);

        const QString pdfText = pageText(work(u"pdf/"_s + base + u".pdf"_s));
        for (const QString &value : typed)
            EXPECT_TRUE(pdfText.contains(value)) << value.toStdString() << "\n" << pdfText.toStdString();
    }

    const QString ownText = pageText(work(u"pdf/自有模板.pdf"_s));
    for (const QString &value : {typed[0], typed[1], typed[4], u"某某市住房和城乡建设局"_s})
        EXPECT_TRUE(ownText.contains(value)) << value.toStdString() << "\n" << ownText.toStdString();

    ASSERT_NO_FATAL_FAILURE(expectFandolFacesOnly(exports.size() + documents.size() + 1));
    // The title face of the documents is the bold Song.
    const QString notice = run(u"pdffonts"_s, {work(u"pdf/文书-立案决定书.pdf"_s)});
    EXPECT_TRUE(notice.contains(u"FandolSong-Bold"_s)) << notice.toStdString();
}

} // namespace
