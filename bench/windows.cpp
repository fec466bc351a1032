// What the user waits for in the real windows, on a program folder with
// 100,000 transcripts and 20,000 persons: each action from the click on its
// real button (QTest) to the window, message, page or file it brings, with the
// CPU time of the process over the same span, and beside it the floor of a
// minimal dialog opened the same way (shown, or run modally for the actions
// that open a modal window).
//
//   bench_windows [runs]   (default 7; offscreen platform)
#include "common/sampletranscripts.h"
#include "common/windowprobe.h"

#include "app/mainwindow.h"
#include "app/programwindows.h"
#include "authoring/ui/qabodyeditor.h"
#include "authoring/ui/transcripteditor.h"
#include "core/database.h"
#include "core/messages.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/ui/application.h"
#include "core/ui/filedialogs.h"
#include "core/ui/logindialog.h"
#include "core/ui/programexit.h"
#include "printing/bundledfonts.h"
#include "printing/ui/pagepreview.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>

using namespace Qt::StringLiterals;
using Bench::PaintWatch;
using Bench::Row;
using Bench::Timing;

namespace {

constexpr int kTranscripts = 100000;
constexpr int kPersons = 20000;

QString bodyOfPages(int pages)
{
    // About 22 lines a page, two lines per paragraph.
    QStringList body;
    for (int i = 0; i < pages * 11; ++i)
        body << u"问：请你把第%1件事情的经过详细地说一下，包括时间、地点、参与人员和资金往来情况。"_s.arg(i);
    return body.join(u"\r\n"_s);
}

QAbstractButton *button(QWidget *in, const QString &text)
{
    for (QAbstractButton *b : in->findChildren<QAbstractButton *>())
        if (b->isVisible() && b->text() == text)
            return b;
    qFatal("no button %s", qPrintable(text));
}

void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton);
}

// A widget painted inside the widget of that object name.
PaintWatch::Target inside(const QString &objectName)
{
    return [objectName](QWidget *painted) {
        for (QWidget *p = painted; p; p = p->parentWidget())
            if (p->objectName() == objectName)
                return true;
        return false;
    };
}

PaintWatch::Target previewPage()
{
    return [](QWidget *painted) { return qobject_cast<PagePreview *>(painted->parentWidget()) != nullptr; };
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

struct Office
{
    QTemporaryDir dir;
    QString iniFile;
    QString largeName = u"王大五"_s;
    QString threePageName = u"赵三页"_s;
    QString fiftyPageName = u"钱五十"_s;

    Office()
    {
        ProgramFolder::seed(dir.path(), QStringLiteral(QINDRAL_DIST_DIR));
        iniFile = dir.filePath(u"qindral.ini"_s);
        Session session(dir.path(), iniFile);
        QString error;
        if (!startSessionDatabase(session, &error))
            qFatal("%s", qPrintable(error));
        QSqlDatabase db = session.database();
        insertSampleTranscripts(db, kTranscripts, sampleBody(2000, u"\r\n"_s),
                                [](int i) { return i % 3 ? u"admin"_s : u"0001"_s; });
        insertOne(db, largeName, sampleBody(200 * 1024, u"\r\n"_s), 1);
        insertOne(db, threePageName, bodyOfPages(3), 2);
        insertOne(db, fiftyPageName, bodyOfPages(50), 3);
        Transaction tx(db);
        QSqlQuery q(db);
        q.prepare(u"insert into RYXX(RYBH,THDX_XM,THDX_XB,THDX_SFZM,THDX_GZDW,THDX_LXFS) values(?,?,?,?,?,?)"_s);
        for (int i = 0; i < kPersons; ++i) {
            q.addBindValue(u"110101%1"_s.arg(i + 1, 6, 10, QChar(u'0')));
            q.addBindValue(QString((i % 2 ? u"李"_s : u"张"_s) + QString::number(i)));
            q.addBindValue(i % 2 ? u"男"_s : u"女"_s);
            q.addBindValue(u"110105194912%1"_s.arg(i, 6, 10, QChar(u'0')));
            q.addBindValue(u"某某局"_s);
            q.addBindValue(u"1380000%1"_s.arg(i, 4, 10, QChar(u'0')));
            if (!q.exec())
                qFatal("person insert failed");
        }
        if (!tx.commit())
            qFatal("commit failed");
    }

    static void insertOne(QSqlDatabase db, const QString &name, const QString &body, int n)
    {
        QSqlQuery q(db);
        q.prepare(u"insert into thxx (AJBH, ajmc, thlb, thdx_xm, thdx_xb, thdx_sfzm, thcs, thkssj, thjssj, "
                  "thnr, sfjm, cuserno) values (?,?,'谈话笔录',?,'男','11010519491231002X','1',?,?,?,0,'admin')"_s);
        const QDateTime start(QDate::currentDate().addDays(-1), QTime(9, n));
        q.addBindValue(u"1101012026%1"_s.arg(900 + n));
        q.addBindValue(u"关于与%1核实情况的笔录"_s.arg(name));
        q.addBindValue(name);
        q.addBindValue(Db::toDbDateTime(start));
        q.addBindValue(Db::toDbDateTime(start.addSecs(3600)));
        q.addBindValue(body);
        if (!q.exec())
            qFatal("insert failed");
    }
};

class Harness
{
public:
    Harness(Office &office, int runs) : m_office(office), m_runs(runs) {}

    void run()
    {
        // QINDRAL_BENCH_ONLY=login,query,editor,save,print,persons runs those groups only.
        const QStringList only = qEnvironmentVariable("QINDRAL_BENCH_ONLY").split(u',', Qt::SkipEmptyParts);
        auto wanted = [&only](const QString &group) { return only.isEmpty() || only.contains(group); };
        if (wanted(u"login"_s))
            login();
        openMainWindow();
        if (wanted(u"query"_s)) {
            queryOpen();
            querySearch();
        }
        if (wanted(u"editor"_s)) {
            newEditor();
            correctEditor();
        }
        if (wanted(u"save"_s)) {
            saveNew();
            saveUpdate();
        }
        if (wanted(u"print"_s)) {
            printAndPdf(m_office.threePageName, 3);
            printAndPdf(m_office.fiftyPageName, 50);
            printAndPdf(m_office.largeName, 0);
        }
        if (wanted(u"persons"_s))
            persons();
        Bench::printRows(m_rows);
        if (!m_watch.unexpectedMessages().isEmpty())
            std::printf("messages closed unasked: %s\n", qUtf8Printable(m_watch.unexpectedMessages().join(u" | "_s)));
    }

private:
    std::vector<Timing> floor(bool modal)
    {
        std::vector<Timing> out;
        for (int i = 0; i < m_runs; ++i)
            out.push_back(m_floor.open(m_watch, modal));
        return out;
    }

    void add(const QString &action, std::vector<Timing> runs, bool modalFloor, const QString &note = {})
    {
        m_rows.push_back({action, std::move(runs), floor(modalFloor), note});
        std::printf("%s\n", qUtf8Printable(action));
        std::fflush(stdout);
    }

    // Login: the login window up with its boxes filled; 登录 to the main window painted.
    void login()
    {
        std::vector<Timing> runs;
        for (int i = 0; i < m_runs; ++i) {
            auto session = std::make_unique<Session>(m_office.dir.path(), m_office.iniFile);
            auto dialog = std::make_unique<LoginDialog>(*session);
            dialog->show();
            (void)QTest::qWaitForWindowExposed(dialog.get());
            dialog->findChild<QLineEdit *>(u"edtUserNo"_s)->setText(u"admin"_s);
            dialog->findChild<QLineEdit *>(u"edtPass"_s)->setText(u"907318"_s);
            std::unique_ptr<ProgramWindows> windows;
            runs.push_back(m_watch.measure(
                [&] {
                    click(dialog->findChild<QPushButton *>(u"btnLogin"_s));
                    if (dialog->result() != QDialog::Accepted)
                        qFatal("login failed");
                    windows = std::make_unique<ProgramWindows>(*session);
                    windows->mainWindow().show();
                },
                Bench::windowNamed(u"TfrmMainNew"_s)));
            windows.reset();
            dialog.reset();
            session.reset();
            settle();
        }
        add(u"登录 → 主窗口"_s, runs, false);
    }

    void openMainWindow()
    {
        m_session = std::make_unique<Session>(m_office.dir.path(), m_office.iniFile);
        LoginDialog dialog(*m_session);
        dialog.show();
        (void)QTest::qWaitForWindowExposed(&dialog);
        dialog.findChild<QLineEdit *>(u"edtUserNo"_s)->setText(u"admin"_s);
        dialog.findChild<QLineEdit *>(u"edtPass"_s)->setText(u"907318"_s);
        click(dialog.findChild<QPushButton *>(u"btnLogin"_s));
        if (dialog.result() != QDialog::Accepted)
            qFatal("login failed: %s", qPrintable(m_watch.unexpectedMessages().join(u" | "_s)));
        m_windows = std::make_unique<ProgramWindows>(*m_session);
        m_main = &m_windows->mainWindow();
        m_main->show();
        (void)QTest::qWaitForWindowExposed(m_main);
        click(button(m_main, u"笔录管理"_s));
        click(button(m_main, u"笔录查询"_s));
        m_query = m_main->findChild<QWidget *>(u"TfrmBLCX"_s);
        if (!m_query)
            qFatal("no query page");
        settle();
    }

    // 笔录查询 from the navigation column of a fresh main window.
    void queryOpen()
    {
        std::vector<Timing> runs;
        for (int i = 0; i < m_runs; ++i) {
            auto windows = std::make_unique<ProgramWindows>(*m_session);
            MainWindow *main = &windows->mainWindow();
            main->show();
            (void)QTest::qWaitForWindowExposed(main);
            click(button(main, u"笔录管理"_s));
            settle();
            QAbstractButton *entry = button(main, u"笔录查询"_s);
            runs.push_back(m_watch.measure([entry] { click(entry); }, inside(u"TfrmBLCX"_s)));
            windows.reset();
            settle();
        }
        add(u"笔录查询 打开（10万笔录）"_s, runs, false);
    }

    void querySearch()
    {
        std::vector<Timing> runs;
        // Every transcript, not only those of the last days.
        m_query->findChild<QCheckBox *>(u"chkKSSJ"_s)->setChecked(false);
        m_query->findChild<QCheckBox *>(u"chkJSSJ"_s)->setChecked(false);
        QAbstractButton *search = button(m_query, u"查询(&R)"_s);
        for (int i = 0; i < m_runs; ++i)
            runs.push_back(m_watch.measure([search] { click(search); }, Bench::viewNamed(u"grdResult"_s)));
        auto *grid = m_query->findChild<QTableView *>(u"grdResult"_s);
        add(u"笔录查询 查询(&R) → 表格"_s, runs, false, u"rows %1"_s.arg(grid->model()->rowCount()));
    }

    void closeEditor()
    {
        TranscriptEditor *editor = m_windows->openedEditor();
        if (!editor)
            return;
        RecordingMessageSink answers;
        ScopedMessageSink guard(&answers);
        editor->close();
        settle();
        if (m_windows->openedEditor())
            qFatal("editor did not close");
    }

    TranscriptEditor *openNew()
    {
        m_watch.measure([this] { click(button(m_query, u"新建(&N)"_s)); }, Bench::windowNamed(u"TfrmXWBL"_s));
        return m_windows->openedEditor();
    }

    void selectByName(const QString &name)
    {
        auto *nameBox = m_query->findChild<QLineEdit *>(u"edtTHDX_XM"_s);
        nameBox->setText(name);
        click(button(m_query, u"查询(&R)"_s));
        auto *grid = m_query->findChild<QTableView *>(u"grdResult"_s);
        if (grid->model()->rowCount() != 1)
            qFatal("transcript %s not found: %d rows; %s", qPrintable(name), int(grid->model()->rowCount()),
                   qPrintable(m_watch.unexpectedMessages().join(u" | "_s)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        nameBox->clear();
    }

    Timing openCorrect(const QString &name)
    {
        selectByName(name);
        return m_watch.measure([this] { click(button(m_query, u"修改(&M)"_s)); }, Bench::windowNamed(u"TfrmXWBL"_s));
    }

    void newEditor()
    {
        std::vector<Timing> runs;
        for (int i = 0; i < m_runs; ++i) {
            runs.push_back(
                m_watch.measure([this] { click(button(m_query, u"新建(&N)"_s)); }, Bench::windowNamed(u"TfrmXWBL"_s)));
            closeEditor();
        }
        add(u"新建 → 编辑窗口"_s, runs, false);
    }

    void correctEditor()
    {
        std::vector<Timing> runs;
        qsizetype chars = 0;
        for (int i = 0; i < m_runs; ++i) {
            runs.push_back(openCorrect(m_office.largeName));
            chars = m_windows->openedEditor()->body()->toPlainText().size();
            closeEditor();
        }
        add(u"修改(&M) 200 KB → 编辑窗口"_s, runs, false, u"body %1 chars"_s.arg(chars));
    }

    // New interviewers, recorder and place: every save writes new dictionary entries.
    void fillHeader(QWidget *editor, int n, bool withSubject)
    {
        const QString k = QString::number(n);
        const std::pair<const char *, QString> values[] = {
            {"edtAJMC", u"关于与李四核实情况的笔录"_s},
            {"edtXM", u"李四"_s},
            {"edtSFZH", u"11010519491231002X"_s},
            {"edtTHR", u"审查员甲"_s + k},
            {"edtTHR_ZJHM", u"ZF10"_s + k},
            {"edtTHR_DW", u"第一审查调查室"_s + k},
            {"edtTHR_ZW", u"科员"_s + k},
            {"edtTHR1", u"审查员乙"_s + k},
            {"edtTHR1_ZJHM", u"ZF20"_s + k},
            {"edtTHR1_DW", u"第二审查调查室"_s + k},
            {"edtTHR1_ZW", u"副科长"_s + k},
            {"edtJLR", u"记录员丙"_s + k},
            {"edtJLR_ZJHM", u"ZF30"_s + k},
            {"edtJLR_DW", u"案件监督管理室"_s + k},
            {"edtJLR_ZW", u"干部"_s + k},
            {"edtTHDD", u"谈话室"_s + k},
        };
        const QStringList subject = {u"edtAJMC"_s, u"edtXM"_s, u"edtSFZH"_s};
        for (const auto &[name, value] : values) {
            const QString box = QString::fromLatin1(name);
            if (!withSubject && subject.contains(box))
                continue;
            if (auto *e = editor->findChild<QLineEdit *>(box))
                e->setText(value);
            else if (auto *c = editor->findChild<QComboBox *>(box))
                c->setEditText(value);
        }
    }

    Timing clickSave()
    {
        TranscriptEditor *editor = m_windows->openedEditor();
        return m_watch.measure([editor] { click(button(editor, u"保存笔录(&S)"_s)); }, Bench::messageBox(u"保存成功"_s),
                               [](QWidget *box) { static_cast<QDialog *>(box)->accept(); });
    }

    void saveNew()
    {
        std::vector<Timing> runs;
        for (int i = 0; i < m_runs; ++i) {
            TranscriptEditor *editor = openNew();
            fillHeader(editor, m_serial++, true);
            editor->body()->setBodyText(sampleBody(8 * 1024, u"\r\n"_s));
            settle();
            runs.push_back(clickSave());
            closeEditor();
        }
        add(u"保存笔录 新建 → 保存成功"_s, runs, true, u"8 KB body, 16 new dictionary entries"_s);
    }

    void saveUpdate()
    {
        std::vector<Timing> runs;
        openCorrect(m_office.largeName);
        TranscriptEditor *editor = m_windows->openedEditor();
        for (int i = 0; i < m_runs; ++i) {
            fillHeader(editor, m_serial++, false);
            settle();
            runs.push_back(clickSave());
        }
        closeEditor();
        add(u"保存笔录 修改 200 KB → 保存成功"_s, runs, true, u"16 new dictionary entries"_s);
    }

    // 打印笔录 to the first page painted; inside the first preview, 导出PDF文件
    // to the file written (pages 0: the 200 KB transcript, no export).
    void printAndPdf(const QString &name, int pages)
    {
        std::vector<Timing> prints;
        std::vector<Timing> pdfs;
        QString pageCount;
        openCorrect(name);
        TranscriptEditor *editor = m_windows->openedEditor();
        for (int i = 0; i < m_runs; ++i) {
            const bool exportHere = i == 0 && pages > 0;
            prints.push_back(m_watch.measure([editor] { click(button(editor, u"打印笔录(&P)"_s)); }, previewPage(),
                                             [&, exportHere](QWidget *preview) {
                                                 pageCount = preview->findChild<QLabel *>(u"lblPageCount"_s)->text();
                                                 if (exportHere)
                                                     pdfs = exportPdf(preview);
                                                 static_cast<QDialog *>(preview)->reject();
                                             }));
        }
        closeEditor();
        const QString size = pages ? u"%1 页"_s.arg(pages) : u"200 KB"_s;
        add(u"打印笔录 %1 → 第一页"_s.arg(size), prints, true, u"pages %1"_s.arg(pageCount));
        if (pages)
            add(u"导出PDF %1 → 文件"_s.arg(size), pdfs, false);
    }

    std::vector<Timing> exportPdf(QWidget *preview)
    {
        std::vector<Timing> out;
        auto *bar = preview->findChild<QToolBar *>();
        QWidget *pdfButton = bar->widgetForAction(preview->findChild<QAction *>(u"btnPdf"_s));
        for (int i = 0; i < m_runs; ++i) {
            const QString file = m_office.dir.filePath(u"导出文件/bench%1.pdf"_s.arg(i));
            FileDialogs::queueAnswer(file);
            Bench::Stopwatch clock;
            click(pdfButton);
            const Timing t = clock.elapsed();
            out.push_back(QFileInfo(file).size() > 0 ? t : Timing{-1, -1});
        }
        return out;
    }

    // 人员查询 from the editor's person button; inside it, 查询(&R) by name.
    void persons()
    {
        std::vector<Timing> opens;
        std::vector<Timing> searches;
        TranscriptEditor *editor = openNew();
        auto *pick = editor->findChild<QWidget *>(u"btnSelectPerson"_s);
        for (int i = 0; i < m_runs; ++i) {
            const bool searchHere = i == 0;
            opens.push_back(m_watch.measure([pick] { click(pick); }, Bench::windowNamed(u"TfrmRYCXS"_s),
                                            [&, searchHere](QWidget *picker) {
                                                if (searchHere)
                                                    searches = searchPersons(picker);
                                                static_cast<QDialog *>(picker)->reject();
                                            }));
        }
        closeEditor();
        add(u"人员查询 打开（2万人员）"_s, opens, true);
        add(u"人员查询 查询(&R) → 表格"_s, searches, false);
    }

    std::vector<Timing> searchPersons(QWidget *picker)
    {
        std::vector<Timing> out;
        auto *name = picker->findChild<QLineEdit *>(u"edtXM"_s);
        auto *query = picker->findChild<QPushButton *>(u"btnQuery"_s);
        for (int i = 0; i < m_runs; ++i) {
            name->setText(i % 2 ? u"李1"_s : u"张2"_s);
            out.push_back(m_watch.measure([query] { click(query); }, Bench::viewNamed(u"grdPersons"_s)));
        }
        return out;
    }

    Office &m_office;
    int m_runs;
    int m_serial = 1;
    PaintWatch m_watch;
    Bench::FloorLauncher m_floor;
    std::vector<Row> m_rows;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<ProgramWindows> m_windows;
    MainWindow *m_main = nullptr;
    QWidget *m_query = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    QApplication app(argc, argv);
    setUpApplication(app);
    Printing::loadBundledFonts(QApplication::applicationDirPath() + u"/.."_s);
    setEndProgramHandler([] {});
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    std::printf("preparing %d transcripts and %d persons\n", kTranscripts, kPersons);
    std::fflush(stdout);
    Office office;
    Harness harness(office, runs);
    harness.run();
    return 0;
}
