#include "findchild.h"
#include "testhome.h"
#include "testserver.h"

#include "authoring/ui/editorhost.h"
#include "authoring/ui/transcripteditor.h"
#include "core/clock.h"
#include "core/database.h"
#include "core/ui/datefield.h"
#include "keyinput.h"
#include "queryplan.h"
#include "records/transcriptquery.h"
#include "records/ui/transcriptpagemodel.h"
#include "records/ui/transcriptquerypage.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Row
{
    QString number = QStringLiteral("110101202612140001");
    QString title = QStringLiteral("关于与张三核实情况的笔录");
    QString kind = QStringLiteral("谈话笔录");
    QString name = QStringLiteral("张三");
    QString sex = QStringLiteral("男");
    QString start = QStringLiteral("2026-12-10 09:00:00");
    QString end = QStringLiteral("2026-12-10 11:00:00");
    QString user = QStringLiteral("admin");
};

// The program's editor as the page sees it: the requests are recorded.
class EditorHostProbe : public EditorHost
{
public:
    TranscriptEditor *openEditor(const EditorRequest &request) override
    {
        requests << request;
        return nullptr;
    }
    TranscriptEditor *openedEditor() const override { return open; }
    bool closeEditor() override { return true; }

    QList<EditorRequest> requests;
    TranscriptEditor *open = nullptr;
};

class QueryTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        QString error;
        ASSERT_TRUE(startSessionDatabase(*m_session, &error)) << error.toStdString();
        m_session->user.number = QStringLiteral("admin");
    }

    qint64 insert(const Row &r)
    {
        QString error;
        EXPECT_TRUE(Db::exec(m_session->database(),
                             QStringLiteral("insert into thxx (AJBH, ajmc, thlb, thdx_xm, thdx_xb, thkssj, thjssj, "
                                            "cuserno, thcs) values (?,?,?,?,?,?,?,?,'1')"),
                             {r.number, r.title, r.kind, r.name, r.sex, r.start, r.end, r.user}, &error))
            << error.toStdString();
        return Db::scalar(m_session->database(), QStringLiteral("select max(id) from thxx")).toLongLong();
    }

    QList<qint64> insertMany(int n)
    {
        QList<qint64> ids;
        Transaction tx(m_session->database());
        for (int i = 0; i < n; ++i) {
            Row r;
            r.number = QStringLiteral("11010120261210") + QString::number(i).rightJustified(3, u'0');
            ids.prepend(insert(r)); // newest first
        }
        EXPECT_TRUE(tx.commit());
        return ids;
    }

    std::unique_ptr<TranscriptQueryPage> openWindow()
    {
        auto w = std::make_unique<TranscriptQueryPage>(*m_session, m_editors);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return w;
    }

    static QList<qint64> shownIds(TranscriptQueryPage *w)
    {
        QList<qint64> ids;
        for (int r = 0; r < w->resultModel()->rowCount(); ++r)
            ids.append(w->resultModel()->idAt(r).toLongLong());
        return ids;
    }

    static QStringList labels(TranscriptQueryPage *w)
    {
        return {child<QLabel>(w, "lblPage")->text(), child<QLabel>(w, "lblPageCount")->text(),
                child<QLabel>(w, "lblCount")->text()};
    }

    static QList<bool> navigation(TranscriptQueryPage *w)
    {
        return {child<QPushButton>(w, "btnFirst")->isEnabled(), child<QPushButton>(w, "btnPrev")->isEnabled(),
                child<QPushButton>(w, "btnNext")->isEnabled(), child<QPushButton>(w, "btnLast")->isEnabled()};
    }

    EditorHostProbe m_editors;
};

TEST_F(QueryTest, NoMatchShowsZerosAndOnePageDisablesNavigation)
{
    auto w = openWindow();
    EXPECT_EQ(labels(w.get()), (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(w->resultModel()->rowCount(), 0);
    EXPECT_EQ(navigation(w.get()), (QList<bool>{false, false, false, false}));

    insertMany(3);
    QTest::mouseClick(child<QPushButton>(w.get(), "btnSearch"), Qt::LeftButton);
    EXPECT_EQ(labels(w.get()), (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(navigation(w.get()), (QList<bool>{false, false, false, false}));
}

TEST_F(QueryTest, PagesAreNewestFirstAndThirdPageSkipsTwentyNewest)
{
    const QList<qint64> ids = insertMany(25);
    auto w = openWindow();
    EXPECT_EQ(labels(w.get()), (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("25")}));
    EXPECT_EQ(shownIds(w.get()), ids.mid(0, 10));
    EXPECT_EQ(navigation(w.get()), (QList<bool>{false, false, true, true}));
    QTest::mouseClick(child<QPushButton>(w.get(), "btnNext"), Qt::LeftButton);
    EXPECT_EQ(navigation(w.get()), (QList<bool>{true, true, true, true}));
    QTest::mouseClick(child<QPushButton>(w.get(), "btnNext"), Qt::LeftButton);
    EXPECT_EQ(shownIds(w.get()), ids.mid(20, 5));
    EXPECT_EQ(navigation(w.get()), (QList<bool>{true, true, false, false}));
    QTest::mouseClick(child<QPushButton>(w.get(), "btnPrev"), Qt::LeftButton);
    EXPECT_EQ(shownIds(w.get()), ids.mid(10, 10));
    QTest::mouseClick(child<QPushButton>(w.get(), "btnFirst"), Qt::LeftButton);
    EXPECT_EQ(shownIds(w.get()), ids.mid(0, 10));
    QTest::mouseClick(child<QPushButton>(w.get(), "btnLast"), Qt::LeftButton);
    EXPECT_EQ(shownIds(w.get()), ids.mid(20, 5));
}

TEST_F(QueryTest, PagerGivesTheSamePagesWhicheverWayTheyAreReached)
{
    const QList<qint64> ids = insertMany(47);
    TranscriptSearch s;
    s.userNo = QStringLiteral("admin");
    const SqlFilter f = buildTranscriptFilter(s);
    QString error;
    for (int page : {3, 5, 2, 4}) { // cold jumps: subquery or last-page path
        TranscriptPager pager;
        QList<QVariantList> rows;
        ASSERT_TRUE(pager.pageRows(m_session->database(), f, page, 10, 47, &rows, &error));
        QList<qint64> got;
        for (const auto &r : rows)
            got.append(r[kGridIdColumn].toLongLong());
        EXPECT_EQ(got, ids.mid((page - 1) * 10, 10)) << page;
    }
}

// Whatever conditions are set, the count and the key of a page deep in the
// result are read from an index alone (the table is never scanned nor its
// rows fetched for skipped rows), and the page itself is sought by its key.
TEST_F(QueryTest, CountAndDeepPageKeyComeFromACoveringIndex)
{
    SQLITE_ONLY(); // reads SQLite's own query plans
    insertMany(3);
    auto plan = [&](const TranscriptPager::Statement &st) {
        QStringList lines = queryPlan(m_session->database(), st.sql, st.values);
        lines.removeIf([](const QString &line) { return !line.contains(QStringLiteral("thxx")); });
        return lines;
    };
    struct Case
    {
        const char *what;
        std::function<void(TranscriptSearch &)> set;
    };
    const QList<Case> cases = {
        {"none", [](TranscriptSearch &) {}},
        {"title", [](TranscriptSearch &s) { s.name = QStringLiteral("核实"); }},
        {"kind", [](TranscriptSearch &s) { s.kind = QStringLiteral("询问笔录"); }},
        {"subject", [](TranscriptSearch &s) { s.subjectName = QStringLiteral("张"); }},
        {"sex", [](TranscriptSearch &s) { s.sex = QStringLiteral("男"); }},
        {"start",
         [](TranscriptSearch &s) {
             s.useStart = true;
             s.start = QDate(2026, 1, 1);
         }},
        {"end",
         [](TranscriptSearch &s) {
             s.useEnd = true;
             s.end = QDate(2026, 1, 1);
         }},
        {"range",
         [](TranscriptSearch &s) {
             s.useStart = s.useEnd = true;
             s.start = QDate(2026, 1, 1);
             s.end = QDate(2026, 2, 1);
         }},
        {"kind, sex and start",
         [](TranscriptSearch &s) {
             s.kind = QStringLiteral("谈话笔录");
             s.sex = QStringLiteral("女");
             s.useStart = true;
             s.start = QDate(2021, 1, 1);
         }},
        {"every one",
         [](TranscriptSearch &s) {
             s.name = QStringLiteral("笔录");
             s.kind = QStringLiteral("讯问笔录");
             s.subjectName = QStringLiteral("三");
             s.sex = QStringLiteral("其他");
             s.useStart = s.useEnd = true;
             s.start = s.end = QDate(2026, 12, 10);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TranscriptSearch s;
        s.userNo = QStringLiteral("admin");
        c.set(s);
        const SqlFilter f = buildTranscriptFilter(s);
        const QStringList counting = plan(TranscriptPager::countStatement(f));
        ASSERT_EQ(counting.size(), 1) << counting.join(u'\n').toStdString();
        EXPECT_TRUE(counting[0].startsWith(QStringLiteral("SEARCH thxx USING COVERING INDEX ")))
            << counting[0].toStdString();

        // A cold jump to page 50 of 100: the rows above it are skipped in the
        // index, the page's ids are sought in it below the key, and only the
        // page's own rows are read by id.
        const QStringList paging = plan(TranscriptPager().pageStatement(f, 50, 10, 1000));
        ASSERT_EQ(paging.size(), 3) << paging.join(u'\n').toStdString();
        EXPECT_EQ(paging[0], QStringLiteral("SEARCH thxx USING INTEGER PRIMARY KEY (rowid=?)"));
        EXPECT_TRUE(paging[1].startsWith(QStringLiteral("SEARCH thxx USING COVERING INDEX ")) &&
                    paging[1].contains(QStringLiteral("id<?")))
            << paging[1].toStdString();
        EXPECT_TRUE(paging[2].startsWith(QStringLiteral("SEARCH thxx USING COVERING INDEX ")))
            << paging[2].toStdString();
    }
}

TEST_F(QueryTest, OtherUsersAndRowsWithoutNumberNeverAppear)
{
    Row mine;
    const qint64 own = insert(mine);
    Row other;
    other.user = QStringLiteral("0002");
    insert(other);
    Row noNumber;
    noNumber.number = QString();
    insert(noNumber);
    Row quoted;
    quoted.user = QStringLiteral("admin' or '1'='1");
    insert(quoted);
    auto w = openWindow();
    EXPECT_EQ(shownIds(w.get()), QList<qint64>{own});
}

TEST_F(QueryTest, TextConditionsMatchLiterallyAndSexContains)
{
    Row a;
    a.title = QStringLiteral("关于100%核实的笔录");
    a.sex = QStringLiteral("男性");
    const qint64 percent = insert(a);
    Row b;
    b.title = QStringLiteral("关于1000核实的笔录");
    b.name = QStringLiteral("O'Brien_李");
    b.sex = QStringLiteral("女");
    const qint64 quote = insert(b);

    auto w = openWindow();
    QTest::keyClicks(child<QLineEdit>(w.get(), "edtAJMC"), QStringLiteral("%"));
    QTest::mouseClick(child<QPushButton>(w.get(), "btnSearch"), Qt::LeftButton);
    EXPECT_EQ(shownIds(w.get()), QList<qint64>{percent});

    child<QLineEdit>(w.get(), "edtAJMC")->clear();
    QTest::keyClicks(child<QLineEdit>(w.get(), "edtTHDX_XM"), QStringLiteral("'Brien_"));
    QTest::mouseClick(child<QPushButton>(w.get(), "btnSearch"), Qt::LeftButton);
    EXPECT_EQ(shownIds(w.get()), QList<qint64>{quote});

    // Latin letters match without regard to case, on either database engine.
    child<QLineEdit>(w.get(), "edtTHDX_XM")->clear();
    typeText(child<QLineEdit>(w.get(), "edtTHDX_XM"), QStringLiteral("o'bRIEN_李"));
    QTest::mouseClick(child<QPushButton>(w.get(), "btnSearch"), Qt::LeftButton);
    EXPECT_EQ(shownIds(w.get()), QList<qint64>{quote});

    child<QLineEdit>(w.get(), "edtTHDX_XM")->clear();
    child<QComboBox>(w.get(), "cmbXB")->setCurrentText(QStringLiteral("男"));
    QTest::mouseClick(child<QPushButton>(w.get(), "btnSearch"), Qt::LeftButton);
    EXPECT_EQ(shownIds(w.get()), QList<qint64>{percent});
}

// Longer search texts are what the server's trigram indexes serve: read
// through them (the server is kept from any other way to the rows), "%" and
// "_" still match only themselves and letters match without regard to case.
TEST_F(QueryTest, LongerSearchTextsMatchLiterallyAlsoThroughTheTrigramIndex)
{
    Row a;
    a.title = QStringLiteral("关于100%核实的笔录");
    a.name = QStringLiteral("O'Brien_李");
    const qint64 percent = insert(a);
    Row b;
    b.title = QStringLiteral("关于1000核实的笔录");
    b.name = QStringLiteral("O'Brienx李");
    const qint64 plain = insert(b);
    insertMany(3); // titles and names matched by none of the cases

    struct Case
    {
        QString title;
        QString name;
        QList<qint64> expected;
        const char *index; // the one the server reads
    };
    const QList<Case> cases = {
        {QStringLiteral("100%核"), {}, {percent}, "ix_thxx_ajmc_trgm"},
        {QStringLiteral("00%核实"), {}, {percent}, "ix_thxx_ajmc_trgm"},
        {QStringLiteral("1000核实"), {}, {plain}, "ix_thxx_ajmc_trgm"},
        {{}, QStringLiteral("o'bRIEN_李"), {percent}, "ix_thxx_thdx_xm_trgm"},
        {{}, QStringLiteral("BRIENX"), {plain}, "ix_thxx_thdx_xm_trgm"},
        {{}, QStringLiteral("Brien%"), {}, "ix_thxx_thdx_xm_trgm"},
    };
    QSqlDatabase db = m_session->database();
    if (testingOnServer()) {
        for (const char *sql : {"drop index ix_thxx_cuserno_id_ajbh", "drop index ix_thxx_cuserno_thlb_id",
                                "drop index ix_thxx_cuserno_id_filter", "set enable_seqscan=off",
                                "set enable_indexscan=off", "set enable_indexonlyscan=off"})
            ASSERT_TRUE(Db::exec(db, QString::fromLatin1(sql))) << sql;
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.title + c.name).toStdString());
        TranscriptSearch s;
        s.userNo = QStringLiteral("admin");
        s.name = c.title;
        s.subjectName = c.name;
        const SqlFilter f = buildTranscriptFilter(s);
        QString error;
        TranscriptPager pager;
        EXPECT_EQ(pager.count(db, f, &error), c.expected.size()) << error.toStdString();
        QList<QVariantList> rows;
        ASSERT_TRUE(pager.pageRows(db, f, 1, 10, c.expected.size(), &rows, &error)) << error.toStdString();
        QList<qint64> got;
        for (const auto &r : rows)
            got.append(r[kGridIdColumn].toLongLong());
        EXPECT_EQ(got, c.expected);
        if (testingOnServer()) {
            const TranscriptPager::Statement st = TranscriptPager::countStatement(f);
            const QString plan = queryPlan(db, st.sql, st.values).join(u'\n');
            EXPECT_TRUE(plan.contains(QString::fromLatin1(c.index))) << plan.toStdString();
        }
    }
}

// An existing server database gains the trigram indexes at its next open; a
// server that refuses the extension leaves the searches working without them.
TEST_F(QueryTest, ServerDatabaseGainsTheTrigramIndexesAtOpen)
{
    if (!testingOnServer())
        GTEST_SKIP() << "the trigram indexes are the server's";
    auto indexes = [this] {
        QStringList names;
        QSqlQuery q(m_session->database());
        EXPECT_TRUE(Db::run(q, QStringLiteral("select indexname from pg_indexes where tablename='thxx' and "
                                              "indexdef like '%gin_trgm_ops%' order by 1")));
        while (q.next())
            names << q.value(0).toString();
        return names;
    };
    const QStringList both{QStringLiteral("ix_thxx_ajmc_trgm"), QStringLiteral("ix_thxx_thdx_xm_trgm")};
    EXPECT_EQ(indexes(), both);
    const qint64 id = insert(Row{});

    QString error;
    ASSERT_TRUE(Db::exec(m_session->database(), QStringLiteral("drop index ix_thxx_ajmc_trgm"), {}, &error))
        << error.toStdString();
    ASSERT_TRUE(startSessionDatabase(*m_session, &error)) << error.toStdString();
    EXPECT_EQ(indexes(), both);

    // An object of the extension's name already there: it cannot be created.
    for (const char *sql :
         {"drop extension pg_trgm cascade",
          "create function show_trgm(text) returns text[] language sql immutable as 'select array[$1]'"})
        ASSERT_TRUE(Db::exec(m_session->database(), QString::fromLatin1(sql), {}, &error)) << error.toStdString();
    EXPECT_TRUE(indexes().isEmpty());
    ASSERT_TRUE(startSessionDatabase(*m_session, &error)) << error.toStdString();
    EXPECT_TRUE(indexes().isEmpty());
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
    auto w = openWindow();
    typeText(child<QLineEdit>(w.get(), "edtAJMC"), QStringLiteral("张三核实情况"));
    QTest::mouseClick(child<QPushButton>(w.get(), "btnSearch"), Qt::LeftButton);
    EXPECT_EQ(shownIds(w.get()), QList<qint64>{id});
}

TEST_F(QueryTest, PastedSearchTextIsCutToTheBoxLength)
{
    Row a;
    a.title = QStringLiteral("关于100%核实的笔录");
    insert(a); // matched by no search for 255 "%" in a row
    auto w = openWindow();
    // Every character doubles in the pattern: 30,000 of them would pass SQLite's limit.
    QApplication::clipboard()->setText(QStringLiteral("%").repeated(30000));
    auto *title = child<QLineEdit>(w.get(), "edtAJMC");
    title->setFocus();
    QTest::keyClick(title, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(title->text().size(), Db::kSearchTextMaxLength);
    QTest::mouseClick(child<QPushButton>(w.get(), "btnSearch"), Qt::LeftButton);
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
    EXPECT_EQ(shownIds(w.get()), QList<qint64>{});
    // The query itself cuts a longer text given to it.
    TranscriptSearch s;
    s.userNo = QStringLiteral("admin");
    s.name = QStringLiteral("%").repeated(30000);
    const SqlFilter f = buildTranscriptFilter(s);
    bool ok = false;
    Db::scalar(m_session->database(), QStringLiteral("select count(*) from thxx where ") + f.where, f.values, &ok);
    EXPECT_TRUE(ok);
}

TEST_F(QueryTest, DateConditions)
{
    Row early; // began on the 10th, ended on the 11th
    early.start = QStringLiteral("2026-12-10 23:00:00");
    early.end = QStringLiteral("2026-12-11 01:00:00");
    const qint64 a = insert(early);
    Row late; // began and ended on the 12th
    late.start = QStringLiteral("2026-12-12 08:00:00");
    late.end = QStringLiteral("2026-12-12 23:59:59");
    const qint64 b = insert(late);

    struct Case
    {
        bool useStart;
        QDate start;
        bool useEnd;
        QDate end;
        QList<qint64> expected;
    };
    const QList<Case> cases = {
        {true, QDate(2026, 12, 10), true, QDate(2026, 12, 10), {a}},    // equal: began that day
        {true, QDate(2026, 12, 11), true, QDate(2026, 12, 11), {}},     // nothing began on the 11th
        {true, QDate(2026, 12, 11), true, QDate(2026, 12, 12), {b, a}}, // range on the end time, inclusive
        {true, QDate(2026, 12, 12), true, QDate(2026, 12, 13), {b}},
        {true, QDate(2026, 12, 11), false, QDate(), {b}}, // start only: began on or after
        {false, QDate(), true, QDate(2026, 12, 10), {a}}, // end only: began on or before
    };
    auto w = openWindow();
    for (const Case &c : cases) {
        child<QCheckBox>(w.get(), "chkKSSJ")->setChecked(c.useStart);
        child<QCheckBox>(w.get(), "chkJSSJ")->setChecked(c.useEnd);
        if (c.useStart)
            child<DateField>(w.get(), "dtKSSJ")->setDate(c.start);
        if (c.useEnd)
            child<DateField>(w.get(), "dtJSSJ")->setDate(c.end);
        QTest::mouseClick(child<QPushButton>(w.get(), "btnSearch"), Qt::LeftButton);
        EXPECT_EQ(shownIds(w.get()), c.expected)
            << c.start.toString().toStdString() << " " << c.end.toString().toStdString();
    }

    m_messages.clear();
    child<QCheckBox>(w.get(), "chkKSSJ")->setChecked(true);
    child<QCheckBox>(w.get(), "chkJSSJ")->setChecked(true);
    // Dates typed in any of the usual forms.
    ASSERT_TRUE(showActive(w.get()));
    for (const auto &[name, typed] : {std::pair{"dtKSSJ", "2026.12.12"}, std::pair{"dtJSSJ", "20261211"}}) {
        auto *field = child<DateField>(w.get(), name);
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        typeText(field, QString::fromLatin1(typed));
        QTest::keyClick(field, Qt::Key_Tab);
    }
    EXPECT_EQ(child<DateField>(w.get(), "dtKSSJ")->text(), QStringLiteral("2026-12-12"));
    QTest::mouseClick(child<QPushButton>(w.get(), "btnSearch"), Qt::LeftButton);
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("问话日期（止）不能早于问话日期（起），请重新输入!"));
    auto *end = child<DateField>(w.get(), "dtJSSJ"); // an emptied end bounds nothing
    QTest::mouseClick(end, Qt::LeftButton);
    QTest::keyClick(end, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(end, Qt::Key_Delete);
    QTest::mouseClick(child<QPushButton>(w.get(), "btnSearch"), Qt::LeftButton);
    EXPECT_EQ(shownIds(w.get()), QList<qint64>{b});
}

TEST_F(QueryTest, PageSizeBoxAndSearchKeepsPage)
{
    const QList<qint64> ids = insertMany(60);
    auto w = openWindow();
    QLineEdit *size = child<QLineEdit>(w.get(), "edtPageSize");
    EXPECT_EQ(size->text(), QStringLiteral("10"));
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(child<QPushButton>(w.get(), "btnNext"), Qt::LeftButton);
    EXPECT_EQ(w->currentPage(), 5);
    QTest::mouseClick(child<QPushButton>(w.get(), "btnSearch"), Qt::LeftButton);
    EXPECT_EQ(w->currentPage(), 5);
    EXPECT_EQ(shownIds(w.get()), ids.mid(40, 10));

    // Typing searches again from page 1; letters are refused; blank becomes 14.
    size->selectAll();
    QTest::keyClick(size, Qt::Key_Backspace);
    QTest::keyClicks(size, QStringLiteral("2x0"));
    EXPECT_EQ(size->text(), QStringLiteral("20"));
    EXPECT_EQ(w->currentPage(), 1);
    EXPECT_EQ(w->pageCount(), 3);
    size->clear();
    QTest::mouseClick(child<QPushButton>(w.get(), "btnSearch"), Qt::LeftButton);
    EXPECT_EQ(size->text(), QStringLiteral("14"));
    EXPECT_EQ(w->pageCount(), 5);
    size->setText(QStringLiteral("0"));
    QTest::mouseClick(child<QPushButton>(w.get(), "btnSearch"), Qt::LeftButton);
    EXPECT_EQ(size->text(), QStringLiteral("14"));
}

TEST_F(QueryTest, CommandsNeedSelectionAndDeleteAsks)
{
    const QList<qint64> ids = insertMany(2);
    auto w = openWindow();
    const QList<EditorRequest> &requests = m_editors.requests;

    QTest::mouseClick(child<QPushButton>(w.get(), "btnEdit"), Qt::LeftButton);
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("请选择谈话记录！"));
    EXPECT_TRUE(requests.isEmpty());

    QTableView *grid = child<QTableView>(w.get(), "grdResult");
    const QRect cell = grid->visualRect(w->resultModel()->index(1, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(w->selectedTranscriptId(), QString::number(ids[1]));
    QTest::mouseClick(child<QPushButton>(w.get(), "btnReAsk"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(w.get(), "btnEdit"), Qt::LeftButton);
    EXPECT_EQ(requests, (QList<EditorRequest>{{QString::number(ids[1]), EditorRequest::Mode::ReAsk},
                                              {QString::number(ids[1]), EditorRequest::Mode::Correct}}));

    {
        // While an editor is open the query neither deletes nor closes.
        TranscriptEditor editor(*m_session, EditorRequest{});
        editor.show();
        m_editors.open = &editor;
        QTest::mouseClick(child<QPushButton>(w.get(), "btnDelete"), Qt::LeftButton);
        EXPECT_EQ(m_messages.lastText(), QStringLiteral("请先关闭谈话笔录窗口！"));
        EXPECT_EQ(w->recordCount(), 2);
        EXPECT_FALSE(w->close());
        EXPECT_TRUE(w->isVisible());
        m_editors.open = nullptr;
    }

    // The question names the transcript, and 取消 is what Enter presses.
    m_messages.queueAnswer(MsgResult::Cancel);
    QTest::mouseClick(child<QPushButton>(w.get(), "btnDelete"), Qt::LeftButton);
    EXPECT_EQ(m_messages.lastText(),
              QStringLiteral("真的要删除吗？\n笔录：关于与张三核实情况的笔录（编号：11010120261210000）"));
    EXPECT_EQ(m_messages.shown().back().defaultButton, MsgDefault::Negative);
    EXPECT_EQ(w->recordCount(), 2);
    m_messages.queueAnswer(MsgResult::Ok);
    QTest::mouseClick(child<QPushButton>(w.get(), "btnDelete"), Qt::LeftButton);
    EXPECT_EQ(w->recordCount(), 1);
    EXPECT_EQ(shownIds(w.get()), QList<qint64>{ids[0]});

    QTest::mouseClick(child<QPushButton>(w.get(), "btnNew"), Qt::LeftButton);
    EXPECT_EQ(requests.last(), EditorRequest{});
    EXPECT_TRUE(w->selectedTranscriptId().isEmpty());
}

TEST_F(QueryTest, CommandsActOnlyOnTheRowShownSelected)
{
    const QList<qint64> ids = insertMany(15);
    auto w = openWindow();
    const QList<EditorRequest> &requests = m_editors.requests;
    QList<QString> recordings;
    QObject::connect(w.get(), &TranscriptQueryPage::recordingsRequested,
                     [&recordings](const QString &id, const QString &) { recordings << id; });
    QTableView *grid = child<QTableView>(w.get(), "grdResult");
    const auto clickRow = [&](int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(w->resultModel()->index(row, 0)).center());
    };
    const auto click = [&](const char *name) { QTest::mouseClick(child<QPushButton>(w.get(), name), Qt::LeftButton); };

    // A page change, a new search and the first page each leave no row selected.
    const char *const moves[] = {"btnNext", "btnSearch", "btnFirst"};
    for (const char *move : moves) {
        SCOPED_TRACE(move);
        clickRow(1);
        click(move);
        EXPECT_TRUE(grid->selectionModel()->selectedRows().isEmpty());
        EXPECT_TRUE(w->selectedTranscriptId().isEmpty());
        for (const char *command : {"btnEdit", "btnReAsk", "btnRecordings"}) {
            m_messages.clear();
            click(command);
            EXPECT_EQ(m_messages.lastText(), QStringLiteral("请选择谈话记录！")) << command;
        }
        m_messages.clear();
        click("btnDelete"); // a question here would be answered OK

        EXPECT_EQ(m_messages.lastText(), QStringLiteral("请选择谈话记录！"));
        EXPECT_EQ(w->recordCount(), 15);
    }
    EXPECT_TRUE(requests.isEmpty());
    EXPECT_TRUE(recordings.isEmpty());

    // On the second page the command takes the row picked there.
    click("btnNext");
    clickRow(2);
    click("btnEdit");
    click("btnRecordings");
    EXPECT_EQ(requests, (QList<EditorRequest>{{QString::number(ids[12]), EditorRequest::Mode::Correct}}));
    EXPECT_EQ(recordings, QList<QString>{QString::number(ids[12])});
    click("btnDelete");
    EXPECT_EQ(m_messages.lastText(),
              QStringLiteral("真的要删除吗？\n笔录：关于与张三核实情况的笔录（编号：11010120261210002）"));
    EXPECT_EQ(w->recordCount(), 14);
    EXPECT_FALSE(shownIds(w.get()).contains(ids[12]));
    EXPECT_EQ(
        Db::scalar(m_session->database(), QStringLiteral("select count(*) from thxx where id=?"), {ids[12]}).toInt(),
        0);
}

TEST_F(QueryTest, GridShowsItsColumnTitlesAboveTheRows)
{
    insertMany(1);
    auto w = openWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QTableView *grid = child<QTableView>(w.get(), "grdResult");
    QHeaderView *header = grid->horizontalHeader();
    EXPECT_TRUE(header->isVisible());
    EXPECT_GE(header->height(), header->fontMetrics().height());

    const QStringList titles{QStringLiteral("笔录名称"), QStringLiteral("问话时间"),     QStringLiteral("第几次问话"),
                             QStringLiteral("人员类型"), QStringLiteral("问话对象姓名"), QStringLiteral("性别"),
                             QStringLiteral("出生日期"), QStringLiteral("联系方式"),     QStringLiteral("笔录类别")};
    for (int c = 0; c < titles.size(); ++c) {
        EXPECT_EQ(grid->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        EXPECT_FALSE(header->isSectionHidden(c)) << c;
    }
    EXPECT_TRUE(header->isSectionHidden(titles.size())); // the row id
    // The talk's time and the count show whole; the title takes the rest.
    EXPECT_GT(header->sectionSize(1), grid->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-10 09:00:00")));
    EXPECT_GT(header->sectionSize(2), header->fontMetrics().horizontalAdvance(titles[2]));
    EXPECT_EQ(grid->columnViewportPosition(8) + header->sectionSize(8), grid->viewport()->width());
}

} // namespace

TEST_F(QueryTest, EnterInTheSearchBoxesRunsTheSearch)
{
    Row zhang;
    const qint64 zhangId = insert(zhang);
    Row li;
    li.number = QStringLiteral("110101202612140002");
    li.title = QStringLiteral("关于与李四谈话的笔录");
    li.name = QStringLiteral("李四");
    li.sex = QStringLiteral("女");
    const qint64 liId = insert(li);
    auto w = openWindow();
    ASSERT_EQ(w->recordCount(), 2);

    // Return in the title box, the keypad's Enter in the name box, Return on
    // the sex list: each searches with what is on screen.
    auto *title = child<QLineEdit>(w.get(), "edtAJMC");
    typeText(title, QStringLiteral("张三\n"));
    EXPECT_EQ(shownIds(w.get()), QList<qint64>{zhangId});
    title->clear();
    auto *name = child<QLineEdit>(w.get(), "edtTHDX_XM");
    typeText(name, QStringLiteral("李"));
    QTest::keyClick(name, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(shownIds(w.get()), QList<qint64>{liId});
    name->clear();
    auto *sex = child<QComboBox>(w.get(), "cmbXB");
    sex->setCurrentText(QStringLiteral("男"));
    QTest::keyClick(sex, Qt::Key_Return);
    EXPECT_EQ(shownIds(w.get()), QList<qint64>{zhangId});
    EXPECT_TRUE(m_messages.shown().isEmpty()) << m_messages.lastText().toStdString();
}
