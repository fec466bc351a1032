// The whole program driven as a user drives it: log in, write a transcript in
// the editor, print it to PDF, find it again in the query and correct it.
// Windows are found by their object names, button texts and captions only.
#include "keyinput.h"
#include "testhome.h"

#include "app/mainentries.h"
#include "app/mainwindow.h"
#include "app/programwindows.h"
#include "authoring/qaalternation.h"
#include "core/database.h"
#include "core/serverdatabase.h"
#include "core/ui/filedialogs.h"
#include "core/ui/logindialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Acts on a modal window from inside its own event loop: polls until the
// active modal window is the one named, then runs the step on it. A window the
// step leaves open is rejected, so that a failing step never leaves the test
// waiting for ever.
class ModalDriver
{
public:
    ModalDriver(const QString &objectName, std::function<void(QDialog *)> step)
        : m_objectName(objectName), m_step(std::move(step))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { poll(); });
        m_deadline.start();
        m_timer.start();
    }

    bool ran() const { return m_ran; }
    bool closedByStep() const { return m_closedByStep; }

private:
    void poll()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != m_objectName || !dialog->isVisible()) {
            if (m_deadline.hasExpired(10000))
                m_timer.stop();
            return;
        }
        m_timer.stop();
        m_ran = true;
        m_step(dialog);
        m_closedByStep = !dialog->isVisible();
        if (!m_closedByStep)
            dialog->reject();
    }

    QString m_objectName;
    std::function<void(QDialog *)> m_step;
    QTimer m_timer;
    QElapsedTimer m_deadline;
    bool m_ran = false;
    bool m_closedByStep = false;
};

class Journey : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // What the program does at its start: a first start creates the
        // database and the question/answer alternation begins afresh.
        QString error;
        ASSERT_TRUE(ensureSessionDatabase(*m_session, nullptr, &error)) << error.toStdString();
        QaAlternation::reset();
    }
    void TearDown() override
    {
        Db::closeConnection(u"journey"_s);
        TestHome::TearDown();
    }

    // The visible top-level window of that object name.
    static QWidget *window(const QString &objectName)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == objectName)
                return w;
        return nullptr;
    }
    // The visible button of that text in a window.
    static QAbstractButton *button(QWidget *in, const QString &text)
    {
        for (QAbstractButton *b : in->findChildren<QAbstractButton *>())
            if (b->isVisible() && b->text() == text)
                return b;
        return nullptr;
    }
    // The tool bar button of a window's action.
    static QWidget *toolButton(QWidget *in, const QString &actionName)
    {
        auto *bar = in->findChild<QToolBar *>();
        auto *action = in->findChild<QAction *>(actionName);
        return bar && action ? bar->widgetForAction(action) : nullptr;
    }
    // Clicks a widget once it is shown and laid out, as a user can only click
    // what is on the screen.
    static void click(QWidget *w)
    {
        if (!w) {
            ADD_FAILURE() << "nothing to click";
            return;
        }
        if (!QTest::qWaitFor([w] { return w->isVisible() && !w->visibleRegion().isEmpty(); }, 2000)) {
            ADD_FAILURE() << "not on the screen: " << qPrintable(w->objectName());
            return;
        }
        QTest::mouseClick(w, Qt::LeftButton);
    }

    // Replaces the text of a box as a user does: click into it, select all, type.
    static void retype(QLineEdit *edit, const QString &text)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        typeText(edit, text);
    }

    // The stored text of the program's database, read on a connection of the test's own.
    QVariant stored(const QString &sql, const QVariantList &params = {})
    {
        const QString name = u"journey"_s;
        if (!QSqlDatabase::contains(name)) {
            QString error;
            EXPECT_TRUE(Db::openConnection(name, sessionDatabaseSettings(*m_session), &error)) << error.toStdString();
        }
        return Db::scalar(QSqlDatabase::database(name, false), sql, params);
    }

    static QStringList nonEmptyLines(const QString &text)
    {
        QStringList lines = text.split(u"\r\n"_s);
        lines.removeAll(QString());
        return lines;
    }

    static QString pdfText(const QString &file)
    {
        QProcess p;
        p.start(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s});
        if (!p.waitForFinished(30000))
            return {};
        QString text = QString::fromUtf8(p.readAllStandardOutput());
        text.remove(u' ');
        text.remove(u'\n');
        return text;
    }

    // The transcript of the journey.
    const QString m_name = u"王小明"_s;
    const QString m_question1 = u"你的工作单位是哪里？"_s;
    const QString m_answer1 = u"我在市财政局工作"_s;
    const QString m_question2 = u"你对此事是否知情？"_s;
    const QString m_answer2 = u"我不知情"_s;
    QStringList bodyLines() const
    {
        return {u"问："_s + m_question1, u"答："_s + m_answer1, u"问："_s + m_question2, u"答："_s + m_answer2};
    }

    // Logs in as the administrator through the login window.
    void logIn()
    {
        LoginDialog login(*m_session);
        ModalDriver driver(u"TfrmXTDL"_s, [](QDialog *w) {
            auto *user = w->findChild<QLineEdit *>(u"edtUserNo"_s);
            auto *password = w->findChild<QLineEdit *>(u"edtPass"_s);
            QAbstractButton *loginButton = button(w, u"登录"_s);
            ASSERT_TRUE(user && password && loginButton);
            retype(user, u"admin"_s);
            retype(password, u"907318"_s);
            click(loginButton);
        });
        ASSERT_EQ(login.exec(), QDialog::Accepted) << m_messages.lastText().toStdString();
        ASSERT_TRUE(driver.ran());
        ASSERT_TRUE(driver.closedByStep());
        EXPECT_EQ(m_session->user.number, u"admin"_s);
        EXPECT_EQ(stored(u"select count(*) from sysLog where YHBH='admin'"_s).toInt(), 1);
    }

    // Opens the transcript query from the main window's navigation column.
    void openQuery(MainWindow &mainWindow, QWidget *&query)
    {
        mainWindow.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
        QAbstractButton *group = button(&mainWindow, u"笔录管理"_s);
        ASSERT_NE(group, nullptr);
        click(group);
        QAbstractButton *queryEntry = button(&mainWindow, u"笔录查询"_s);
        ASSERT_NE(queryEntry, nullptr);
        click(queryEntry);
        query = mainWindow.findChild<QWidget *>(u"TfrmBLCX"_s);
        ASSERT_NE(query, nullptr);
        ASSERT_TRUE(query->isVisible());
    }

    // 新建 from the query: the particulars and two questions and answers
    // typed into the editor, and saved.
    void writeNewTranscript(QWidget *query, QPointer<QWidget> &editor)
    {
        // 新建: the editor opens empty.
        click(button(query, u"新建(&N)"_s));
        editor = window(u"TfrmXWBL"_s);
        ASSERT_TRUE(editor);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        auto *body = editor->findChild<QPlainTextEdit *>(u"synEditor"_s);
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->toPlainText().isEmpty());

        // The particulars, typed.
        struct Box
        {
            QString objectName;
            QString text;
        };
        const Box boxes[] = {{u"edtAJMC"_s, u"关于与王小明核实情况的笔录"_s},
                             {u"edtXM"_s, m_name},
                             {u"edtSFZH"_s, u"11010519491231002X"_s},
                             {u"edtJG"_s, u"北京"_s}};
        for (const Box &b : boxes) {
            auto *edit = editor->findChild<QLineEdit *>(b.objectName);
            ASSERT_NE(edit, nullptr) << b.objectName.toStdString();
            retype(edit, b.text);
            EXPECT_EQ(edit->text(), b.text) << b.objectName.toStdString();
        }

        // Two questions and answers: Enter starts a question, the next Enter its answer.
        QTest::mouseClick(body->viewport(), Qt::LeftButton);
        ASSERT_TRUE(body->hasFocus());
        for (const QString &paragraph : {m_question1, m_answer1, m_question2, m_answer2}) {
            QTest::keyClick(body, Qt::Key_Return);
            typeText(body, paragraph);
        }
        EXPECT_EQ(nonEmptyLines(body->toPlainText().replace(u'\n', u"\r\n"_s)), bodyLines());

        // 保存笔录.
        m_messages.clear();
        click(button(editor, u"保存笔录(&S)"_s));
        ASSERT_EQ(m_messages.lastText(), u"保存成功"_s);
        ASSERT_EQ(stored(u"select count(*) from thxx"_s).toInt(), 1);
        EXPECT_EQ(stored(u"select THDX_XM from thxx"_s).toString(), m_name);
        EXPECT_EQ(nonEmptyLines(stored(u"select THNR from thxx"_s).toString()), bodyLines());
    }

    // In the preview's 样式设置: 每页印校验码 ticked and the style saved.
    static void turnOnCheckCodes(QDialog *preview)
    {
        bool ticked = false;
        ModalDriver styleDriver(u"TfrmDYSZ"_s, [&ticked](QDialog *w) {
            QAbstractButton *codes = button(w, u"每页印校验码"_s);
            ASSERT_NE(codes, nullptr);
            EXPECT_FALSE(codes->isChecked()); // off as shipped
            click(codes);
            ticked = codes->isChecked();
            click(button(w, u"保存(&S)"_s));
        });
        click(toolButton(preview, u"btnStyle"_s));
        ASSERT_TRUE(styleDriver.ran());
        EXPECT_TRUE(styleDriver.closedByStep());
        EXPECT_TRUE(ticked);
    }

    // 打印笔录 in the editor: the preview (its page codes turned on first if
    // asked), its PDF export, closed again.
    void printToPdf(QWidget *editor, const QString &fileName = u"journey.pdf"_s, bool turnOnCodes = false)
    {
        // Through the file dialog.
        const QString pdf = path(u"导出文件/"_s + fileName);
        QString pageCount;
        ModalDriver previewDriver(u"TfrmDYYL"_s, [&pdf, &pageCount, turnOnCodes](QDialog *w) {
            if (turnOnCodes) {
                ASSERT_NO_FATAL_FAILURE(turnOnCheckCodes(w));
            }
            if (auto *count = w->findChild<QLabel *>(u"lblPageCount"_s))
                pageCount = count->text();
            QWidget *pdfButton = toolButton(w, u"btnPdf"_s);
            ASSERT_NE(pdfButton, nullptr);
            FileDialogs::queueAnswer(pdf);
            click(pdfButton);
            EXPECT_FALSE(FileDialogs::hasQueuedAnswers()); // the export asked for its file
            EXPECT_FALSE(FileDialogs::lastStartPath().contains(u"历史版本"_s))
                << FileDialogs::lastStartPath().toStdString();
            // Escape closes the preview (its tool bar's close button may sit in the
            // overflow menu on a small screen).
            QTest::keyClick(w, Qt::Key_Escape);
        });
        click(button(editor, u"打印笔录(&P)"_s));
        ASSERT_TRUE(previewDriver.ran()) << "no preview: " << m_messages.lastText().toStdString();
        EXPECT_TRUE(previewDriver.closedByStep());
        EXPECT_EQ(pageCount, u"/1"_s);
        ASSERT_TRUE(QFile::exists(pdf));
        ASSERT_FALSE(QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) << "pdftotext (poppler-utils) is needed";
        const QString printed = pdfText(pdf);
        EXPECT_TRUE(printed.contains(m_name)) << printed.toStdString();
        // Every stored sentence, as it stands now.
        for (const QString &line : nonEmptyLines(stored(u"select THNR from thxx"_s).toString()))
            EXPECT_TRUE(printed.contains(line.mid(2))) << line.toStdString() << " in " << printed.toStdString();
        EXPECT_EQ(stored(u"select count(*) from thxx"_s).toInt(), 1); // printing saved the same transcript
    }

    // Finds the transcript by the person's name in the query.
    void findByName(QWidget *query, QTableView *grid)
    {
        // Find it by the person's name: another name finds nothing, the name finds it.
        auto *nameBox = query->findChild<QLineEdit *>(u"edtTHDX_XM"_s);
        QAbstractButton *search = button(query, u"查询(&R)"_s);
        ASSERT_TRUE(nameBox && search);
        retype(nameBox, u"李四"_s);
        click(search);
        EXPECT_EQ(grid->model()->rowCount(), 0);
        retype(nameBox, m_name);
        click(search);
        ASSERT_EQ(grid->model()->rowCount(), 1);
        QStringList row;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            row << grid->model()->index(0, c).data().toString();
        EXPECT_TRUE(row.contains(m_name)) << row.join(u'|').toStdString();
        EXPECT_TRUE(row.contains(u"关于与王小明核实情况的笔录"_s)) << row.join(u'|').toStdString();
    }

    // Selects the found row and opens it with 修改.
    void openFoundRow(QWidget *query, QTableView *grid, QPointer<QWidget> &editor)
    {
        // Select the row and 修改: the editor opens with the stored transcript.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        EXPECT_EQ(grid->currentIndex().row(), 0);
        m_messages.clear();
        click(button(query, u"修改(&M)"_s));
        EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
        editor = window(u"TfrmXWBL"_s);
        ASSERT_TRUE(editor);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        auto *body = editor->findChild<QPlainTextEdit *>(u"synEditor"_s);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(editor->findChild<QLineEdit *>(u"edtXM"_s)->text(), m_name);
        ASSERT_EQ(nonEmptyLines(body->toPlainText().replace(u'\n', u"\r\n"_s)), bodyLines());
    }

    // Corrects a word of the first answer and saves: the same row holds it.
    void correctAWord(QWidget *editor)
    {
        auto *body = editor->findChild<QPlainTextEdit *>(u"synEditor"_s);
        ASSERT_NE(body, nullptr);
        // Change a word: click in front of it, select it with Shift+Right, type the new one.
        const int at = static_cast<int>(body->toPlainText().indexOf(u"财政局"_s));
        ASSERT_GE(at, 0);
        QTextCursor before = body->textCursor();
        before.setPosition(at);
        QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, body->cursorRect(before).center() + QPoint(1, 0));
        ASSERT_EQ(body->textCursor().position(), at);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(body, Qt::Key_Right, Qt::ShiftModifier);
        ASSERT_EQ(body->textCursor().selectedText(), u"财政局"_s);
        typeText(body, u"税务局"_s);
        const QString corrected = u"我在市税务局工作"_s;
        m_messages.clear();
        click(button(editor, u"保存笔录(&S)"_s));
        ASSERT_EQ(m_messages.lastText(), u"保存成功"_s);

        // The database holds the correction, in the same row.
        ASSERT_EQ(stored(u"select count(*) from thxx"_s).toInt(), 1);
        EXPECT_EQ(nonEmptyLines(stored(u"select THNR from thxx"_s).toString()),
                  (QStringList{u"问："_s + m_question1, u"答："_s + corrected, u"问："_s + m_question2,
                               u"答："_s + m_answer2}));
    }
};

TEST_F(Journey, WritePrintFindAndCorrectATranscript)
{
    ASSERT_NO_FATAL_FAILURE(logIn());
    ProgramWindows windows(*m_session);
    QWidget *query = nullptr;
    ASSERT_NO_FATAL_FAILURE(openQuery(windows.mainWindow(), query));
    auto *grid = query->findChild<QTableView *>(u"grdResult"_s);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->model()->rowCount(), 0);

    QPointer<QWidget> editor;
    ASSERT_NO_FATAL_FAILURE(writeNewTranscript(query, editor));
    ASSERT_NO_FATAL_FAILURE(printToPdf(editor));
    // Closing the editor asks first (answered OK).
    m_messages.clear();
    ASSERT_TRUE(editor->close());
    EXPECT_EQ(m_messages.lastText(), u"您确定要退出吗？退出前请确认是否保存数据！"_s);
    ASSERT_TRUE(QTest::qWaitFor([&editor] { return editor.isNull(); }, 2000));

    ASSERT_NO_FATAL_FAILURE(findByName(query, grid));
    ASSERT_NO_FATAL_FAILURE(openFoundRow(query, grid, editor));
    ASSERT_NO_FATAL_FAILURE(correctAWord(editor));
    m_messages.clear();
    ASSERT_TRUE(editor->close());
    ASSERT_TRUE(QTest::qWaitFor([&editor] { return editor.isNull(); }, 2000));
}

// The same transcript kept in its versions and checked from paper: every
// printed page carries a code, and a code read from the first print tells
// that the transcript was corrected since.
class ProvingJourney : public Journey
{
protected:
    // The check codes printed in a PDF, in page order, as they stand in the foot.
    static QStringList printedCodes(const QString &pdfText)
    {
        static const QRegularExpression code(u"校验码([2-9A-Z]{4}-[2-9A-Z]{4}-[2-9A-Z]{4})"_s);
        QStringList codes;
        for (const QRegularExpressionMatch &m : code.globalMatch(pdfText))
            codes << m.captured(1);
        return codes;
    }

    // 历史版本 of the found transcript: the first version listed, and beside
    // it the corrected sentence marked as removed and added.
    void compareFirstVersion(QWidget *query, QTableView *grid, QPointer<QWidget> &history)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        click(button(query, u"历史版本"_s));
        history = window(u"TfrmBLLS"_s);
        ASSERT_TRUE(history);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(history));
        EXPECT_EQ(history->windowTitle(), u"历史版本"_s);
        EXPECT_EQ(history->findChild<QLabel *>(u"lblCurrent"_s)->text(), u"共保留1个历史版本，当前为第2版。"_s);
        auto *versions = history->findChild<QTableWidget *>(u"grdVersions"_s);
        ASSERT_NE(versions, nullptr);
        ASSERT_EQ(versions->rowCount(), 1);
        EXPECT_EQ(versions->item(0, 0)->text(), u"第1版"_s);
        EXPECT_EQ(versions->item(0, 2)->text(), u"admin"_s);
        EXPECT_EQ(versions->item(0, 3)->text(), u"谈话内容"_s);

        QTest::mouseClick(versions->viewport(), Qt::LeftButton, {},
                          versions->visualItemRect(versions->item(0, 0)).center());
        const QStringList diff = history->findChild<QTextEdit *>(u"txtBodyDiff"_s)->toPlainText().split(u'\n');
        EXPECT_EQ(diff.filter(u"－ "_s), QStringList{u"－ 答：我在市财政局工作"_s}) << diff.join(u'|').toStdString();
        EXPECT_EQ(diff.filter(u"＋ "_s), QStringList{u"＋ 答：我在市税务局工作"_s}) << diff.join(u'|').toStdString();
        EXPECT_TRUE(diff.contains(u"　 答："_s + m_answer2)) << diff.join(u'|').toStdString();
        // Only the body changed: the particulars are said to be the same.
        auto *fields = history->findChild<QTableWidget *>(u"grdFields"_s);
        ASSERT_EQ(fields->rowCount(), 1);
        EXPECT_EQ(fields->item(0, 0)->text(), u"基本信息相同"_s);
    }

    // 打印此版本: the preview of the first version, exported to PDF; the text
    // of the PDF.
    QString printFirstVersion(QWidget *history, const QString &fileName)
    {
        const QString pdf = path(u"导出文件/"_s + fileName);
        click(button(history, u"打印此版本"_s));
        QPointer<QDialog> preview;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return (preview = history->findChild<QDialog *>(u"TfrmDYYL"_s)) && preview->isVisible(); }, 5000));
        if (!preview)
            return {};
        FileDialogs::queueAnswer(pdf);
        click(toolButton(preview, u"btnPdf"_s));
        EXPECT_FALSE(FileDialogs::hasQueuedAnswers());
        // The proposed file name says it is the first version, not the current one.
        EXPECT_TRUE(FileDialogs::lastStartPath().endsWith(u"-历史版本第1版.pdf"_s))
            << FileDialogs::lastStartPath().toStdString();
        QTest::keyClick(preview, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&preview] { return preview.isNull() || !preview->isVisible(); }, 2000));
        EXPECT_TRUE(QFile::exists(pdf));
        return pdfText(pdf);
    }

    // Types codes into 校验笔录 and presses Enter: the verdict of the first.
    static QString checkTyped(QWidget *page, const QString &codes)
    {
        auto *input = page->findChild<QPlainTextEdit *>(u"edtCodes"_s);
        if (!input)
            return u"no input box"_s;
        QTest::mouseClick(input->viewport(), Qt::LeftButton);
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        typeText(input, codes);
        QTest::keyClick(input, Qt::Key_Return);
        auto *grid = page->findChild<QTableWidget *>(u"grdResults"_s);
        return grid && grid->rowCount() > 0 ? grid->item(0, 0)->text() + u' ' + grid->item(0, 1)->text() : QString();
    }
    static QString shownDetail(QWidget *page)
    {
        return page->findChild<QPlainTextEdit *>(u"txtResult"_s)->toPlainText();
    }
};

TEST_F(ProvingJourney, WritePrintCorrectCompareAndCheckTheFirstPrint)
{
    ASSERT_NO_FATAL_FAILURE(logIn());
    ProgramWindows windows(*m_session);
    QWidget *query = nullptr;
    ASSERT_NO_FATAL_FAILURE(openQuery(windows.mainWindow(), query));
    auto *grid = query->findChild<QTableView *>(u"grdResult"_s);
    ASSERT_NE(grid, nullptr);

    // Written, printed with codes, corrected, printed again.
    QPointer<QWidget> editor;
    ASSERT_NO_FATAL_FAILURE(writeNewTranscript(query, editor));
    ASSERT_NO_FATAL_FAILURE(printToPdf(editor, u"first.pdf"_s, true));
    ASSERT_NO_FATAL_FAILURE(correctAWord(editor));
    ASSERT_NO_FATAL_FAILURE(printToPdf(editor, u"second.pdf"_s));
    const QStringList firstCodes = printedCodes(pdfText(path(u"导出文件/first.pdf"_s)));
    const QStringList secondCodes = printedCodes(pdfText(path(u"导出文件/second.pdf"_s)));
    ASSERT_EQ(firstCodes.size(), 1);
    ASSERT_EQ(secondCodes.size(), 1);
    EXPECT_NE(firstCodes, secondCodes);
    ASSERT_TRUE(editor->close());
    ASSERT_TRUE(QTest::qWaitFor([&editor] { return editor.isNull(); }, 2000));

    // The versions in the query; the first one printed, marked in its foot.
    ASSERT_NO_FATAL_FAILURE(findByName(query, grid));
    QPointer<QWidget> history;
    ASSERT_NO_FATAL_FAILURE(compareFirstVersion(query, grid, history));
    const QString keptAt = history->findChild<QTableWidget *>(u"grdVersions"_s)->item(0, 1)->text();
    const QString kept = printFirstVersion(history, u"version1.pdf"_s);
    EXPECT_TRUE(kept.contains(m_answer1)) << kept.toStdString();
    EXPECT_FALSE(kept.contains(u"税务局"_s)) << kept.toStdString();
    EXPECT_TRUE(kept.contains(u"第1页共1页"_s)) << kept.toStdString();
    EXPECT_TRUE(kept.contains(u"历史版本第1版"_s + QString(keptAt).remove(u' '))) << kept.toStdString();
    const QStringList keptCodes = printedCodes(kept);
    ASSERT_EQ(keptCodes.size(), 1) << kept.toStdString();
    click(button(history, u"关闭"_s));
    EXPECT_EQ(stored(u"select count(*) from thxx_ls"_s).toInt(), 1); // printing kept no new version

    // 校验笔录: the first print's code is an older version, the second's the current one.
    click(button(&windows.mainWindow(), u"校验笔录"_s));
    QWidget *check = windows.mainWindow().findChild<QWidget *>(u"TfrmJYBL"_s);
    ASSERT_TRUE(check && check->isVisible());
    EXPECT_EQ(checkTyped(check, firstCodes[0]), firstCodes[0] + u" 有效，旧版本（现为第2版）"_s);
    EXPECT_TRUE(shownDetail(check).contains(u"有效，但不是当前版本：笔录在打印后已修改，当前为第2版。"_s));
    EXPECT_TRUE(shownDetail(check).contains(u"版本：第1版　页码：第1页"_s)) << shownDetail(check).toStdString();
    EXPECT_TRUE(shownDetail(check).contains(u"答："_s + m_answer1)) << shownDetail(check).toStdString();
    EXPECT_EQ(checkTyped(check, secondCodes[0].toLower()), secondCodes[0] + u" 有效，当前版本"_s);
    // The print of the kept version: that version, printed after it was replaced.
    EXPECT_EQ(checkTyped(check, keptCodes[0]), keptCodes[0] + u" 有效，旧版本（现为第2版）"_s);
    EXPECT_TRUE(shownDetail(check).contains(u"这是第1版的历史版本打印件，当前为第2版。"_s))
        << shownDetail(check).toStdString();

    // 打开PDF…: every page of the first print, an older version.
    FileDialogs::queueAnswer(path(u"导出文件/first.pdf"_s));
    click(button(check, u"打开PDF…"_s));
    auto *results = check->findChild<QTableWidget *>(u"grdResults"_s);
    ASSERT_EQ(results->rowCount(), 1);
    EXPECT_EQ(results->item(0, 0)->text(), u"第1页 "_s + firstCodes[0]);
    EXPECT_EQ(results->item(0, 1)->text(), u"相符，旧版本（现为第2版）"_s);
}

} // namespace
