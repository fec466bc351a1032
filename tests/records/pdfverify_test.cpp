// The check of a printed transcript's PDF page by page: the code in each
// page's foot looked up, the page's text read back and compared with the
// text the code was issued for.
#include "app/mainentries.h"
#include "app/mainwindow.h"
#include "app/programwindows.h"
#include "authoring/transcriptstore.h"
#include "cliprocess.h"
#include "core/database.h"
#include "core/ui/filedialogs.h"
#include "core/utilities.h"
#include "printing/checkcode.h"
#include "printing/pagepainter.h"
#include "printing/pagetext.h"
#include "printing/transcriptprint.h"
#include "printing/ui/printpreviewdialog.h"
#include "printing/versionmark.h"
#include "records/pdfverify.h"
#include "records/ui/checkcodepage.h"
#include "savetranscript.h"
#include "testhome.h"
#include "testusers.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;
using PdfVerify::Verdict;

namespace {

// Prints transcripts to PDF, reads them back through PdfVerify and compares the verdict given to
// each page. PdfVerifyTest composes the pages itself and keeps the issued codes in a Register,
// whose fields a test changes to have the same PDF judged anew. PdfVerifyStoreTest takes the way
// through the database, the preview, the check window and the command-line tool. Both get their
// transcript from talk(), whose argument is a pattern with %1 for the number of the question;
// twenty pairs of question and answer fill more than one page. The name contains 𠮷, which takes
// two QChars, so positions in the text meet surrogate pairs.
Transcript talk(const QString &answer)
{
    Transcript v;
    v.category = u"谈话笔录"_s;
    v.count = u"1"_s;
    v.start = QDateTime(QDate(2026, 12, 14), QTime(9, 30));
    v.end = QDateTime(QDate(2026, 12, 14), QTime(11, 5));
    v.subject.name = u"吉𠮷"_s;
    v.subject.workUnit = u"某某省某某市某某区发展和改革委员会（区粮食和物资储备局、区价格监测中心）"_s;
    for (int i = 1; i <= 20; ++i)
        v.paragraphs << u"问：第%1个问题，请说明型号TL-WN725N的情况。"_s.arg(i) << answer.arg(i);
    return v;
}

// The register of issued codes as the check sees it.
struct Register
{
    // Keyed by the code. The three fields below hold for the whole register and not for a row, so
    // a test changes the state of the transcript without touching what was issued.
    QHash<QString, PdfVerify::Lookup> rows;
    int currentVersion = 0;
    bool exists = true;
    bool shown = true;

    // The returned function holds a pointer to this Register, which therefore has to outlive it.
    // The fields are read at each call and not when lookUp() is called; a code without a row gives
    // a default Lookup.
    PdfVerify::LookUp lookUp() const
    {
        return [this](const QString &code) {
            // This is a copy, so the changes below, the clearing of the text included, never reach
            // the stored row.
            PdfVerify::Lookup l = rows.value(code);
            // Needs all three: a row of version 3 stops being current when currentVersion becomes
            // 4, and equally when the transcript no longer exists.
            l.current = l.known && exists && l.version == currentVersion;
            l.currentVersion = currentVersion;
            l.transcriptExists = exists;
            l.particularsShown = l.known && shown;
            // For a user who may not see the transcript the issued text is withheld, which leaves
            // the check nothing to compare or to quote.
            if (!shown)
                l.pageText.clear();
            return l;
        };
    }
};

class PdfVerifyTest : public TestHome
{
protected:
    // The PDF of a version of the transcript with a code in every foot (of
    // secret), the codes registered in reg when it is given.
    QString printVersion(const Transcript &v, int version, const QByteArray &secret, Register *reg, const QString &name)
    {
        TranscriptPages pages = composeTranscript(m_home, v);
        EXPECT_TRUE(pages.ok) << pages.error.toStdString();
        for (Printing::Page &page : pages.result.model.pages) {
            // Read before the item with the code is added to the page, since the code is computed
            // from this text and cannot cover itself.
            const QString text = PageText::pageText(page);
            // Version, page and secret go into the code beside the text, so two versions can stand
            // in one Register and pages with equal text still get codes of their own.
            const QString code = CheckCode::code(secret, u"ZJW-2026-1"_s, version, page.number, text);
            const Printing::TextItem *number = page.text(u"curpage"_s);
            // The code goes under the page number, lower by its height and 2 more: a number at 900
            // with height 20 puts it at 922. On a page without a number a fixed place is used.
            // Only top and height of the box count, as the item always starts at 0 and is 300
            // wide.
            const QRectF box = number ? number->rect.translated(0, number->rect.height() + 2) : QRectF(0, 900, 300, 20);
            page.texts.append({PageText::checkCodeItemName(), QRectF(0, box.top(), 300, box.height()),
                               PageText::checkCodeCaption(code), Printing::FontSpec{u"宋体"_s, 10.5, false},
                               Printing::Align::Left, true});
            // Without a register the codes are printed all the same but no one knows them, as on
            // pages that come from another installation.
            if (reg) {
                PdfVerify::Lookup &l = reg->rows[code];
                l.known = true;
                l.transcriptNo = u"ZJW-2026-1"_s;
                l.title = u"谈话笔录"_s;
                l.version = version;
                l.page = page.number;
                l.pageText = text;
            }
        }
        // Overwritten by each print: a test that prints twice compares with the number of pages of
        // the last one.
        m_pageCount = int(pages.result.model.pages.size());
        const QString file = path(name);
        QString error;
        EXPECT_TRUE(Printing::writePdf(pages.result.model, file, &error)) << error.toStdString();
        return file;
    }

    // Gives an empty string when the program is not installed, by which the tests skip or leave
    // out a case.
    static QString tool(const QString &name) { return QStandardPaths::findExecutable(name); }
    static int run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(60000);
        // A crash becomes -1, so that it cannot pass for the exit code 0 the callers expect.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // Reduces a result to its verdicts in page order, so one comparison covers both the number of
    // pages and the verdict of each.
    static QList<Verdict> verdicts(const PdfVerify::FileResult &r)
    {
        QList<Verdict> out;
        for (const PdfVerify::PageResult &p : r.pages)
            out << p.verdict;
        return out;
    }

    const QByteArray m_secret = QByteArray(32, 's');
    // The %1 is filled in by talk(). The sentence mixes Chinese, digits, Latin letters and a
    // character outside the BMP, all of which have to come back from the PDF unchanged for a page
    // to match.
    const QString m_answer = u"答：这是第%1个回答，我叫吉𠮷，2019年3月买了USB设备，后来交给了同事保管。"_s;
    int m_pageCount = 0;
};

} // namespace

TEST_F(PdfVerifyTest, GeneratedPdfVerifiesPageByPage)
{
    Register reg;
    reg.currentVersion = 3;
    const QString pdf = printVersion(talk(m_answer), 3, m_secret, &reg, u"v3.pdf"_s);
    ASSERT_GE(m_pageCount, 3);
    const PdfVerify::FileResult r = PdfVerify::checkFile(pdf, reg.lookUp());
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(verdicts(r), QList<Verdict>(m_pageCount, Verdict::Current));
    EXPECT_TRUE(r.allCurrent());
    for (const PdfVerify::PageResult &p : r.pages) {
        // The page number registered with the code must agree with the place of the page in the
        // file.
        EXPECT_EQ(p.lookup.page, p.pdfPage);
        EXPECT_TRUE(reg.rows.contains(p.code));
    }
    EXPECT_EQ(PdfVerify::describe(r.pages[1]), u"第2页：与笔录ZJW-2026-1（谈话笔录）第3版第2页相符，是当前版本。"_s);

    // The version printed is kept but no longer the current one; then the
    // transcript is deleted.
    reg.currentVersion = 4;
    // Neither the file nor the rows have changed since the first check; only the state of the
    // transcript has, so the verdict must come from the lookup and not from anything in the PDF.
    PdfVerify::FileResult older = PdfVerify::checkFile(pdf, reg.lookUp());
    EXPECT_EQ(verdicts(older), QList<Verdict>(m_pageCount, Verdict::Older));
    EXPECT_FALSE(older.allCurrent());
    EXPECT_TRUE(PdfVerify::describe(older.pages[0]).endsWith(u"但这是旧版本，该笔录现为第4版。"_s));
    // currentVersion is still 4 here, so the pages are of an older version too; that the
    // transcript is gone takes precedence.
    reg.exists = false;
    EXPECT_EQ(verdicts(PdfVerify::checkFile(pdf, reg.lookUp())), QList<Verdict>(m_pageCount, Verdict::Deleted));

    // Another user's transcript: known, but its text is not compared.
    reg.exists = true;
    reg.currentVersion = 3;
    reg.shown = false;
    const PdfVerify::FileResult hidden = PdfVerify::checkFile(pdf, reg.lookUp());
    EXPECT_EQ(verdicts(hidden), QList<Verdict>(m_pageCount, Verdict::NotShown));
    EXPECT_FALSE(hidden.allCurrent());
    // The character is part of the subject's name and of every answer, so finding it would mean
    // that the description gave away text of the page.
    EXPECT_FALSE(PdfVerify::describe(hidden.pages[0]).contains(u"吉"_s));
}

TEST_F(PdfVerifyTest, PageOfAnOlderVersionAmongCurrentOnes)
{
    Register reg;
    reg.currentVersion = 2;
    const QString v1 = printVersion(talk(m_answer), 1, m_secret, &reg, u"v1.pdf"_s);
    Transcript changed = talk(m_answer);
    changed.paragraphs.last() = u"答：最后一个回答改过了。"_s;
    // Registered beside version 1 but not checked itself. It shows that the codes of version 1
    // still lead to version 1 when the register also knows the newer pages.
    printVersion(changed, 2, m_secret, &reg, u"v2.pdf"_s);
    const PdfVerify::FileResult r = PdfVerify::checkFile(v1, reg.lookUp());
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(verdicts(r), QList<Verdict>(m_pageCount, Verdict::Older));
    EXPECT_EQ(r.pages.last().lookup.version, 1);
}

TEST_F(PdfVerifyTest, PageWhoseContentStreamWasEditedIsAlteredAlone)
{
    const QString qpdf = tool(u"qpdf"_s);
    if (qpdf.isEmpty())
        GTEST_SKIP() << "qpdf is not installed";
    Register reg;
    reg.currentVersion = 1;
    const QString pdf = printVersion(talk(m_answer), 1, m_secret, &reg, u"print.pdf"_s);
    ASSERT_GE(m_pageCount, 3);

    // Page 2's content uncompressed; in its last text-showing array, two
    // glyph codes of different characters swap places.
    const QString qdf = path(u"print.qdf"_s), altered = path(u"altered.pdf"_s);
    // In this form qpdf writes the streams uncompressed and puts a comment before the contents of
    // each page, which the search below relies on.
    ASSERT_EQ(run(qpdf, {u"--qdf"_s, u"--object-streams=disable"_s, pdf, qdf}), 0);
    QFile f(qdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    const qsizetype from = bytes.indexOf("%% Contents for page 2\n");
    // The end of the stream bounds the search, so that the edit cannot land on another page.
    const qsizetype to = bytes.indexOf("endstream", from);
    ASSERT_GT(from, 0);
    // Matches the start of a text-showing array and captures its first two glyph codes, four hex
    // digits each.
    static const QRegularExpression glyphs(u"\\[<([0-9A-Fa-f]{4})([0-9A-Fa-f]{4})"_s);
    const QString content = QString::fromLatin1(bytes.mid(from, to - from));
    qsizetype at = -1;
    for (QRegularExpressionMatchIterator it = glyphs.globalMatch(content); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Equal codes are passed over, as swapping them would change nothing. Since at is
        // overwritten by each later match, the last suitable pair on the page is the one that is
        // used.
        if (m.captured(1) != m.captured(2))
            at = m.capturedStart(1);
    }
    ASSERT_GE(at, 0);
    const QByteArray pair = bytes.mid(from + at, 8);
    // The two halves of the eight digits change places: 00410042 becomes 00420041. The length
    // stays the same, so nothing behind it in the file moves.
    bytes.replace(from + at, 8, QByteArray(pair.mid(4, 4) + pair.left(4)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    ASSERT_EQ(run(qpdf, {qdf, altered}), 0);

    const PdfVerify::FileResult r = PdfVerify::checkFile(altered, reg.lookUp());
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    QList<Verdict> expected(m_pageCount, Verdict::Current);
    expected[1] = Verdict::Altered;
    ASSERT_EQ(verdicts(r), expected);
    const PdfVerify::PageResult &page = r.pages[1];
    // The edit was made in the last suitable text on the page, so the first difference has to lie
    // below the first row.
    EXPECT_GT(page.row, 1);
    EXPECT_NE(page.printedContext, page.issuedContext);
    // Swapping two glyphs neither adds nor removes a character, so both excerpts have the same
    // length and differ only in content.
    EXPECT_EQ(page.printedContext.size(), page.issuedContext.size());
    const QString said = PdfVerify::describe(page);
    EXPECT_TRUE(said.startsWith(u"第2页：页面文字已被改动（校验码"_s)) << said.toStdString();
    EXPECT_TRUE(said.contains(u"第1版第2页）：第%1行起不同"_s.arg(page.row))) << said.toStdString();
    EXPECT_FALSE(r.allCurrent());
}

TEST_F(PdfVerifyTest, AnotherInstallationsPagesAndPagesWithoutCodeAreUnknown)
{
    Register reg;
    reg.currentVersion = 1;
    // Fills the register with the same text and version under our own secret, so the verdict on
    // the other file comes from its codes and not from an empty register.
    printVersion(talk(m_answer), 1, m_secret, &reg, u"ours.pdf"_s);
    const QString theirs = printVersion(talk(m_answer), 1, QByteArray(32, 'x'), nullptr, u"theirs.pdf"_s);
    const PdfVerify::FileResult r = PdfVerify::checkFile(theirs, reg.lookUp());
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(verdicts(r), QList<Verdict>(m_pageCount, Verdict::Unknown));
    EXPECT_TRUE(PdfVerify::describe(r.pages[0]).contains(u"未知"_s));

    // A page printed without a code.
    const TranscriptPages plain = composeTranscript(m_home, talk(m_answer));
    ASSERT_TRUE(Printing::writePdf(plain.result.model, path(u"plain.pdf"_s)));
    const PdfVerify::FileResult none = PdfVerify::checkFile(path(u"plain.pdf"_s), reg.lookUp());
    EXPECT_EQ(verdicts(none), QList<Verdict>(m_pageCount, Verdict::NoCode));
    EXPECT_EQ(PdfVerify::describe(none.pages[0]), u"第1页：页面上没有校验码。"_s);

    // A scanned page: a picture, no text at all.
    Printing::PageModel scan = plain.result.model;
    // One page is kept, and its texts and lines are removed, which leaves a valid PDF page with
    // nothing to read.
    scan.pages.resize(1);
    scan.pages[0].texts.clear();
    scan.pages[0].body.clear();
    ASSERT_TRUE(Printing::writePdf(scan, path(u"scan.pdf"_s)));
    const PdfVerify::FileResult scanned = PdfVerify::checkFile(path(u"scan.pdf"_s), reg.lookUp());
    ASSERT_EQ(verdicts(scanned), QList<Verdict>{Verdict::NoCode});
    // The verdict is NoCode as for the page above, but the wording differs: where there is no text
    // at all the user is told to type in the code from the foot.
    EXPECT_EQ(PdfVerify::verdict(scanned.pages[0]),
              u"页面上没有可以读取的文字（如扫描件），请输入页脚的校验码校验。"_s);

    // The register cannot be read.
    const PdfVerify::FileResult failed = PdfVerify::checkFile(theirs, [](const QString &) {
        // An error in the lookup is not the same as a code that is not found: known is left at its
        // default here too, yet the pages must not be called unknown.
        PdfVerify::Lookup l;
        l.error = u"数据库连接已断开。"_s;
        return l;
    });
    EXPECT_EQ(verdicts(failed), QList<Verdict>(m_pageCount, Verdict::LookupFailed));
    EXPECT_TRUE(PdfVerify::describe(failed.pages[0]).endsWith(u"数据库连接已断开。"_s));
}

TEST_F(PdfVerifyTest, UnreadablePdfGivesItsReason)
{
    Register reg;
    const QString good = printVersion(talk(m_answer), 1, m_secret, &reg, u"good.pdf"_s);
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Returns the path so that it can be called inside the list of cases. With empty content the
    // file is still created, with a size of zero.
    auto write = [this](const QString &name, const QByteArray &content) {
        QFile out(path(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        return path(name);
    };
    struct Case
    {
        // The reason is only a fragment that the message has to contain, not the whole of it.
        QString file, reason;
    };
    QList<Case> cases = {
        {path(u"missing.pdf"_s), u"不存在"_s},
        {write(u"empty.pdf"_s, {}), u"文件是空的"_s},
        {write(u"text.pdf"_s, "这不是PDF"), u"不是可以读取的PDF文件"_s},
        {write(u"half.pdf"_s, bytes.left(bytes.size() / 3)), u"PDF"_s},
        {write(u"noise.pdf"_s, "%PDF-1.7\n" + QByteArray(5000, '\x9c')), u"不是可以读取的PDF文件"_s},
    };
    const QString qpdf = tool(u"qpdf"_s);
    // The locked file can only be made with qpdf, so without it the remaining cases still run. The
    // first two arguments after --encrypt are the user's and the owner's password, 256 is the key
    // length, and the double dash ends the encryption options.
    if (!qpdf.isEmpty()) {
        ASSERT_EQ(run(qpdf, {u"--encrypt"_s, u"user"_s, u"owner"_s, u"256"_s, u"--"_s, good, path(u"locked.pdf"_s)}),
                  0);
        cases.append({path(u"locked.pdf"_s), u"PDF文件已加密"_s});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const PdfVerify::FileResult r = PdfVerify::checkFile(c.file, reg.lookUp());
        if (r.error.isEmpty()) {
            // What the reader could still make of a cut file is checked as any PDF.
            EXPECT_FALSE(r.allCurrent());
            continue;
        }
        // A reason and page results exclude each other: a file that could not be read lists no
        // page.
        EXPECT_TRUE(r.pages.isEmpty());
        EXPECT_TRUE(r.error.contains(c.reason)) << r.error.toStdString();
        EXPECT_EQ(PdfVerify::describe(r), r.error);
    }
}

TEST(PdfVerifyCompare, FirstDifferenceLeavesBlanksOutAndKeepsCharactersWhole)
{
    struct Case
    {
        QString printed, issued;
        // The position of the first difference, counted without blanks and line breaks; -1 when
        // the texts are equal.
        qsizetype at;
    };
    // In the second case 甲, 乙, 丙 and 丁 are 0 to 3, since the line break is not counted, so the
    // answer is 3. In the third the printed text ends after two characters, which makes the end
    // itself, 2, the difference. In the fourth the QChars first differ at 2, in the middle of a
    // pair, and the answer goes back to its start at 1.
    const QList<Case> cases = {
        {u"甲乙\n丙丁\n"_s, u"甲 乙丙\n丁"_s, -1},
        {u"甲乙\n丙丁\n"_s, u"甲乙\n丙戊\n"_s, 3},
        {u"甲乙\n"_s, u"甲乙\n丙\n"_s, 2},
        {u"吉𠮷\n"_s, u"吉𠮾\n"_s, 1}, // the pairs share their first half
        {QString(), QString(), -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PdfVerify::firstDifference(c.printed, c.issued), c.at) << c.printed.toStdString();
}

namespace {

// The whole road: a stored transcript exported with its codes registered,
// corrected and exported again, its PDFs checked by the program and by
// qindral-cli.
class PdfVerifyStoreTest : public DatabaseTestHome
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DatabaseTestHome::SetUp());
        m_session->user.number = u"zhang"_s;
        // Registers both users, because the tool asks for a password: cli() sends the user number
        // followed by -pw.
        ASSERT_TRUE(addZhangAndLi(m_session->database()));
        ASSERT_TRUE(writeIni(path(u"sys/dysz.ini"_s), u"页脚设置"_s, u"footer_jym"_s, u"1"_s));
        m_transcript = talk(u"答：这是第%1个回答，情况属实，没有隐瞒。"_s);
        m_transcript.title = u"关于与吉𠮷核实情况的笔录"_s;
        // The stored transcript replaces the unsaved one, since the tests compare its number with
        // what the check reports and save it again as the next version.
        m_transcript = save(m_transcript, QDateTime(QDate(2026, 3, 9), QTime(10, 5)));
    }

    Transcript save(Transcript t, const QDateTime &when)
    {
        return saveTranscriptAs(m_session->database(), t, u"zhang"_s, when);
    }

    // Prints m_transcript as it stands at the moment, while the version is taken from the caller;
    // the two have to belong together. The dialog is never shown, as exporting does not need it on
    // screen.
    QString exportPdf(const QString &name, int version, const QString &footMark = {})
    {
        PreviewSource source;
        source.transcript = m_transcript;
        source.version = version;
        PrintPreviewDialog preview(*m_session, source);
        preview.setFootMark(footMark);
        const QString file = path(name);
        EXPECT_TRUE(preview.exportPdf(file)) << m_messages.texts().join(u'\n').toStdString();
        return file;
    }

    PdfVerify::FileResult check(const QString &pdf, const QString &user = u"zhang"_s)
    {
        // The lookup is built anew for each check from the database, so saves made between two
        // checks are seen.
        return PdfVerify::checkFile(
            pdf, PdfVerify::registerLookUp(m_session->database(), *CheckCode::installationSecret(m_home), user));
    }

    int cli(const QStringList &files, QString *output, const QString &user = u"zhang"_s,
            const QString &program = QStringLiteral(QINDRAL_BIN_DIR "/qindral-cli"))
    {
        QStringList args{u"verify"_s, u"--home"_s, m_home};
        // An empty user leaves the option out altogether, which is how the tests run the tool
        // without anyone logged in.
        if (!user.isEmpty())
            args << u"--user"_s << user;
        QProcess p;
        startCli(p, args + files, user.toUtf8() + "-pw\n", program);
        EXPECT_TRUE(p.waitForFinished(60000));
        *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        // A crash becomes -1 and matches neither 0, which the tests expect when every page is
        // current, nor 1.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    Transcript m_transcript;
};

// Does what the helper in PdfVerifyTest does; that one is a protected member and out of reach for
// the tests of this fixture.
QList<Verdict> verdictsOf(const PdfVerify::FileResult &r)
{
    QList<Verdict> out;
    for (const PdfVerify::PageResult &p : r.pages)
        out << p.verdict;
    return out;
}

} // namespace

TEST_F(PdfVerifyStoreTest, PrintedVersionsAreCheckedAgainstTheRegister)
{
    const QString first = exportPdf(u"first.pdf"_s, 1);
    const PdfVerify::FileResult r = check(first);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    const qsizetype pages = r.pages.size();
    ASSERT_GE(pages, 2);
    EXPECT_EQ(verdictsOf(r), QList<Verdict>(pages, Verdict::Current)) << PdfVerify::describe(r).toStdString();
    EXPECT_EQ(r.pages.last().lookup.transcriptNo, m_transcript.number);

    // Another user learns that the codes are known, not the text.
    EXPECT_EQ(verdictsOf(check(first, u"li"_s)), QList<Verdict>(pages, Verdict::NotShown));

    m_transcript.paragraphs.last() = u"答：这一句改过了。"_s;
    m_transcript = save(m_transcript, QDateTime(QDate(2026, 3, 9), QTime(11, 0)));
    // The file is the one checked before. The save in between has made version 2 current, so its
    // pages turn from current to older without having changed, even those whose text is the same
    // in both versions.
    const PdfVerify::FileResult older = check(first);
    EXPECT_EQ(verdictsOf(older), QList<Verdict>(pages, Verdict::Older));
    EXPECT_TRUE(PdfVerify::describe(older.pages[0]).endsWith(u"该笔录现为第2版。"_s))
        << PdfVerify::describe(older.pages[0]).toStdString();
    const QString second = exportPdf(u"second.pdf"_s, 2);

    // The session is given up before the tool opens the same home. From here on check(), save()
    // and exportPdf() can no longer be used, as they dereference it.
    m_session.reset();
    QString output;
    EXPECT_EQ(cli({second}, &output), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(u"第1页：与笔录"_s + m_transcript.number)) << output.toStdString();
    // With another user's password the page texts are not shown.
    {
        QProcess p;
        // Started directly because cli() derives the password from the user, and here the two must
        // not match.
        startCli(p, {u"verify"_s, u"--home"_s, m_home, u"--user"_s, u"zhang"_s, second}, "li-pw\n");
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString refused = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(refused.contains(u"密码不正确"_s)) << refused.toStdString();
        EXPECT_FALSE(refused.contains(u"第1页"_s)) << refused.toStdString();
    }
    // One file with older pages decides the exit code of the whole run, although the other one is
    // entirely current.
    EXPECT_EQ(cli({second, first}, &output), 1);
    EXPECT_TRUE(output.contains(u"但这是旧版本，该笔录现为第2版。"_s)) << output.toStdString();
    // Without a user the texts are not compared: no page counts as checked.
    EXPECT_EQ(cli({second}, &output, QString()), 1);
    EXPECT_TRUE(output.contains(u"有效，是当前版本；只有笔录的制作人和管理员可以比对页面文字。"_s))
        << output.toStdString();
    // Without a user the number of the transcript is withheld as well, not just the text.
    EXPECT_FALSE(output.contains(m_transcript.number)) << output.toStdString();
    // Opening it for writing creates the file, and the temporary closes it at once, which leaves
    // it empty.
    QFile(path(u"broken.pdf"_s)).open(QIODevice::WriteOnly);
    EXPECT_EQ(cli({path(u"broken.pdf"_s)}, &output), 1);
    EXPECT_TRUE(output.contains(u"文件是空的"_s)) << output.toStdString();
}

// The PDF reader is a library of its own beside the tool: a copy of the tool
// without it says why it cannot read the file and counts no page as checked.
TEST_F(PdfVerifyStoreTest, WithoutItsReaderTheToolCountsNoPageAsChecked)
{
    const QString pdf = exportPdf(u"printed.pdf"_s, 1);
    m_session.reset();
    QDir().mkpath(path(u"copy/bin"_s));
    const QString copy = path(u"copy/bin/qindral-cli"_s);
    // Copied alone into a directory of its own, so that there is no reader beside it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QINDRAL_BIN_DIR "/qindral-cli"), copy));
    QString output;
    EXPECT_EQ(cli({pdf}, &output, u"zhang"_s, copy), 1);
    EXPECT_TRUE(output.contains(u"无法读取PDF文件：程序的PDF读取组件（libqindral_pdfreader.so）不存在。"_s))
        << output.toStdString();
    EXPECT_FALSE(output.contains(u"第1页"_s)) << output.toStdString();
    // Beside the tool, the same copy reads the pages.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QINDRAL_BIN_DIR "/libqindral_pdfreader.so"),
                            path(u"copy/bin/libqindral_pdfreader.so"_s)));
    // Only the library has been added since the failed run, so its absence is shown to have been
    // the sole cause.
    EXPECT_EQ(cli({pdf}, &output, u"zhang"_s, copy), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(u"第1页：与笔录"_s + m_transcript.number)) << output.toStdString();
}

// A kept version printed again carries its mark in the foot, in the row of
// the code: the mark is part of the page's text, the code's caption is not.
TEST_F(PdfVerifyStoreTest, KeptVersionPrintedWithItsMarkIsAnOlderOne)
{
    const Transcript first = m_transcript;
    m_transcript.paragraphs.first() = u"问：第一个问题改过了。"_s;
    m_transcript = save(m_transcript, QDateTime(QDate(2026, 3, 9), QTime(11, 0)));
    const Transcript current = m_transcript;
    // exportPdf() prints m_transcript, so the content of version 1 is put back for the print and
    // the current one returned to its place afterwards.
    m_transcript = first;
    const QString mark = VersionMark::text(1, QDateTime(QDate(2026, 3, 9), QTime(10, 5)));
    const QString kept = exportPdf(u"kept.pdf"_s, 1, mark);
    m_transcript = current;

    const PdfVerify::FileResult r = check(kept);
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    ASSERT_GE(r.pages.size(), 2);
    EXPECT_EQ(verdictsOf(r), QList<Verdict>(r.pages.size(), Verdict::Older)) << PdfVerify::describe(r).toStdString();
    for (const PdfVerify::PageResult &p : r.pages) {
        // Both sides go through coveredText(), so the mark is compared in the form the code covers
        // and not by its spacing in the foot.
        EXPECT_TRUE(CheckCode::coveredText(p.lookup.pageText).endsWith(CheckCode::coveredText(mark)))
            << p.lookup.pageText.toStdString();
        EXPECT_FALSE(p.lookup.pageText.contains(u"校验码"_s));
    }
}

TEST_F(PdfVerifyStoreTest, OpenPdfInTheCheckWindowListsEveryPage)
{
    const QString first = exportPdf(u"first.pdf"_s, 1);
    m_transcript.paragraphs.last() = u"答：这一句改过了。"_s;
    m_transcript = save(m_transcript, QDateTime(QDate(2026, 3, 9), QTime(11, 0)));
    const QString second = exportPdf(u"second.pdf"_s, 2);
    QFile(path(u"broken.pdf"_s)).open(QIODevice::WriteOnly);

    ProgramWindows windows(*m_session);
    MainWindow &main = windows.mainWindow();
    main.resize(1366, 768);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::mouseClick(main.findChild<QAbstractButton *>(mainEntry(Entry::CheckCodes).objectName), Qt::LeftButton);
    auto *page = qobject_cast<CheckCodePage *>(main.dockedPage(Entry::CheckCodes));
    ASSERT_NE(page, nullptr);
    auto *open = page->findChild<QPushButton *>(u"btnOpenPdf"_s);
    auto *grid = page->findChild<QTableWidget *>(u"grdResults"_s);
    auto *detail = page->findChild<QPlainTextEdit *>(u"txtResult"_s);
    ASSERT_TRUE(open && grid && detail);
    EXPECT_EQ(open->text(), u"打开PDF…"_s);
    ASSERT_TRUE(QTest::qWaitFor([open] { return !open->rect().isEmpty(); })); // laid out once shown

    // The answer is queued before the click, because the file dialog is asked for while the click
    // is being handled.
    FileDialogs::queueAnswer(second);
    QTest::mouseClick(open, Qt::LeftButton);
    // An empty queue proves that the button did ask for a file and took the answer.
    EXPECT_FALSE(FileDialogs::hasQueuedAnswers());
    const int pages = grid->rowCount();
    ASSERT_GE(pages, 2);
    // Rows count from 0 and pages from 1, hence the row + 1 in the texts expected below.
    for (int row = 0; row < pages; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(grid->item(row, 0)->text().startsWith(u"第%1页 "_s.arg(row + 1)));
        EXPECT_EQ(grid->item(row, 1)->text(), u"相符，当前版本"_s);
        EXPECT_EQ(
            grid->item(row, 1)->toolTip(),
            u"与笔录%1（%2）第2版第%3页相符，是当前版本。"_s.arg(m_transcript.number, m_transcript.title).arg(row + 1));
        EXPECT_NE(grid->item(row, 1)->foreground().color(), QColor(Qt::darkRed));
    }
    // The chosen page's verdict, then what the register says of its code.
    EXPECT_TRUE(detail->toPlainText().startsWith(u"第1页：与笔录"_s)) << detail->toPlainText().toStdString();
    EXPECT_TRUE(detail->toPlainText().contains(u"版本：第2版　页码：第1页"_s)) << detail->toPlainText().toStdString();

    // The print of the first version: every page an older one, in red.
    FileDialogs::queueAnswer(first);
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_GE(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 1)->text(), u"相符，旧版本（现为第2版）"_s);
    EXPECT_TRUE(grid->item(0, 1)->toolTip().endsWith(u"但这是旧版本，该笔录现为第2版。"_s));
    EXPECT_EQ(grid->item(0, 1)->foreground().color(), QColor(Qt::darkRed));

    // A damaged file: its reason, and no pages.
    FileDialogs::queueAnswer(path(u"broken.pdf"_s));
    QTest::mouseClick(open, Qt::LeftButton);
    // The rows of the file checked before must go, or they would be taken for results of the
    // damaged one.
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_TRUE(m_messages.lastText().startsWith(u"文件是空的"_s)) << m_messages.lastText().toStdString();

    // A cancelled dialog changes nothing.
    FileDialogs::queueAnswer(second);
    // The damaged file has left the grid empty, so a good one is loaded first; otherwise an
    // unchanged grid could not be told from a cleared one.
    QTest::mouseClick(open, Qt::LeftButton);
    FileDialogs::queueAnswer(QString());
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_EQ(grid->rowCount(), pages);
}
