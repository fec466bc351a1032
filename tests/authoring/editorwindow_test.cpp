// The transcript editor window: saving, numbering, loading in its modes, the
// subject register, the checks and the recovery copy.
#include "editorfixture.h"
#include "modal.h"

#include "authoring/recoverystore.h"
#include "authoring/transcriptstore.h"
#include "authoring/ui/answerpicker.h"
#include "authoring/ui/bodytoolbar.h"
#include "authoring/ui/editorhost.h"
#include "authoring/ui/templatepane.h"
#include "core/gbkcodec.h"
#include "core/inifile.h"
#include "core/ui/datefield.h"
#include "core/ui/wheelneedsfocus.h"
#include "core/utilities.h"
#include "subjects/ui/personpickerdialog.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

using namespace Qt::StringLiterals;

namespace {

// Acts on the window with keys and clicks and then reads the database tables directly, so a wrong
// value in a box and a wrong value in a column are told apart. The base fixture supplies the fixed
// clock, the user and the recorded messages.
class EditorWindowTest : public EditorFixture
{
protected:
    // One notch of the mouse wheel, turned down over the middle of a control, as the mouse delivers it (Qt hands
    // such an event on to the parents until one takes it, and gives the focus to controls that take it by wheel).
    static void wheelDown(QWidget *w)
    {
        // The event needs the position twice, in the control and on the screen. An angle of -120
        // is one notch of an ordinary wheel, since Qt counts in eighths of a degree and a notch is
        // 15 degrees.
        const QPointF at = QRectF(w->rect()).center();
        QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // Qt handles a wheel event sent by code differently: it goes to the one widget, without
        // passing on to parents or moving the focus. The flag makes it count as coming from the
        // window system.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        QApplication::sendEvent(w, &wheel);
    }
    // The table name is joined into the statement because SQL cannot bind names; pass fixed names
    // here, not data.
    int rows(const QString &table) { return scalar(u"select count(*) from "_s + table).toInt(); }
    // The column is joined in and the number is bound. NULL and an empty text both come back as an
    // empty string, so a test that cares about NULL asks scalar() itself.
    QString thxx(const QString &column, const QString &ajbh)
    {
        return scalar(u"select "_s + column + u" from thxx where AJBH=?"_s, {ajbh}).toString();
    }
    // A new transcript saved through the window; answers its number.
    QString saveNew(const QString &bodyText = u"问：你好"_s)
    {
        // The number has to be read before closeEditor(), which destroys the window. Each call
        // uses the same identity card, so repeated saves add transcripts but not persons.
        openEditor();
        fillRequired();
        typeBody(bodyText);
        clickSave();
        const QString no = m_window->currentTranscriptNo();
        closeEditor();
        return no;
    }
};

TEST_F(EditorWindowTest, SaveInsertsOnceThenUpdates)
{
    // Starts with what a new window shows before any input: a title with XX in place of the name,
    // the default kind and the unit's place.
    openEditor();
    EXPECT_EQ(shown("edtAJMC"), u"关于与XX核实情况的笔录"_s);
    EXPECT_EQ(shown("cmbbllb"), u"谈话笔录"_s);
    EXPECT_EQ(shown("edtTHDD"), m_session->unit.askAddress);
    // The particulars of the person hold nothing the user did not choose.
    for (const char *name : {"cmbXB", "cmbMZ", "cmbZZMM", "cmbXL", "cmbZJ", "edtRDDB"}) {
        // An empty text with a filled list: the choices are there, but none is selected, so
        // nothing the user did not pick can be saved.
        EXPECT_EQ(shown(name), QString()) << name;
        EXPECT_GT(box<QComboBox>(name)->count(), 0) << name;
    }
    EXPECT_EQ(box<DateField>("dtCSRQ")->text().trimmed(), QString());
    auto *career = box<QPlainTextEdit>("mGZLL");
    EXPECT_EQ(career->toPlainText(), QString());
    EXPECT_EQ(career->placeholderText(), u"例：2000.01-2006.09 XXXX镇办公室科员"_s);
    EXPECT_EQ(box<QPlainTextEdit>("mJTCYQK")->placeholderText(), u"例：妻子 李某 XXX单位职员 133XXXXX"_s);
    fillRequired();
    // Enter writes the speaker marks. The first press leaves an empty line and starts a question,
    // the second starts an answer. This relies on the alternation being reset in SetUp, otherwise
    // the first mark could be an answer.
    body()->setFocus();
    QTest::keyClick(body(), Qt::Key_Return);
    typeText(body(), u"你叫什么"_s);
    QTest::keyClick(body(), Qt::Key_Return);
    typeText(body(), u"张三"_s);
    clickSave();
    EXPECT_EQ(m_messages.lastText(), u"保存成功"_s);
    const QString no = m_window->currentTranscriptNo();
    EXPECT_EQ(no, u"11010120260309001"_s);
    EXPECT_EQ(rows(u"thxx"_s), 1);
    // The leading CRLF is the empty first line left by the first Enter, and the save closes the
    // body with a CRLF that was not typed.
    EXPECT_EQ(thxx(u"thnr"_s, no), u"\r\n问：你叫什么\r\n答：张三\r\n"_s);
    EXPECT_EQ(thxx(u"cuserno"_s, no), u"admin"_s);
    EXPECT_EQ(thxx(u"thcs"_s, no), u"1"_s);
    for (const QString &col : {u"thdx_gzll"_s, u"thdx_jtcy"_s, u"thdx_xb"_s, u"thdx_xl"_s, u"thdx_zj"_s, u"thdx_nl"_s})
        EXPECT_EQ(thxx(col, no), QString()) << qPrintable(col);
    // An empty date box is stored as NULL, not as an empty text or a default date.
    EXPECT_TRUE(scalar(u"select thdx_csrq from thxx where AJBH=?"_s, {no}).isNull());

    // The caret still stands behind the last word, so the full stop lands there. The messages are
    // cleared first so that the success text below must come from the second save.
    typeText(body(), u"。"_s);
    m_messages.clear();
    clickSave();
    EXPECT_EQ(m_messages.lastText(), u"保存成功"_s);
    EXPECT_EQ(rows(u"thxx"_s), 1);
    EXPECT_EQ(m_window->currentTranscriptNo(), no);
    // The second save does not add another closing CRLF: the text grows by the full stop alone.
    EXPECT_EQ(thxx(u"thnr"_s, no), u"\r\n问：你叫什么\r\n答：张三。\r\n"_s);
    EXPECT_EQ(rows(u"RYXX"_s), 1);
    // The history of the dictionary file: the shipped place is listed once.
    const auto places = IniDocument::load(m_session->paths.dictionaryFile()).entries(u"谈话地点"_s);
    // Each entry is a key with its value, and the value holds the place. Two saves with the
    // shipped place must not add it again.
    EXPECT_EQ(std::count_if(places.cbegin(), places.cend(),
                            [this](const auto &e) { return e.second == m_session->unit.askAddress; }),
              1);
}

TEST_F(EditorWindowTest, NumbersCountPerDay)
{
    // The last three digits count within one day: 001 and 002 on 9 March, then 001 again on 10
    // March. The number holds the date, so it stays unique although the counter starts over.
    EXPECT_EQ(saveNew(), u"11010120260309001"_s);
    EXPECT_EQ(saveNew(), u"11010120260309002"_s);
    Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(8, 0)));
    EXPECT_EQ(saveNew(), u"11010120260310001"_s);
    EXPECT_EQ(rows(u"thxx"_s), 3);
}

TEST_F(EditorWindowTest, ChecksStopTheSaveWithFocusOnTheBox)
{
    // A title of one space counts as empty. The header pane is folded away first, so the failed
    // check also has to bring it back before the box can take the focus.
    openEditor();
    typeInto("edtAJMC", u" "_s);
    m_window->toggleHeaderPane();
    clickSave();
    EXPECT_EQ(m_messages.lastText(), u"笔录名称不允许为空，请输入!"_s);
    EXPECT_TRUE(m_window->headerPaneVisible());
    EXPECT_EQ(child<QToolButton>(m_window.get(), u"btnHeaderStrip"_s)->text(), u"<<"_s);
    EXPECT_EQ(QApplication::focusWidget(), box("edtAJMC"));
    // For the first 17 digits the weighted sum is 167, which leaves 2 when divided by 11 and calls
    // for X as the last character. The 1 typed here therefore fails.
    fillRequired(u"110105194912310021"_s); // a wrong check digit
    // Switched on while the window is open, so the save has to read the setting at that moment and
    // not when the window is built.
    m_session->unit.idCardCheck = true;
    clickSave();
    EXPECT_EQ(m_messages.lastText(), u"末尾验证码验证不通过，请输入正确的身份证号码！"_s);
    EXPECT_EQ(QApplication::focusWidget(), box("edtSFZH"));

    typeInto("edtSFZH", u"11010519491231002X"_s);
    // The card number holds 19491231 as birth date, one day before the date set here. The number
    // itself is valid, so this reaches the comparison of the two dates.
    box<DateField>("dtCSRQ")->setDate(QDate(1950, 1, 1));
    clickSave();
    EXPECT_EQ(m_messages.lastText(), u"身份证号中的出生日期与所选择的出生日期不一致，请确认！"_s);
    EXPECT_EQ(m_messages.shown().back().icon, MsgIcon::Error);
    // None of the three refused saves may have left a row behind.
    EXPECT_EQ(rows(u"thxx"_s), 0);

    // With the check off, the same mismatch is accepted and stored.
    m_session->unit.idCardCheck = false;
    clickSave();
    EXPECT_EQ(m_messages.lastText(), u"保存成功"_s);
    EXPECT_EQ(rows(u"thxx"_s), 1);
}

// The box a failed check focuses is scrolled into view in the header pane,
// also when the pane was folded away.
TEST_F(EditorWindowTest, AFailedCheckShowsTheFocusedBox)
{
    openEditor();
    m_window->resize(1366, 768);
    // Lets the pending layout run, so that the positions measured below belong to the new size.
    QTest::qWait(0);
    auto *scroll = child<QScrollArea>(m_window.get(), u"scrHeader"_s);
    ASSERT_NE(scroll, nullptr);
    // Maps the box into the coordinates of the visible area and asks for the whole box to lie
    // inside; one that is half cut off does not count as shown.
    auto shownInPane = [scroll](QWidget *w) {
        const QRect box(w->mapTo(scroll->viewport(), QPoint()), w->size());
        return scroll->viewport()->rect().contains(box);
    };
    QWidget *title = box("edtAJMC");
    QWidget *idCard = box("edtSFZH");
    ASSERT_FALSE(shownInPane(idCard)); // below the fold at this size
    // The title has a default and the name is now filled, so the missing card number is the first
    // check to fail.
    typeInto("edtXM", u"张三"_s);
    clickSave();
    ASSERT_EQ(m_messages.lastText(), u"身份证号不允许为空，请输入!"_s);
    EXPECT_EQ(QApplication::focusWidget(), idCard);
    EXPECT_TRUE(shownInPane(idCard));

    // Scrolled down and folded away: the save shows the pane and the box on top.
    typeInto("edtAJMC", u" "_s);
    // The opposite direction: at the bottom of the pane the title box is out of view above, so
    // scrolling down alone would not reveal it.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    ASSERT_FALSE(shownInPane(title));
    m_window->toggleHeaderPane();
    // Moves the focus out of the header, so that the later focus on the title box must come from
    // the failed save.
    body()->setFocus();
    clickSave();
    ASSERT_EQ(m_messages.lastText(), u"笔录名称不允许为空，请输入!"_s);
    EXPECT_TRUE(m_window->headerPaneVisible());
    EXPECT_EQ(QApplication::focusWidget(), title);
    EXPECT_TRUE(shownInPane(title));
}

// Every input box of the editor is announced by its own caption, not by the
// title of the group it sits in, and the captions tell the boxes apart.
TEST_F(EditorWindowTest, EveryBoxIsNamedByItsCaption)
{
    openEditor();
    // What a screen reader announces: the box's name (a combo box, whose
    // name is its text here, by its label relation).
    auto nameOf = [](QWidget *w) {
        // A widget without an accessible interface yields an empty name and is reported by the
        // check for empty names below.
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
        if (!a)
            return QString();
        if (!qobject_cast<QComboBox *>(w))
            return a->text(QAccessible::Name);
        return w->accessibleName();
    };
    QList<QWidget *> boxes;
    for (QWidget *w : m_window->findChildren<QWidget *>()) {
        // Collects by type rather than from a list of names, so a box added to the window later is
        // covered without touching this test.
        const bool input = qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
                           qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
                           qobject_cast<QAbstractItemView *>(w) || qobject_cast<QCheckBox *>(w);
        // The edit line of a combo box and a combo's drop-down list are parts of the combo.
        if (!input || qobject_cast<QComboBox *>(w->parentWidget()) ||
            qobject_cast<QAbstractSpinBox *>(w->parentWidget()) || w->window() != m_window.get())
            continue;
        // An item view whose parent is not shown in this window is left out: its name is not
        // announced while it is hidden.
        if (qobject_cast<QAbstractItemView *>(w) && w->parentWidget() &&
            !w->parentWidget()->isVisibleTo(m_window.get()))
            continue;
        boxes << w;
    }
    // Guards the loop below, which would pass without checking anything if the search found no
    // boxes.
    ASSERT_GT(boxes.size(), 40);
    QHash<QString, QString> seen;
    for (QWidget *w : boxes) {
        const QString name = nameOf(w);
        EXPECT_FALSE(name.isEmpty()) << w->objectName().toStdString() << " " << w->metaObject()->className();
        EXPECT_NE(name, u"笔录基本信息"_s) << w->objectName().toStdString();
        EXPECT_NE(name, u"被谈话、询问、讯问、调查人信息"_s) << w->objectName().toStdString();
        // The map leads from each caption to the box that used it first, so the failure names both
        // boxes that share it.
        if (!name.isEmpty() && seen.contains(name))
            ADD_FAILURE() << name.toStdString() << " twice: " << w->objectName().toStdString() << ", "
                          << seen.value(name).toStdString();
        seen.insert(name, w->objectName());
    }
    const std::pair<const char *, QString> expected[] = {
        {"edtAJMC", u"笔录名称"_s},     {"cmbbllb", u"笔录类别"_s}, {"edtXM", u"姓名"_s},
        {"edtSFZH", u"身份证号"_s},     {"edtTHR", u"谈话人"_s},    {"edtTHR1_ZJHM", u"第二谈话人证件号码"_s},
        {"edtJLR_DW", u"记录人单位"_s}, {"dtKSSJ", u"开始时间"_s},  {"edtTHCS", u"谈话次数"_s},
    };
    for (const auto &[control, name] : expected)
        EXPECT_EQ(nameOf(box(control)), name) << control;
    // Each caption is its box's buddy (the label relation a screen reader follows).
    for (const char *control : {"edtXM", "edtTHR1", "cmbbllb"}) {
        // The name alone could be set by hand; the relation shows that a label is really tied to
        // the box.
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(box(control));
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->relations(QAccessible::Label).isEmpty()) << control;
    }
    // The boxes of the find dialog too.
    QTest::keyClick(body(), Qt::Key_F, Qt::ControlModifier);
    auto *find = child<QDialog>(m_window.get(), u"dlgFindReplace"_s);
    ASSERT_NE(find, nullptr);
    for (const char *box : {"edtFindText", "edtReplaceText"})
        EXPECT_FALSE(nameOf(child<QLineEdit>(find, QString::fromLatin1(box))).isEmpty()) << box;
    find->close();
    // The captions follow the kind of the transcript.
    auto *kind = box<QComboBox>("cmbbllb");
    // Setting the text from code does not emit activated(), the signal of a user's choice, so the
    // change of kind is applied explicitly. With the kind of inquiry chosen, the caption of the
    // place box must change from talk to inquiry as well.
    kind->setCurrentText(u"询问笔录"_s);
    m_window->applyKind(true);
    EXPECT_EQ(nameOf(box("edtTHDD")), u"询问地点"_s);
    EXPECT_EQ(nameOf(box("edtTHR1")), u"第二询问人"_s);
}

TEST_F(EditorWindowTest, OptionalDatesStoreNullUnlessChecked)
{
    // Neither date is ticked at the first save, so both the transcript and the person register
    // must hold NULL for them, not the date that an untouched field might contain.
    openEditor();
    fillRequired();
    clickSave();
    const QString no = m_window->currentTranscriptNo();
    EXPECT_TRUE(scalar(u"select thdx_rdsj from thxx where AJBH=?"_s, {no}).isNull());
    EXPECT_TRUE(scalar(u"select thdx_gzsj from thxx where AJBH=?"_s, {no}).isNull());
    // No condition is needed in the statement: the register holds the one person saved here.
    EXPECT_TRUE(scalar(u"select THDX_RDSJ from RYXX"_s).isNull());

    // The click goes to the left edge, where the tick box is drawn. The middle of a check box that
    // is wider than its text may not react to the mouse.
    QTest::mouseClick(child<QCheckBox>(m_window.get(), u"chkRDSJ"_s), Qt::LeftButton, {}, QPoint(4, 6));
    box<DateField>("dtRDSJ")->setDate(QDate(1975, 3, 9));
    clickSave();
    // The second save updates both the transcript and the person, so the date is looked for in
    // both tables. The other date stays NULL because its box was not ticked.
    EXPECT_EQ(Db::fromDbDateTime(scalar(u"select thdx_rdsj from thxx where AJBH=?"_s, {no})).date(), QDate(1975, 3, 9));
    EXPECT_EQ(Db::fromDbDateTime(scalar(u"select THDX_RDSJ from RYXX"_s)).date(), QDate(1975, 3, 9));
    EXPECT_TRUE(scalar(u"select THDX_GZSJ from RYXX"_s).isNull());
}

TEST_F(EditorWindowTest, KnownIdentityCardUpdatesThePersonAndFillsTheSubject)
{
    // The first save registers the person; the second window has to recognise him by the card
    // number alone.
    openEditor();
    fillRequired();
    typeInto("edtJG", u"北京"_s);
    clickSave();
    const QString personNo = m_window->currentPersonNo();
    // The person number has its own counter: the 110101 prefix followed by six digits, here
    // 000001.
    EXPECT_EQ(personNo, u"110101000001"_s);
    closeEditor();

    openEditor();
    // Neither name nor native place is typed in this window. They come from the register, together
    // with the person number that makes the save update that person.
    typeInto("edtSFZH", u"11010519491231002X"_s); // the lookup while typing
    EXPECT_EQ(shown("edtXM"), u"张三"_s);
    EXPECT_EQ(shown("edtJG"), u"北京"_s);
    EXPECT_EQ(m_window->currentPersonNo(), personNo);
    typeInto("edtJG", u"上海"_s);
    typeInto("edtAJMC", u"第二份"_s);
    clickSave();
    // Two transcripts now share one person, whose native place is the one entered last. Without
    // the match by card number there would be two rows.
    EXPECT_EQ(rows(u"RYXX"_s), 1);
    EXPECT_EQ(scalar(u"select THDX_JG from RYXX"_s).toString(), u"上海"_s);
    EXPECT_FALSE(scalar(u"select GXSJ from RYXX"_s).isNull());
    EXPECT_EQ(rows(u"thxx"_s), 2);
}

TEST_F(EditorWindowTest, PickedPersonFillsOnlyStoredValues)
{
    // Four columns are given and the rest stay NULL, which is what the test needs: a NULL must not
    // wipe out what the user typed before picking.
    ASSERT_TRUE(Db::exec(m_session->database(),
                         u"insert into RYXX (RYBH, THDX_XM, THDX_SFZM, THDX_RDSJ) values (?,?,?,?)"_s,
                         {u"110101000007"_s, u"赵六"_s, u"110105194912310021"_s, u"1980-07-01 00:00:00"_s}));
    openEditor();
    typeInto("edtJG", u"天津"_s);
    // The picker lists the register; the user double-clicks the person.
    bool picked = false;
    // Has to be set up before the button is clicked, because the modal dialog holds up the test
    // until it is closed. If the list is not as expected, the dialog is rejected so the test fails
    // below instead of hanging.
    onNextModal<PersonPickerDialog>([&picked](PersonPickerDialog *picker) {
        auto *grid = child<QTableView>(picker, "grdPersons");
        if (!grid || grid->model()->rowCount() != 1) {
            picker->reject();
            return;
        }
        // The clicks go to the viewport because that is where a table receives the mouse, at the
        // middle of the first cell. A single click precedes the double click, as it does by hand.
        const QRect cell = grid->visualRect(grid->model()->index(0, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        picked = true;
    });
    QTest::mouseClick(child<QToolButton>(m_window.get(), u"btnSelectPerson"_s), Qt::LeftButton);
    ASSERT_TRUE(picked);
    EXPECT_EQ(shown("edtXM"), u"赵六"_s);
    EXPECT_EQ(shown("edtSFZH"), u"110105194912310021"_s);
    EXPECT_EQ(shown("edtJG"), u"天津"_s); // NULL in the register: the box keeps its text
    // The stored date ticks its check box too. Without the tick the next save would write NULL
    // over the date.
    EXPECT_TRUE(child<QCheckBox>(m_window.get(), u"chkRDSJ"_s)->isChecked());
    EXPECT_EQ(box<DateField>("dtRDSJ")->date(), QDate(1980, 7, 1));
    EXPECT_EQ(m_window->currentPersonNo(), u"110101000007"_s);
}

TEST_F(EditorWindowTest, ReTalkOpensTheNextCountWithTheOpeningCarriedOver)
{
    openEditor();
    fillRequired();
    typeInto("edtTHCS", u"2"_s);
    // Three pairs of lines: an opening, a question about the case and one about the person. The
    // middle pair is the one that must not be carried over.
    body()->setBodyText(u"问：第一问\n答：第一答\n问：案情？\n答：不知道\n问：你的个人情况？\n答：我叫张三"_s);
    clickSave();
    const QString first = m_window->currentTranscriptNo();
    const QString id = m_window->currentRowId();
    closeEditor();

    // Same day, later hour: the start time below must be the new 15:45 and not the one stored with
    // the first talk.
    Clock::setFixed(QDateTime(QDate(2026, 3, 9), QTime(15, 45)));
    openEditor(id, EditorRequest::Mode::ReAsk);
    EXPECT_EQ(shown("edtTHCS"), u"3"_s);
    EXPECT_FALSE(box("edtTHCS")->isEnabled());
    EXPECT_EQ(header()->startTime(), QDateTime(QDate(2026, 3, 9), QTime(15, 45)));
    // No number until the first save. It then becomes 002, because the first talk has already used
    // 001 on this day.
    EXPECT_TRUE(m_window->currentTranscriptNo().isEmpty());
    EXPECT_EQ(body()->bodyLines(),
              (QStringList{u"问：第一问"_s, u"答：第一答"_s, u"问：你的个人情况？"_s, u"答：我叫张三"_s}));
    clickSave();
    EXPECT_EQ(m_window->currentTranscriptNo(), u"11010120260309002"_s);
    // The earlier transcript keeps its count of 2, which shows that the follow-up was added as a
    // row of its own.
    EXPECT_EQ(thxx(u"thcs"_s, first), u"2"_s);
    EXPECT_EQ(thxx(u"thcs"_s, m_window->currentTranscriptNo()), u"3"_s);
}

TEST_F(EditorWindowTest, EditModeKeepsValuesOutsideTheDictionaryAndSpecialCharacters)
{
    openEditor();
    fillRequired();
    typeInto("edtTHR", u"赵六"_s);
    // Quotes and percent signs would break or change a statement built by joining text. They have
    // to pass through the header, the history and the body unchanged.
    typeInto("edtXM", u"O'Neil \"100%\""_s);
    auto *history = box<QPlainTextEdit>("mGZLL");
    history->setPlainText(u"2000.01 '甲'\n2006.09 50%"_s);
    body()->setBodyText(u"问：他说'是'，\"100%\"\n答：好"_s);
    clickSave();
    const QString id = m_window->currentRowId();
    const QString no = m_window->currentTranscriptNo();
    closeEditor();
    // Forget the interviewer in the dictionary: the stored name must still show.
    ASSERT_TRUE(eraseIniSection(m_session->paths.dictionaryFile(), u"谈话人"_s));

    openEditor(id, EditorRequest::Mode::Correct);
    EXPECT_EQ(m_window->currentTranscriptNo(), no);
    EXPECT_EQ(shown("edtTHR"), u"赵六"_s);
    EXPECT_EQ(shown("edtXM"), u"O'Neil \"100%\""_s);
    EXPECT_EQ(box<QPlainTextEdit>("mGZLL")->toPlainText(), u"2000.01 '甲'\n2006.09 50%"_s);
    EXPECT_EQ(body()->toPlainText(), u"问：他说'是'，\"100%\"\n答：好"_s);
    clickSave();
    EXPECT_EQ(rows(u"thxx"_s), 1);
    EXPECT_EQ(thxx(u"thr"_s, no), u"赵六"_s);
    // The box works with line feeds and the column holds CRLF, so the line break set above comes
    // back converted.
    EXPECT_EQ(thxx(u"thdx_gzll"_s, no), u"2000.01 '甲'\r\n2006.09 50%"_s);
}

TEST_F(EditorWindowTest, RememberedInterviewerFillsOnlyTheBlockWhereTheNameIsTyped)
{
    openEditor();
    fillRequired();
    // This save puts the interviewer's number, unit and post into the history that the next window
    // reads.
    typeInto("edtTHR", u"李四"_s);
    typeInto("edtTHR_ZJHM", u"JC2019001"_s);
    typeInto("edtTHR_DW", u"市纪委"_s);
    typeInto("edtTHR_ZW", u"科员"_s);
    clickSave();
    ASSERT_EQ(m_messages.lastText(), u"保存成功"_s);
    closeEditor();

    openEditor();
    // Nine boxes in three blocks, all of them empty: a remembered person may not appear before his
    // name is typed.
    for (const char *name : {"edtTHR_ZJHM", "edtTHR_DW", "edtTHR_ZW", "edtTHR1_ZJHM", "edtTHR1_DW", "edtTHR1_ZW",
                             "edtJLR_ZJHM", "edtJLR_DW", "edtJLR_ZW"})
        EXPECT_TRUE(shown(name).isEmpty()) << name;
    fillRequired(u"110105194912310038"_s);
    // A name the history does not know. None of the three blocks may then be saved with the number
    // of the interviewer remembered earlier.
    typeInto("edtTHR", u"孙七"_s);
    clickSave();
    ASSERT_EQ(m_messages.lastText(), u"保存成功"_s);
    const QString no = m_window->currentTranscriptNo();
    EXPECT_EQ(thxx(u"thr"_s, no), u"孙七"_s);
    EXPECT_EQ(thxx(u"thr_zjhm"_s, no), QString());
    EXPECT_EQ(thxx(u"thr1_zjhm"_s, no), QString());
    EXPECT_EQ(thxx(u"jlr_zjhm"_s, no), QString());

    // Typing the remembered name still fills that block alone.
    typeInto("edtTHR1", u"李四"_s);
    EXPECT_EQ(shown("edtTHR1_ZJHM"), u"JC2019001"_s);
    EXPECT_EQ(shown("edtTHR1_DW"), u"市纪委"_s);
    EXPECT_TRUE(shown("edtJLR_ZJHM").isEmpty());
}

TEST_F(EditorWindowTest, ReopeningShowsTheRecordedAgeUntilTheUserChangesTheBirthDate)
{
    openEditor();
    fillRequired();
    auto *birth = box<DateField>("dtCSRQ");
    QTest::mouseClick(birth, Qt::LeftButton);
    // Typed with dots and shown with dashes once Tab leaves the field, so the entry is read as a
    // date and not kept as raw text.
    typeText(birth, u"1975.03.09"_s);
    QTest::keyClick(birth, Qt::Key_Tab);
    ASSERT_EQ(birth->date(), QDate(1975, 3, 9));
    EXPECT_EQ(birth->text(), u"1975-03-09"_s);
    // The clock stands at 9 March 2026, the 51st birthday itself, so the day of the birthday
    // already counts as a full year.
    EXPECT_EQ(shown("edtNL"), u"51岁"_s);
    clickSave();
    ASSERT_EQ(m_messages.lastText(), u"保存成功"_s);
    const QString id = m_window->currentRowId();
    const QString no = m_window->currentTranscriptNo();
    closeEditor();

    // By now the person would be 56. The transcript records the age at the time of the talk, so
    // opening and saving it again must leave 51 in place.
    Clock::setFixed(QDateTime(QDate(2031, 6, 1), QTime(9, 0)));
    openEditor(id, EditorRequest::Mode::Correct);
    EXPECT_EQ(shown("edtNL"), u"51岁"_s);
    typeText(body(), u"补充"_s);
    clickSave();
    ASSERT_EQ(m_messages.lastText(), u"保存成功"_s);
    EXPECT_EQ(thxx(u"thdx_nl"_s, no), u"51岁"_s);

    // A date the user changes gives the age of today.
    birth = box<DateField>("dtCSRQ");
    QTest::mouseClick(birth, Qt::LeftButton);
    // Selects the old date so that typing replaces it. The eight digits without separators are
    // read as 1976-03-09.
    QTest::keyClick(birth, Qt::Key_A, Qt::ControlModifier);
    typeText(birth, u"19760309"_s);
    QTest::keyClick(birth, Qt::Key_Return); // Enter moves on in the header, keeping the date
    EXPECT_NE(QApplication::focusWidget(), birth);
    EXPECT_EQ(birth->date(), QDate(1976, 3, 9));
    // Counted with the clock at 1 June 2031: 2031 less 1976 is 55, and the birthday in March has
    // passed.
    EXPECT_EQ(shown("edtNL"), u"55岁"_s);
}

TEST_F(EditorWindowTest, RowDeletedWhileOpenIsWrittenAgainAsNew)
{
    const QString first = saveNew();
    const QString id = scalar(u"select id from thxx where AJBH=?"_s, {first}).toString();
    openEditor(id, EditorRequest::Mode::Correct);
    typeText(body(), u"补充"_s);
    // The row disappears behind the open window, which still holds its id. An update would then
    // match no row, and the text would be lost while the save looked successful.
    ASSERT_TRUE(Db::exec(m_session->database(), u"delete from thxx"_s));
    clickSave();
    EXPECT_EQ(m_messages.lastText(), u"保存成功"_s);
    EXPECT_EQ(rows(u"thxx"_s), 1);
    EXPECT_NE(m_window->currentRowId(), id);
    // Looked up by the number the window reports after the save, so the check does not depend on
    // whether the old number is used again.
    EXPECT_TRUE(thxx(u"thnr"_s, m_window->currentTranscriptNo()).contains(u"补充"_s));
}

// Every box of the header shows its own column of a stored transcript, and a
// save writes each one back to that column.
TEST_F(EditorWindowTest, EveryHeaderBoxShowsAndSavesItsOwnColumn)
{
    // Pairs each column with its box. No value occurs twice, so two crossed boxes cannot go
    // unnoticed. The column names are not regular: thr_dwzw and jlr_dwzw, but thr1_dw, belong to
    // the boxes ending in _DW.
    const struct
    {
        const char *column;
        const char *box;
        QString value;
    } fields[] = {
        {"thlb", "cmbbllb", u"询问笔录"_s},
        {"rylx", "cmbRYLX", u"证人"_s},
        {"thlx", "cmbTHLX", u"类别三"_s},
        {"thcs", "edtTHCS", u"7"_s},
        {"ajmc", "edtAJMC", u"关于与孙七核实情况的笔录"_s},
        {"thdd", "edtTHDD", u"第三谈话室"_s},
        {"thr", "edtTHR", u"甲一"_s},
        {"thr_zjhm", "edtTHR_ZJHM", u"Z-1"_s},
        {"thr_dwzw", "edtTHR_DW", u"单位一"_s},
        {"thr_zw", "edtTHR_ZW", u"职务一"_s},
        {"thr1", "edtTHR1", u"乙二"_s},
        {"thr1_zjhm", "edtTHR1_ZJHM", u"Z-2"_s},
        {"thr1_dw", "edtTHR1_DW", u"单位二"_s},
        {"thr1_zw", "edtTHR1_ZW", u"职务二"_s},
        {"jlr", "edtJLR", u"丙三"_s},
        {"jlr_zjhm", "edtJLR_ZJHM", u"Z-3"_s},
        {"jlr_dwzw", "edtJLR_DW", u"单位三"_s},
        {"jlr_zw", "edtJLR_ZW", u"职务三"_s},
        {"thdx_xm", "edtXM", u"孙七"_s},
        {"thdx_cym", "edtCYM", u"孙小七"_s},
        {"thdx_xb", "cmbXB", u"女"_s},
        {"thdx_sfzm", "edtSFZH", u"110105194912310038"_s},
        {"thdx_nl", "edtNL", u"40岁"_s},
        {"thdx_mz", "cmbMZ", u"回族"_s},
        {"thdx_zzmm", "cmbZZMM", u"群众"_s},
        {"thdx_jg", "edtJG", u"河北"_s},
        {"thdx_xl", "cmbXL", u"大学"_s},
        {"thdx_gj", "cmbGJ", u"中国"_s},
        {"thdx_gzdw", "mGZDW", u"某局"_s},
        {"thdx_zw", "mZW", u"科长"_s},
        {"thdx_zj", "cmbZJ", u"正科级"_s},
        {"thdx_jtzz", "mJTZZ", u"某街1号"_s},
        {"thdx_lxfs", "mLXFS", u"13900000000"_s},
        {"thdx_rddb", "edtRDDB", u"否"_s},
        {"thdx_gzll", "mGZLL", u"2000.01-2006.09 某镇科员"_s},
        {"thdx_jtcy", "mJTCYQK", u"妻子 李某"_s},
    };
    const QString no = saveNew();
    ASSERT_FALSE(no.isEmpty());
    const QString id = scalar(u"select id from thxx where AJBH=?"_s, {no}).toString();
    closeEditor();
    // Writes the values past the editor, so that the loading is tested on its own before the save
    // is. The column name is put into the text because it cannot be bound; the value is bound.
    for (const auto &f : fields)
        ASSERT_TRUE(Db::exec(m_session->database(),
                             u"update thxx set %1=? where id=?"_s.arg(QLatin1StringView(f.column)), {f.value, id}))
            << f.column;

    openEditor(id, EditorRequest::Mode::Correct);
    for (const auto &f : fields)
        EXPECT_EQ(shown(f.box), f.value) << f.column;
    // Nothing was changed in the window, so each column has to come out exactly as it went in.
    clickSave();
    ASSERT_EQ(m_messages.lastText(), u"保存成功"_s);
    for (const auto &f : fields)
        EXPECT_EQ(thxx(QString::fromLatin1(f.column), no), f.value) << f.column;
}

TEST_F(EditorWindowTest, TypedBoxesAreTheBoxesTheUserSees)
{
    openEditor();
    // The accessors of the header return their own widget types; stored as plain widgets they can
    // be compared with the boxes found by name.
    const std::pair<QWidget *, const char *> boxes[] = {
        {header()->kindBox(), "cmbbllb"},  {header()->talkTypeBox(), "cmbTHLX"}, {header()->personTypeBox(), "cmbRYLX"},
        {header()->placeBox(), "edtTHDD"}, {header()->idCardEdit(), "edtSFZH"},
    };
    for (const auto &[typed, name] : boxes) {
        ASSERT_NE(typed, nullptr) << name;
        EXPECT_EQ(typed, box(name)) << name;
    }
}

TEST_F(EditorWindowTest, KindChangeRelabelsAndSetsTypes)
{
    openEditor();
    QComboBox *kind = header()->kindBox();
    kind->setCurrentIndex(kind->findText(u"询问笔录"_s));
    // Choosing by index from code does not send the signal that a user's choice does, so it is
    // sent here by hand. The labels, the talk type and the type of person react to it.
    Q_EMIT kind->activated(kind->currentIndex());
    EXPECT_EQ(child<QLabel>(m_window.get(), u"lblKSSJ"_s)->text(), u"（询问开始时间）"_s);
    EXPECT_EQ(shown("cmbTHLX"), u"询问"_s);
    EXPECT_EQ(shown("cmbRYLX"), u"举报人"_s);
}

TEST_F(EditorWindowTest, SaveIsAllOrNothing)
{
    openEditor();
    fillRequired();
    // Renaming the table makes the part of the save that writes the person fail, while the
    // transcript table still works. A save without a common transaction would leave a transcript
    // without its person.
    body()->setBodyText(u"问：要保存的内容"_s);
    // The persons register fails: the transcript row must not be left behind.
    ASSERT_TRUE(Db::exec(m_session->database(), u"alter table RYXX rename to RYXX_gone"_s));
    clickSave();
    EXPECT_TRUE(m_messages.lastText().startsWith(u"连接服务器失败，错误原因："_s));
    EXPECT_EQ(rows(u"thxx"_s), 0);
    // After the failure the window has no number and still holds the user's input, so the same
    // click can simply be repeated.
    EXPECT_TRUE(m_window->currentTranscriptNo().isEmpty());
    EXPECT_EQ(body()->toPlainText(), u"问：要保存的内容"_s);
    EXPECT_EQ(shown("edtXM"), u"张三"_s);

    ASSERT_TRUE(Db::exec(m_session->database(), u"alter table RYXX_gone rename to RYXX"_s));
    clickSave();
    EXPECT_EQ(m_messages.lastText(), u"保存成功"_s);
    // The failed attempt has not used up a number: the first stored transcript still gets 001.
    EXPECT_EQ(m_window->currentTranscriptNo(), u"11010120260309001"_s);
}

TEST_F(EditorWindowTest, LoadAndLookupFailuresAreReportedAndKeepTheWindow)
{
    ASSERT_TRUE(Db::exec(m_session->database(), u"alter table RYXX rename to RYXX_gone"_s));
    openEditor();
    typeInto("edtXM", u"王五"_s);
    // A single digit is enough to start the lookup, which fails because the register is gone. The
    // name typed before must survive the failure.
    typeInto("edtSFZH", u"1"_s);
    EXPECT_TRUE(m_messages.lastText().startsWith(u"连接服务器失败，错误原因："_s));
    EXPECT_EQ(shown("edtXM"), u"王五"_s);
    closeEditor();

    // Now the transcript table is missing as well, so it is the loading of the row that fails as
    // the window opens.
    ASSERT_TRUE(Db::exec(m_session->database(), u"alter table thxx rename to thxx_gone"_s));
    m_messages.clear();
    openEditor(u"1"_s, EditorRequest::Mode::Correct);
    // Ends the test here if there is no message, because first() must not be called on an empty
    // list.
    ASSERT_FALSE(m_messages.texts().isEmpty());
    EXPECT_TRUE(m_messages.texts().first().startsWith(u"连接服务器失败，错误原因："_s));
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(shown("cmbbllb"), u"谈话笔录"_s); // the defaults stay
}

namespace {
// The windows of other areas as the editor's buttons reach them: the calls are recorded.
class EditorLinksProbe : public EditorLinks
{
public:
    // Counts the calls instead of opening a window, so a click that is delivered twice would show.
    void openLawSearch(TranscriptEditor &) override { ++lawSearches; }
    void openRecording(TranscriptEditor &, const QString &transcriptNo) override { recorded << transcriptNo; }
    WordExporter *wordExporter() override { return nullptr; }

    int lawSearches = 0;
    QStringList recorded;
};
} // namespace

TEST_F(EditorWindowTest, LawSearchAndRecordingAreOfferedOnlyWithTheirWindows)
{
    openEditor();
    // Without links to the other windows the buttons stay visible but disabled, and the tool tip
    // gives the reason.
    for (const char *name : {"btnLawSearch", "btnRecord"}) {
        EXPECT_FALSE(button(name)->isEnabled()) << name;
        EXPECT_EQ(button(name)->toolTip(), u"尚未提供"_s) << name;
    }
    closeEditor();

    // A local object whose address the window receives, so it has to live longer than the window.
    EditorLinksProbe links;
    openEditor({}, EditorRequest::Mode::New, &links);
    for (const char *name : {"btnLawSearch", "btnRecord"}) {
        EXPECT_TRUE(button(name)->isEnabled()) << name;
        EXPECT_TRUE(button(name)->toolTip().isEmpty()) << name;
    }
    QTest::mouseClick(button("btnLawSearch"), Qt::LeftButton);
    EXPECT_EQ(links.lawSearches, 1);

    fillRequired();
    clickSave();
    ASSERT_FALSE(m_window->currentTranscriptNo().isEmpty());
    QTest::mouseClick(button("btnRecord"), Qt::LeftButton);
    // Comparing the whole list checks two things: one click makes one call, and the call carries
    // the number given by the save.
    EXPECT_EQ(links.recorded, QStringList{m_window->currentTranscriptNo()});
    // Closed here and not in TearDown, because the window refers to the links, which end with this
    // function.
    closeEditor();
}

TEST_F(EditorWindowTest, CloseAsksAndCancelKeepsTheWindow)
{
    openEditor(QString(), EditorRequest::Mode::New);
    typeBody(u"问：未保存"_s);
    // The answer has to be waiting before the window is closed, since the question is asked inside
    // close().
    m_messages.queueAnswer(MsgResult::Cancel);
    EXPECT_FALSE(m_window->close());
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_messages.lastText(), u"您确定要退出吗？退出前请确认是否保存数据！"_s);
    EXPECT_EQ(body()->toPlainText(), u"问：未保存"_s);
    // Esc in the header asks the same question.
    m_messages.queueAnswer(MsgResult::Cancel);
    QTest::keyClick(box("edtXM"), Qt::Key_Escape);
    EXPECT_TRUE(m_window->isVisible());
    // One question from close() and one from Esc; no second question may follow a refusal.
    EXPECT_EQ(m_messages.shown().size(), 2);
    // No answer is queued this time, so the question gets the default OK and the window goes.
    EXPECT_TRUE(m_window->close());
    EXPECT_FALSE(m_window->isVisible());
}

TEST_F(EditorWindowTest, EscAnywhereAsksToCloseButFirstClosesAnOpenList)
{
    // Written before the window opens, so that the template pane has one question with one
    // proposed answer to offer further down.
    ASSERT_TRUE(Gbk::writeTextFile(path(u"提问模板/一般谈话.txt"_s), u"问：你是否明白？\r\n答：明白。\r\n"_s));
    openEditor(QString(), EditorRequest::Mode::New);
    typeBody(u"问：未保存"_s);
    // Four kinds of control, each of which could handle Esc in its own way: the body, a line edit,
    // a combo box and a button.
    const QList<QWidget *> places{body(), box("edtXM"), box("cmbXB"), button("btnSave")};
    for (QWidget *place : places) {
        m_messages.clear();
        m_messages.queueAnswer(MsgResult::Cancel);
        place->setFocus();
        QTest::keyClick(place, Qt::Key_Escape);
        // Exactly one question for each press: if both the control and the window reacted, there
        // would be two.
        ASSERT_EQ(m_messages.shown().size(), 1) << place->objectName().toStdString();
        EXPECT_EQ(m_messages.lastText(), u"您确定要退出吗？退出前请确认是否保存数据！"_s);
        EXPECT_TRUE(m_window->isVisible());
    }
    EXPECT_EQ(body()->toPlainText(), u"问：未保存"_s);

    // An open drop-down list takes Esc for itself.
    m_messages.clear();
    auto *sex = box<QComboBox>("cmbXB");
    sex->setFocus();
    sex->showPopup();
    ASSERT_TRUE(sex->view()->isVisible());
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    // The key goes to the list itself, since an open popup receives the keyboard. It must close
    // the list and stop there, without reaching the window.
    QTest::keyClick(sex->view(), Qt::Key_Escape);
    EXPECT_FALSE(sex->view()->isVisible());
    EXPECT_TRUE(m_messages.shown().isEmpty());

    // So does the list of proposed answers shown beside the caret.
    QListWidget *questions = child<TemplatePane>(m_window.get(), "pnlTemplates")->questions();
    ASSERT_EQ(questions->count(), 1);
    const QRect question = questions->visualItemRect(questions->item(0));
    // Choosing the question by double click puts it into the body and opens the list of answers.
    QTest::mouseClick(questions->viewport(), Qt::LeftButton, {}, question.center());
    QTest::mouseDClick(questions->viewport(), Qt::LeftButton, {}, question.center());
    AnswerPicker *picker = child<TemplatePane>(m_window.get(), "pnlTemplates")->picker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->isVisible());
    // The key is sent to the body, not to the list of answers. The first Esc removes that list,
    // and it takes another one to reach the question about closing.
    QTest::keyClick(body(), Qt::Key_Escape);
    // Asked for again through the pane, because the pointer kept above may no longer be valid.
    EXPECT_EQ(child<TemplatePane>(m_window.get(), "pnlTemplates")->picker(), nullptr);
    EXPECT_TRUE(m_messages.shown().isEmpty());
    EXPECT_TRUE(m_window->isVisible());

    // Answered OK, Esc closes the window.
    m_messages.queueAnswer(MsgResult::Ok);
    QTest::keyClick(body(), Qt::Key_Escape);
    EXPECT_EQ(m_messages.shown().size(), 1);
    EXPECT_FALSE(m_window->isVisible());
}

// A save remembers the values of the pick lists; one the list holds already
// (the shipped 1=男, 2=女) is not listed twice in the next window.
TEST_F(EditorWindowTest, SavedPickListValuesAreNotListedTwice)
{
    // Looks the box up on each call, because the window is replaced between the two readings.
    auto items = [this](const char *name) {
        auto *c = box<QComboBox>(name);
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    };
    openEditor();
    const QStringList sexes = items("cmbXB");
    const QStringList nations = items("cmbMZ");
    ASSERT_EQ(sexes.count(u"女"_s), 1);
    fillRequired();
    box<QComboBox>("cmbXB")->setCurrentText(u"女"_s);
    auto *nation = box<QComboBox>("cmbMZ");
    nation->setFocus();
    // Selects the old text so that the typed nation replaces it instead of being added to it.
    nation->lineEdit()->selectAll();
    typeText(nation, u"汉族"_s);
    clickSave();
    ASSERT_EQ(m_messages.lastText(), u"保存成功"_s);
    closeEditor();

    openEditor();
    // The complete lists are compared, so a changed order would fail as well as a repeated entry.
    EXPECT_EQ(items("cmbXB"), sexes);
    EXPECT_EQ(items("cmbMZ"), nations);
}

TEST_F(EditorWindowTest, WheelChangesOnlyTheFieldThatHasTheFocus)
{
    // Installed on the application, not on this window, so it sees the wheel events of the boxes
    // before they do.
    installWheelNeedsFocus(*qApp); // as the program's start does
    openEditor();
    auto *sex = box<QComboBox>("cmbXB");
    const QString before = sex->currentText();
    auto *start = box<QTimeEdit>("dtkssjfz");
    ASSERT_NE(start, nullptr);
    const QTime startBefore = start->time();
    auto *startDate = box<DateField>("dtKSSJ");
    const QDate startDateBefore = startDate->date();

    // Puts the focus in the body, so that none of the three fields under the mouse has it.
    body()->setFocus();
    wheelDown(sex);
    wheelDown(start);
    wheelDown(startDate);
    EXPECT_EQ(sex->currentText(), before);
    EXPECT_EQ(start->time(), startBefore);
    EXPECT_EQ(startDate->date(), startDateBefore);
    // Turning the wheel does not hand such a field the focus.
    EXPECT_NE(sex->focusPolicy(), Qt::WheelFocus);
    EXPECT_NE(start->focusPolicy(), Qt::WheelFocus);

    // With the focus the field takes the wheel.
    sex->setFocus();
    // The counterpart to the checks above: without it the test would also pass if the wheel did
    // nothing at all.
    wheelDown(sex);
    EXPECT_NE(sex->currentText(), before);
}

TEST_F(EditorWindowTest, EnterMovesThroughTheHeaderExceptInTheWorkHistory)
{
    openEditor();
    QWidget *name = box("edtAJMC");
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), name);
    auto *history = box<QPlainTextEdit>("mGZLL");
    history->setPlainText(u"甲"_s);
    history->setFocus();
    // The caret goes behind the text, so the line break from Enter is expected after the character
    // and not before it.
    history->moveCursor(QTextCursor::End);
    QTest::keyClick(history, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), history);
    EXPECT_EQ(history->toPlainText(), u"甲\n"_s);
    auto *count = box<QLineEdit>("edtTHCS");
    count->setFocus();
    count->selectAll();
    // The letter is refused by the count box and the digits around it close up: 2a3 becomes 23.
    QTest::keyClicks(count, u"2a3"_s);
    EXPECT_EQ(count->text(), u"23"_s);
}

TEST_F(EditorWindowTest, RecoveryCopyRestoresAfterACrash)
{
    openEditor();
    typeInto("edtXM", u"李四"_s);
    typeBody(u"问：崩溃前的最后一句"_s);
    // The path is read while the window exists; it is needed after the window is gone.
    const QString copy = m_window->recoveryFile();
    // Written by itself a few seconds after the last keystroke.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(copy), 8000);
    m_window.reset(); // destroyed without closing, as by a crash

    openEditor();
    EXPECT_EQ(m_messages.lastText(), u"检测到上次未保存的笔录内容，是否恢复？"_s);
    EXPECT_EQ(body()->toPlainText(), u"问：崩溃前的最后一句"_s);
    EXPECT_EQ(shown("edtXM"), u"李四"_s);
    EXPECT_TRUE(QFile::exists(copy)); // kept until saved
    // Closing with OK without a save is not a decision to drop the text, so the copy has to
    // outlast it.
    closeEditor();
    EXPECT_TRUE(QFile::exists(copy)); // still not saved: kept for the next opening

    openEditor();
    // Restored a second time from the same copy; the save that follows is what finally removes it.
    EXPECT_EQ(body()->toPlainText(), u"问：崩溃前的最后一句"_s);
    fillRequired();
    clickSave();
    ASSERT_EQ(m_messages.lastText(), u"保存成功"_s);
    EXPECT_FALSE(QFile::exists(copy));
    closeEditor();
    // Looks at the whole folder, so a copy left under a different name would be found too.
    EXPECT_TRUE(QDir(RecoveryStore::folder(m_home)).entryList(QDir::Files).isEmpty());
}

// Closing the editor writes the copy at once, before its question: the last
// words are kept whether the user then stays (the close is refused) or quits
// without saving.
TEST_F(EditorWindowTest, ClosingAtOnceKeepsTheLastWordsWhateverTheAnswer)
{
    openEditor();
    typeBody(u"问：你叫什么名字？答：张三"_s);
    const QString copy = m_window->recoveryFile();
    ASSERT_FALSE(QFile::exists(copy)); // the timers have not run yet

    m_messages.queueAnswer(MsgResult::Cancel);
    EXPECT_FALSE(m_window->close());
    EXPECT_TRUE(m_window->isVisible());
    // Read from disk while the window is still open, which shows that the copy was written before
    // the answer was known.
    ASSERT_TRUE(RecoveryStore::read(copy));
    EXPECT_EQ(RecoveryStore::read(copy)->bodyText(), u"问：你叫什么名字？答：张三"_s);

    // Added behind the text already copied, so the copy on disk is out of date again and the next
    // close must write a newer one.
    typeBody(u"。最后一句"_s);
    box("edtAJMC")->setFocus();
    m_messages.queueAnswer(MsgResult::Ok); // quit without saving
    QTest::keyClick(box("edtAJMC"), Qt::Key_Escape);
    EXPECT_FALSE(m_window->isVisible());
    const auto kept = RecoveryStore::read(copy);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->bodyText(), u"问：你叫什么名字？答：张三。最后一句"_s);
    // The window is closed but its object still exists; it is removed before another editor opens.
    m_window.reset();

    openEditor();
    EXPECT_EQ(body()->toPlainText(), u"问：你叫什么名字？答：张三。最后一句"_s);
}

// An editor destroyed without its close (the program ends) keeps what was
// typed up to the last key.
TEST_F(EditorWindowTest, DestroyedWithoutItsCloseKeepsTheLastWords)
{
    openEditor();
    typeBody(u"问：最后一个字"_s);
    const QString copy = m_window->recoveryFile();
    // Destroys the window right after the last key, before the timed copy is due, so it is the
    // destruction that has to write the file.
    m_window.reset();
    const auto kept = RecoveryStore::read(copy);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->bodyText(), u"问：最后一个字"_s);
}

// The copy is the writer's: another user who logs in on the same computer is
// not offered it, and it waits for its writer.
TEST_F(EditorWindowTest, RecoveryCopyIsOfferedToItsWriterOnly)
{
    openEditor();
    typeInto("edtXM", u"李四"_s);
    typeBody(u"问：只给本人看"_s);
    closeEditor();

    // Changes the user between two windows, as a new login would, while the folder and the
    // database stay the same.
    m_session->user.number = u"clerk"_s;
    m_messages.clear();
    openEditor();
    EXPECT_FALSE(m_messages.texts().contains(u"检测到上次未保存的笔录内容，是否恢复？"_s));
    // The body and the name must be empty too: leaving out the question is not enough if the text
    // were restored without it.
    EXPECT_EQ(body()->toPlainText(), QString());
    EXPECT_EQ(shown("edtXM"), QString());
    closeEditor();

    // Back to the writer. His copy must still be there, even though the other user has opened and
    // closed an editor in between.
    m_session->user.number = u"admin"_s;
    openEditor();
    EXPECT_EQ(m_messages.lastText(), u"检测到上次未保存的笔录内容，是否恢复？"_s);
    EXPECT_EQ(body()->toPlainText(), u"问：只给本人看"_s);
}

TEST_F(EditorWindowTest, SavedWorkLeavesNoRecoveryCopyAndDeclinedCopyIsKeptAside)
{
    openEditor();
    fillRequired();
    typeBody(u"问：甲"_s);
    // Written directly, so the test does not have to wait for the timer.
    ASSERT_TRUE(m_window->writeRecoveryCopy());
    // Kept from before the save, since the window may use another file once the transcript has a
    // row. Both paths are checked afterwards.
    const QString first = m_window->recoveryFile();
    clickSave();
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(m_window->recoveryFile()));
    // A change after the save is unsaved work again, so a new copy is due although the transcript
    // is already stored.
    typeBody(u"乙"_s);
    ASSERT_TRUE(m_window->writeRecoveryCopy());
    m_window.reset();

    // Answers the offer with No. The window then starts empty, and the copy moves to a subfolder
    // where it is no longer offered but can still be found.
    m_messages.queueAnswer(MsgResult::No);
    openEditor();
    EXPECT_EQ(body()->toPlainText(), QString());
    EXPECT_TRUE(QDir(RecoveryStore::folder(m_home)).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(QDir(RecoveryStore::folder(m_home) + u"/未恢复"_s).entryList(QDir::Files).size(), 1);
}

TEST_F(EditorWindowTest, FiveMinuteCopyHoldsTheBody)
{
    openEditor();
    body()->setBodyText(u"问：甲\n答：乙"_s);
    ASSERT_TRUE(m_window->writeFiveMinuteCopy());
    bool ok = false;
    // Each of the two lines ends in CRLF, and one more follows that closes the file, so the text
    // ends in two line breaks.
    EXPECT_EQ(Gbk::readTextFile(path(u"temp/5分钟保存笔录.txt"_s), &ok), u"问：甲\r\n答：乙\r\n\r\n"_s);
    EXPECT_TRUE(ok);
}

// On a 1366-pixel screen the whole window fits with the template pane shown:
// the tool bar wraps onto a second row instead of widening the window, every
// control stays whole and the timer keeps to the right edge.
TEST_F(EditorWindowTest, NarrowScreenWrapsTheToolBarAndKeepsTheTemplatePane)
{
    TranscriptEditor &w = openEditor();
    // Leaves 16 pixels of the screen's width for the window's frame. If the smallest possible
    // width were above 1350, the window could not fit with the template pane shown.
    EXPECT_LE(w.minimumSizeHint().width(), 1366 - 16); // so fitToScreen() keeps the pane
    w.resize(1366 - 16, 740);
    // The tool bar gets its new arrangement when the pending events are handled; measured earlier,
    // the positions would be the old ones.
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.templatePaneVisible());

    QWidget *bar = w.toolbar();
    auto *fontName = child<QWidget>(bar, u"cmbFontName"_s);
    auto *redo = child<QWidget>(bar, u"btnRedo"_s);
    auto *timer = child<QWidget>(bar, u"talkTimer"_s);
    ASSERT_TRUE(fontName && redo && timer);
    EXPECT_GT(timer->y(), fontName->y()); // a second row
    // Only the direct children are placed by the tool bar's layout. Hidden controls and those that
    // are windows of their own are skipped, as their geometry says nothing about the bar.
    for (QWidget *c : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!c->isVisible() || c->isWindow())
            continue;
        EXPECT_TRUE(bar->rect().contains(c->geometry())) << c->objectName().toStdString();
        EXPECT_GE(c->width(), c->minimumSizeHint().width()) << c->objectName().toStdString();
    }
    // The timer ends two pixels inside the bar's right edge, with one pixel allowed for rounding.
    EXPECT_NEAR(timer->geometry().right(), bar->rect().right() - 2, 1);
    // Both positions are mapped into the window before they are compared. The body has to begin
    // below the second row, not underneath it.
    EXPECT_GE(body()->mapTo(&w, QPoint(0, 0)).y(), bar->mapTo(&w, QPoint(0, bar->height())).y());

    w.resize(1900, 740); // a wide screen: one row
    QCoreApplication::processEvents();
    // Compares the middles, because controls of different height in one row need not share their
    // upper edge.
    EXPECT_NEAR(timer->geometry().center().y(), fontName->geometry().center().y(), 1);
}

} // namespace
