// The check codes of printed pages: issued when a stored transcript is
// exported, read back from the PDF and looked up.
#include "cliprocess.h"
#include "modal.h"
#include "savetranscript.h"
#include "testhome.h"
#include "testusers.h"

#include "app/mainentries.h"
#include "app/mainwindow.h"
#include "app/programwindows.h"
#include "authoring/transcripthistory.h"
#include "authoring/transcriptstore.h"
#include "authoring/ui/transcripteditor.h"
#include "core/database.h"
#include "core/utilities.h"
#include "printing/checkcode.h"
#include "printing/pagecodes.h"
#include "printing/pagetext.h"
#include "printing/ui/printpreviewdialog.h"
#include "records/codeverify.h"
#include "records/ui/checkcodepage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Stores one transcript of user zhang and gives the tests a chain to work with: exportPdf writes
// the PDF and so issues codes, codesIn reads them back from the file, lookUp asks the register
// about them. An ini setting turns codes on or off, so a test calls switchCodes before it builds a
// preview.
class CheckCodesTest : public DatabaseTestHome
{
protected:
    void SetUp() override
    {
        // A failed ASSERT leaves just the function it stands in, so without this wrapper the
        // set-up would go on after the base class had failed.
        ASSERT_NO_FATAL_FAILURE(DatabaseTestHome::SetUp());
        m_session->user.number = u"zhang"_s;
        ASSERT_TRUE(addZhangAndLi(m_session->database()));
        m_transcript.title = u"关于与王五核实情况的笔录"_s;
        m_transcript.category = u"谈话笔录"_s;
        m_transcript.start = QDateTime(QDate(2026, 3, 9), QTime(9, 0));
        m_transcript.end = QDateTime(QDate(2026, 3, 9), QTime(10, 0));
        m_transcript.subject.name = u"王五"_s;
        m_transcript.subject.idCardNo = u"11010519491231002X"_s;
        m_transcript.place = u"谈话室"_s;
        // Thirty questions with their answers make 60 paragraphs, enough for the two pages or more
        // that the tests ask for.
        for (int i = 1; i <= 30; ++i)
            m_transcript.paragraphs << u"问：第%1个问题，请你如实说明有关情况。"_s.arg(i)
                                    << u"答：这是第%1个回答，情况属实，没有隐瞒。"_s.arg(i);
        // The stored copy replaces the one built here, because it carries the number and row id
        // that exports and lookups are compared with.
        m_transcript = save(m_transcript, QDateTime(QDate(2026, 3, 9), QTime(10, 5)));
    }

    Transcript save(Transcript t, const QDateTime &when)
    {
        // Saving a transcript that already has its row id adds a version: SetUp makes version 1,
        // one more call version 2.
        return saveTranscriptAs(m_session->database(), t, u"zhang"_s, when);
    }

    void switchCodes(bool on)
    {
        ASSERT_TRUE(writeIni(path(u"sys/dysz.ini"_s), u"页脚设置"_s, u"footer_jym"_s, on ? u"1"_s : u"0"_s));
    }

    // Exports the transcript as it is stored now, as version `version`.
    QString exportPdf(const QString &name, int version)
    {
        PreviewSource source;
        source.transcript = m_transcript;
        source.version = version;
        PrintPreviewDialog preview(*m_session, source);
        const QString file = path(name);
        EXPECT_TRUE(preview.exportPdf(file)) << m_messages.texts().join(u'\n').toStdString();
        return file;
    }

    // The codes printed in the PDF, one per page in page order ("" for a page without one).
    static QStringList codesIn(const QString &pdf)
    {
        QProcess p;
        p.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
        EXPECT_TRUE(p.waitForFinished(30000));
        // pdftotext ends a page with a form feed, so the output of two pages splits into three
        // pieces. The last one is blank and must go, or it would count as a third page without a
        // code.
        QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        static const QRegularExpression code(u"校验码([2-9A-HJ-NP-Z]{4}-[2-9A-HJ-NP-Z]{4}-[2-9A-HJ-NP-Z]{4})"_s);
        QStringList out;
        for (QString &page : pages) {
            // pdftotext spaces the half-cell characters apart.
            const auto m = code.match(page.remove(u' '));
            // A page without a code still gets an entry, so that index i stays page i + 1.
            out << (m.hasMatch() ? m.captured(1) : QString());
        }
        return out;
    }

    qlonglong issuedRows()
    {
        return Db::scalar(m_session->database(), u"select count(*) from thxx_jym"_s).toLongLong();
    }

    QByteArray secret() { return *CheckCode::installationSecret(m_home); }

    CodeVerify::Result lookUp(const QString &typed, const QString &user = u"zhang"_s)
    {
        return CodeVerify::lookUp(m_session->database(), secret(), typed, user);
    }

    Transcript m_transcript;
};

} // namespace

TEST_F(CheckCodesTest, ACodeReadBackFromThePdfNamesTranscriptVersionAndPage)
{
    switchCodes(true);
    {
        // A preview alone issues nothing.
        PreviewSource source;
        source.transcript = m_transcript;
        source.version = 1;
        PrintPreviewDialog preview(*m_session, source);
        // The codes are already worked out here, so the count of 0 below shows that working them
        // out and entering them in the register are separate steps.
        ASSERT_GE(preview.pages().checkCodes.pages.size(), 2);
    }
    EXPECT_EQ(issuedRows(), 0);

    const QStringList codes = codesIn(exportPdf(u"first.pdf"_s, 1));
    ASSERT_GE(codes.size(), 2);
    // codesIn returns an entry per page, so equal counts mean one register row per page.
    EXPECT_EQ(issuedRows(), codes.size());
    for (int i = 0; i < codes.size(); ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_FALSE(codes[i].isEmpty());
        // Typed from paper: lower case, with blanks.
        const CodeVerify::Result r = lookUp(u" "_s + codes[i].toLower().replace(u'-', u' ') + u" "_s);
        ASSERT_TRUE(r.known) << CodeVerify::describe(r).toStdString();
        EXPECT_EQ(r.transcriptNo, m_transcript.number);
        EXPECT_EQ(r.transcriptId, m_transcript.rowId);
        EXPECT_EQ(r.title, m_transcript.title);
        EXPECT_EQ(r.version, 1);
        EXPECT_EQ(r.page, i + 1);
        EXPECT_EQ(r.issuedBy, u"zhang"_s);
        EXPECT_TRUE(r.current);
        EXPECT_TRUE(CheckCode::coveredText(r.pageText).contains(u"第%1页"_s.arg(i + 1))) << r.pageText.toStdString();
        EXPECT_FALSE(r.pageText.contains(u"校验码"_s)); // the code does not cover itself
    }
    EXPECT_TRUE(lookUp(codes[0]).pageText.contains(u"王五"_s));
    EXPECT_EQ(CodeVerify::describe(lookUp(codes[0])).section(u'\n', 0, 0),
              u"校验码 "_s + codes[0] + u"：有效，是该笔录的当前版本。"_s);

    // The same pages again issue no new codes.
    EXPECT_EQ(codesIn(exportPdf(u"again.pdf"_s, 1)), codes);
    // A code is worked out from the secret, number, version, page and page text (see
    // CheckCode::code in the next test), with no time among them. Equal pages give equal codes,
    // and these find their rows already there.
    EXPECT_EQ(issuedRows(), codes.size());

    // After a correction the first print is an older version.
    m_transcript.paragraphs[0] = u"问：第1个问题，请你如实说明你所知道的情况。"_s;
    m_transcript = save(m_transcript, QDateTime(QDate(2026, 3, 9), QTime(11, 0)));
    const CodeVerify::Result old = lookUp(codes[0]);
    ASSERT_TRUE(old.known);
    EXPECT_FALSE(old.current);
    EXPECT_EQ(old.version, 1);
    EXPECT_EQ(old.currentVersion, 2);
    EXPECT_EQ(CodeVerify::verdict(old), u"有效，但不是当前版本：笔录在打印后已修改，当前为第2版。"_s);
    const QStringList second = codesIn(exportPdf(u"second.pdf"_s, 2));
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(second[0], codes[0]);
    EXPECT_TRUE(lookUp(second[0]).current);
}

// A register row is not proof by itself. The code must also agree with what this installation's
// secret gives for the row's contents, so a row with a foreign code and a row with altered text
// both count as unknown.
TEST_F(CheckCodesTest, ACodeOfAnotherInstallationOrAnEditedRowIsUnknown)
{
    switchCodes(true);
    const QStringList codes = codesIn(exportPdf(u"first.pdf"_s, 1));
    ASSERT_FALSE(codes.isEmpty());

    // Another program folder has a secret of its own: the codes printed here mean nothing there.
    QTemporaryDir other;
    // Asking for the secret of an empty folder makes one, so the optional has a value here.
    const auto otherSecret = CheckCode::installationSecret(other.path());
    ASSERT_TRUE(otherSecret.has_value());
    ASSERT_NE(*otherSecret, secret());
    EXPECT_FALSE(CodeVerify::lookUp(m_session->database(), *otherSecret, codes[0], u"zhang"_s).known);

    // A register row made with another secret, or whose page text was edited, proves nothing.
    const QString text = u"第1页 伪造的页面"_s;
    // Well formed and fitting its own row, this code differs from a real one just by the secret it
    // was made with.
    const QString forged = CheckCode::code(*otherSecret, m_transcript.number, 1, 1, text);
    ASSERT_TRUE(Db::exec(
        m_session->database(),
        u"insert into thxx_jym(jym,thxx_id,AJBH,bbh,ym,ymnr,qfsj,qfyh) values(?,?,?,1,1,?,?,?)"_s,
        {forged, m_transcript.rowId.toLongLong(), m_transcript.number, text, u"2026-03-09 12:00:00"_s, u"zhang"_s}));
    // Adds one character to the stored page text and leaves the code as it was.
    ASSERT_TRUE(Db::exec(m_session->database(), u"update thxx_jym set ymnr=ymnr || '又' where jym=?"_s,
                         {CheckCode::fromTyped(codes[1])}));
    for (const QString &code : {forged, codes[1]}) {
        const CodeVerify::Result r = lookUp(code);
        EXPECT_FALSE(r.known) << code.toStdString();
        EXPECT_TRUE(r.pageText.isEmpty());
        EXPECT_TRUE(CodeVerify::verdict(r).startsWith(u"未知的校验码"_s));
    }
    EXPECT_TRUE(lookUp(codes[0]).known);
    // Not the form of a code at all (0, O, 1 and I are not in the alphabet).
    const CodeVerify::Result typo = lookUp(u"ABCD-EFGH-JK0O"_s);
    // A typing that cannot be a code leaves the code field empty, and the description quotes what
    // was typed instead.
    EXPECT_TRUE(typo.code.isEmpty());
    EXPECT_TRUE(CodeVerify::describe(typo).startsWith(u"校验码 “ABCD-EFGH-JK0O”：不是校验码。"_s));
}

TEST_F(CheckCodesTest, AnotherUserLearnsOnlyWhetherTheCodeIsValidAndCurrent)
{
    switchCodes(true);
    const QStringList codes = codesIn(exportPdf(u"first.pdf"_s, 1));
    ASSERT_FALSE(codes.isEmpty());

    const CodeVerify::Result other = lookUp(codes[0], u"li"_s);
    EXPECT_TRUE(other.known);
    EXPECT_TRUE(other.current);
    // The result itself comes back without the particulars, so a caller that prints its fields
    // directly does not show them either.
    EXPECT_FALSE(other.particularsShown);
    EXPECT_TRUE(other.pageText.isEmpty());
    EXPECT_TRUE(other.transcriptNo.isEmpty());
    EXPECT_TRUE(other.title.isEmpty());
    const QString shown = CodeVerify::describe(other);
    EXPECT_FALSE(shown.contains(m_transcript.title)) << shown.toStdString();
    EXPECT_FALSE(shown.contains(u"问：第1个问题"_s));
    EXPECT_FALSE(shown.contains(m_transcript.number));

    const CodeVerify::Result admin = lookUp(codes[0], u"admin"_s);
    EXPECT_TRUE(admin.particularsShown);
    EXPECT_TRUE(admin.pageText.contains(u"问：第1个问题"_s));

    // Deleted: still known, no longer current; the owner still sees what was printed.
    QString error;
    ASSERT_TRUE(TranscriptHistory::remove(m_session->database(), m_transcript.rowId, u"zhang"_s,
                                          QDateTime(QDate(2026, 3, 10), QTime(9, 0)), &error))
        << error.toStdString();
    // The register row outlives the transcript: title and page text are still there, while
    // transcriptExists turns false and takes current with it.
    const CodeVerify::Result gone = lookUp(codes[0]);
    EXPECT_TRUE(gone.known);
    EXPECT_FALSE(gone.transcriptExists);
    EXPECT_FALSE(gone.current);
    EXPECT_EQ(gone.title, m_transcript.title);
    EXPECT_TRUE(gone.pageText.contains(u"问：第1个问题"_s));
    EXPECT_EQ(CodeVerify::verdict(gone), u"有效，但该笔录已删除。"_s);
    EXPECT_FALSE(lookUp(codes[0], u"li"_s).current);
}

TEST_F(CheckCodesTest, WithTheSwitchOffOrForABlankFormThePagesCarryNoCode)
{
    const QStringList codes = codesIn(exportPdf(u"off.pdf"_s, 1));
    // One empty string per page is expected; an empty list would let the loop below pass without
    // checking anything.
    ASSERT_FALSE(codes.isEmpty());
    for (const QString &c : codes)
        EXPECT_TRUE(c.isEmpty()) << c.toStdString();
    EXPECT_EQ(issuedRows(), 0);

    switchCodes(true);
    PreviewSource blank;
    blank.blank = true;
    blank.kind = u"谈话笔录"_s;
    PrintPreviewDialog form(*m_session, blank);
    ASSERT_TRUE(form.pages().ok);
    EXPECT_TRUE(form.pages().checkCodes.pages.isEmpty());
    for (const Printing::Page &page : form.pages().result.model.pages)
        EXPECT_EQ(page.text(PageText::checkCodeItemName()), nullptr);

    // A draft that was never stored has no id: no code.
    Transcript draft = m_transcript;
    draft.rowId.clear();
    PrintPreviewDialog unsaved(*m_session, PreviewSource{false, draft, {}, 1, 0});
    ASSERT_TRUE(unsaved.pages().ok);
    EXPECT_TRUE(unsaved.pages().checkCodes.pages.isEmpty());
    // This export succeeds, unlike the one with a damaged secret in the next test: here no codes
    // are due, there they are due and cannot be made.
    EXPECT_TRUE(unsaved.exportPdf(path(u"draft.pdf"_s)));
    EXPECT_EQ(issuedRows(), 0);
}

// Pages that should carry codes but cannot are shown in the preview and held back from export.
// Otherwise an uncoded print would look like one made with the switch off.
TEST_F(CheckCodesTest, PagesDueACodeAreNotWrittenWhenTheSecretIsDamaged)
{
    switchCodes(true);
    QFile key(CheckCode::secretFile(m_home));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write("not a secret\n");
    // Closing writes the buffered bytes out before the preview reads the file.
    key.close();
    PreviewSource source;
    source.transcript = m_transcript;
    source.version = 1;
    PrintPreviewDialog preview(*m_session, source);
    ASSERT_TRUE(preview.pages().ok);
    EXPECT_TRUE(preview.pages().checkCodes.pages.isEmpty());
    // The first message comes from building the preview, the second from the refused export, with
    // the same words.
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.lastText().startsWith(u"无法生成校验码："_s)) << m_messages.lastText().toStdString();
    EXPECT_FALSE(preview.exportPdf(path(u"uncoded.pdf"_s)));
    EXPECT_EQ(m_messages.texts().size(), 2); // said again when the pages would go out
    EXPECT_EQ(m_messages.lastText(), m_messages.texts().first());
    EXPECT_FALSE(QFile::exists(path(u"uncoded.pdf"_s)));
    EXPECT_EQ(issuedRows(), 0);
}

TEST_F(CheckCodesTest, CheckCodeWindowTypedIntoLikeAUser)
{
    switchCodes(true);
    const QStringList codes = codesIn(exportPdf(u"first.pdf"_s, 1));
    ASSERT_GE(codes.size(), 2);

    ProgramWindows windows(*m_session);
    MainWindow &main = windows.mainWindow();
    main.resize(1366, 768);
    main.show();
    main.activateWindow();
    // Without an active window the input would not have the focus, and the hasFocus check below
    // would fail for a reason outside the page.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    auto *button = main.findChild<QAbstractButton *>(mainEntry(Entry::CheckCodes).objectName);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), u"校验笔录"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    auto *page = qobject_cast<CheckCodePage *>(main.dockedPage(Entry::CheckCodes));
    ASSERT_NE(page, nullptr);
    auto *input = page->findChild<QPlainTextEdit *>(u"edtCodes"_s);
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(input->hasFocus());

    // The first code as read from paper (lower case, blanks for dashes), a
    // second one on a new line, then a slip of the pen.
    QTest::keyClicks(input, codes[0].toLower().replace(u'-', u' '));
    // Shift with Return starts a new line, Return alone runs the check. Three lines therefore hold
    // two line breaks, and there must still be two afterwards.
    QTest::keyClick(input, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(input, codes[1]);
    QTest::keyClick(input, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(input, u"ABCD-EFGH-JKMO"_s);
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_EQ(input->toPlainText().count(u'\n'), 2); // Enter checked, it added no line

    auto *grid = page->findChild<QTableWidget *>(u"grdResults"_s);
    auto *detail = page->findChild<QPlainTextEdit *>(u"txtResult"_s);
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(0, 0)->text(), codes[0]);
    EXPECT_EQ(grid->item(0, 1)->text(), u"有效，当前版本"_s);
    EXPECT_EQ(grid->item(0, 1)->toolTip(), u"有效，是该笔录的当前版本。"_s);
    EXPECT_EQ(grid->item(2, 1)->text(), u"不是校验码"_s);
    EXPECT_TRUE(grid->item(2, 1)->toolTip().startsWith(u"不是校验码。校验码为12个字符"_s));
    // No row was chosen yet: the check itself puts the first result into the detail field.
    EXPECT_TRUE(detail->toPlainText().contains(u"笔录编号："_s + m_transcript.number));
    EXPECT_TRUE(detail->toPlainText().contains(u"版本：第1版　页码：第1页"_s));
    EXPECT_TRUE(detail->toPlainText().contains(u"王五"_s));

    // The keyboard reaches the list (past the buttons): the second row shows the second page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->findChild<QPushButton *>(u"btnCheck"_s));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->findChild<QPushButton *>(u"btnOpenPdf"_s));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_TRUE(detail->toPlainText().contains(u"页码：第2页"_s)) << detail->toPlainText().toStdString();

    // Another user learns only that the code is valid and current.
    m_session->user.number = u"li"_s;
    input->setFocus();
    QTest::keyClick(input, Qt::Key_Return);
    // Still three rows: a new check replaces the old results and does not add to them.
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(0, 1)->text(), u"有效，当前版本"_s);
    EXPECT_FALSE(detail->toPlainText().contains(u"王五"_s));
    EXPECT_FALSE(detail->toPlainText().contains(m_transcript.number));
    EXPECT_TRUE(detail->toPlainText().contains(u"只有笔录的制作人和管理员可以查看"_s));
}

// Exit codes carry the outcome: 0 when the given codes are valid and current, 1 when one of them
// is not or the user is refused, 2 when no code is given.
TEST_F(CheckCodesTest, CommandLineVerifiesCodesAndFailsUnlessAllAreCurrent)
{
    switchCodes(true);
    const QStringList codes = codesIn(exportPdf(u"first.pdf"_s, 1));
    ASSERT_GE(codes.size(), 2);
    // Each user's password is the user number and "-pw", given on standard input.
    const auto run = [this](const QStringList &args, QString *output, const std::optional<QByteArray> &input = {}) {
        // indexOf gives -1 for a missing option, so user becomes 0 and no password is sent. With
        // --user first, the option is at index 0 and user is 1, the place of the user number.
        const qsizetype user = args.indexOf(u"--user"_s) + 1;
        QProcess p;
        startCli(p, QStringList{u"verify"_s, u"--home"_s, m_home} + args,
                 input      ? *input
                 : user > 0 ? args[user].toUtf8() + "-pw\n"
                            : QByteArray());
        EXPECT_TRUE(p.waitForFinished(60000));
        *output = QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    };
    QString output;
    // A code in pieces as typed from paper counts as one.
    const QStringList second = codes[1].toLower().split(u'-');
    // The second code arrives as three arguments of four characters, which the tool has to join
    // again.
    EXPECT_EQ(run(QStringList{u"--user"_s, u"zhang"_s, codes[0]} + second, &output), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(u"校验码 "_s + codes[0] + u"：有效，是该笔录的当前版本。"_s)) << output.toStdString();
    EXPECT_TRUE(output.contains(u"校验码 "_s + codes[1] + u"：有效"_s));
    EXPECT_TRUE(output.contains(u"笔录编号："_s + m_transcript.number));
    EXPECT_TRUE(output.contains(u"版本：第1版　页码：第2页"_s));
    EXPECT_TRUE(output.contains(u"问：第1个问题"_s));
    // Without the user's password nothing is looked up and nothing shown.
    for (const QByteArray &input : {QByteArray("li-pw\n"), QByteArray()}) {
        EXPECT_EQ(run({u"--user"_s, u"zhang"_s, codes[0]}, &output, input), 1);
        EXPECT_FALSE(output.contains(u"校验码 "_s + codes[0])) << output.toStdString();
        EXPECT_FALSE(output.contains(m_transcript.number)) << output.toStdString();
    }
    // An inactive user is refused too.
    ASSERT_TRUE(Db::exec(m_session->database(), u"update sysuser set SFYX=0 where YHBH='li'"_s));
    EXPECT_EQ(run({u"--user"_s, u"li"_s, codes[0]}, &output), 1);
    EXPECT_TRUE(output.contains(u"不存在或已停用"_s)) << output.toStdString();
    EXPECT_FALSE(output.contains(u"校验码 "_s + codes[0])) << output.toStdString();
    // li is needed as an active user again for the run further down.
    ASSERT_TRUE(Db::exec(m_session->database(), u"update sysuser set SFYX=1 where YHBH='li'"_s));

    // Without a user, or as another user: valid and current, nothing of the transcript.
    EXPECT_EQ(run({codes[0]}, &output), 0) << output.toStdString();
    EXPECT_FALSE(output.contains(u"问：第1个问题"_s));
    EXPECT_FALSE(output.contains(m_transcript.number));
    EXPECT_EQ(run({u"--user"_s, u"li"_s, codes[0]}, &output), 0);
    EXPECT_FALSE(output.contains(u"问：第1个问题"_s));

    // One unknown code, or a code of an older version, fails the whole check.
    EXPECT_EQ(run({u"--user"_s, u"zhang"_s, codes[0], u"2345-6789-ABCD"_s}, &output), 1);
    // This code has the right form and alphabet, so it fails for not being in the register, unlike
    // the misspelt one in the window test.
    EXPECT_TRUE(output.contains(u"校验码 2345-6789-ABCD：未知的校验码"_s)) << output.toStdString();
    m_transcript.paragraphs[0] = u"问：第1个问题，请你如实说明你所知道的情况。"_s;
    m_transcript = save(m_transcript, QDateTime(QDate(2026, 3, 9), QTime(11, 0)));
    // The code that passed above now fails: valid alone is not enough, it must be of the current
    // version.
    EXPECT_EQ(run({u"--user"_s, u"zhang"_s, codes[0]}, &output), 1);
    EXPECT_TRUE(output.contains(u"有效，但不是当前版本：笔录在打印后已修改，当前为第2版。"_s)) << output.toStdString();
    EXPECT_EQ(run({u"--user"_s, u"nobody"_s, codes[0]}, &output), 1);
    EXPECT_EQ(run({}, &output), 2);
}

// splitTyped cuts pasted text into pieces and does not judge them: JKMO with its letter O comes
// through unchanged for the lookup to refuse.
TEST(CheckCodeTyping, PastedTextIsSplitIntoCodes)
{
    struct Case
    {
        QString typed;
        QStringList codes;
    };
    // Twelve characters make a code, with blanks or dashes inside it left out of the count, so an
    // unbroken run of 24 is cut into two. A line break ends a piece even if it is incomplete: the
    // 8 characters before the break and the 16 after it stay as they are. The label is dropped,
    // and separators alone give an empty list.
    const Case cases[] = {
        {u"ABCD-EFGH-JKMN"_s, {u"ABCD-EFGH-JKMN"_s}},
        {u"  abcd efgh jkmn  "_s, {u"abcd efgh jkmn"_s}},
        {u"校验码 ABCD-EFGH-JKMN"_s, {u"ABCD-EFGH-JKMN"_s}},
        {u"ABCD-EFGH-JKMN, 2345-6789-ABCD；XYZW XYZW XYZW"_s,
         {u"ABCD-EFGH-JKMN"_s, u"2345-6789-ABCD"_s, u"XYZW XYZW XYZW"_s}},
        {u"ABCDEFGHJKMN23456789ABCD"_s, {u"ABCDEFGHJKMN"_s, u"23456789ABCD"_s}},
        {u"ABCD-EFGH\nJKMN-2345-6789-ABCD"_s, {u"ABCD-EFGH"_s, u"JKMN-2345-6789-ABCD"_s}},
        {u"ABCD-EFGH-JKMO\r\n"_s, {u"ABCD-EFGH-JKMO"_s}},
        // Full-width and no-break spaces part codes as the ordinary blank does.
        {u"ABCD-EFGH-JKMN\u30002345-6789-ABCD"_s, {u"ABCD-EFGH-JKMN"_s, u"2345-6789-ABCD"_s}},
        {u"ABCD\u3000EFGH\u3000JKMN，2345\u00a06789 ABCD"_s, {u"ABCD EFGH JKMN"_s, u"2345 6789 ABCD"_s}},
        {u" \n ，"_s, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CodeVerify::splitTyped(c.typed), c.codes) << c.typed.toStdString();
}

// Checks that the editor hands its preview the stored row id, number and current version, as codes
// made from anything else could not be looked up.
TEST_F(CheckCodesTest, TheEditorPrintsItsStoredCurrentVersionWithItsCodes)
{
    switchCodes(true);
    // A correction makes the stored transcript its second version.
    m_transcript.paragraphs[1] = u"答：这是第1个回答，情况属实。"_s;
    m_transcript = save(m_transcript, QDateTime(QDate(2026, 3, 9), QTime(11, 0)));
    ProgramWindows windows(*m_session);
    TranscriptEditor *editor = windows.openEditor({m_transcript.rowId, EditorRequest::Mode::Correct});
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    PageCodes::CodedPages printed;
    bool exported = false;
    // Set before the click, because the click returns only after the dialog is closed; the handler
    // exports from inside it and then rejects it. The results go to locals that outlive the
    // handler.
    onNextModal<PrintPreviewDialog>([&](PrintPreviewDialog *preview) {
        printed = preview->pages().checkCodes;
        exported = preview->exportPdf(path(u"editor.pdf"_s));
        preview->reject();
    });
    QTest::mouseClick(editor->findChild<QPushButton *>(u"btnPrint"_s), Qt::LeftButton);
    // exported also stays false if no dialog came up, so this covers both failures.
    ASSERT_TRUE(exported) << m_messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(printed.transcriptId, m_transcript.rowId);
    EXPECT_EQ(printed.transcriptNo, m_transcript.number);
    EXPECT_EQ(printed.version, 2);
    const QStringList codes = codesIn(path(u"editor.pdf"_s));
    ASSERT_FALSE(codes.isEmpty());
    const CodeVerify::Result r = lookUp(codes[0]);
    ASSERT_TRUE(r.known);
    EXPECT_EQ(r.version, 2);
    EXPECT_TRUE(r.current);
    EXPECT_TRUE(r.pageText.contains(u"答：这是第1个回答，情况属实。"_s)) << r.pageText.toStdString();
    // The answer must be waiting before close, or a question box raised by it would have nobody to
    // answer it.
    m_messages.queueAnswer(MsgResult::Ok);
    editor->close();
}
