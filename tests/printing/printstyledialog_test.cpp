/*
 * Drives the print style window with simulated clicks and keystrokes and checks what the user
 * sees, what reaches the ini files and what changes in the style in memory. Each test starts from
 * a fresh window on the style loaded for 谈话笔录. Edits go through the widgets, found by object name,
 * and the results are read back from disk with readIni or a new loadPrintStyle. The window and the
 * test share one PrintStyle object, so a save, and sometimes a mere choice in a box, shows in the
 * fixture's copy too. Where the effect on paper matters, a small transcript is composed and its
 * page model inspected.
 */
#include "core/gbkcodec.h"
#include "core/ui/shellopen.h"
#include "core/utilities.h"
#include "printing/transcriptprint.h"
#include "printing/ui/printstylecontrols.h"
#include "printing/ui/printstyledialog.h"
#include "testhome.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

class StyleWindowTest : public TestHome
{
protected:
    // The order matters: the base class prepares the home the style is loaded from, and the style
    // must be loaded before the window is built on it. The ASSERT leaves SetUp early on a failed
    // load, so no window is created then.
    void SetUp() override
    {
        TestHome::SetUp();
        ASSERT_TRUE(loadPrintStyle(m_home, u"谈话笔录"_s, m_style));
        // Files the window asks to open are recorded here instead of reaching the desktop.
        // Returning true reports each opening as a success.
        setShellOpenHandler([this](const QString &p) {
            m_opened << p;
            return true;
        });
        m_window = std::make_unique<PrintStyleDialog>(m_home, m_style);
        m_window->show();
    }
    // The window goes first, while the style and home it was built on still exist. The handler
    // captures this fixture, so it has to be cleared before the fixture is destroyed.
    void TearDown() override
    {
        m_window.reset();
        setShellOpenHandler({});
        TestHome::TearDown();
    }
    // A function that returns a value cannot use ASSERT, so a missing widget is reported by EXPECT
    // and null is returned. The template type must match too: a QLineEdit is not found as a
    // QComboBox.
    template <typename T> T *find(const QString &name)
    {
        T *w = m_window->findChild<T *>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    void click(const QString &button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }
    // Replaces the whole content of an edit as a user would. Real key events pass through the
    // field's validator or read-only state, so the text afterwards may be shorter than what was
    // asked for; tests rely on this to show which characters a field refuses.
    void retype(const QString &edit, const QString &text)
    {
        QLineEdit *e = find<QLineEdit>(edit);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        // One character outside ASCII sends the whole text through insert(). An empty text counts
        // as ASCII and types nothing, which leaves the field cleared.
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii)
            QTest::keyClicks(e, text);
        else
            e->insert(text); // Chinese text arrives through the input method
    }
    // Reads the file anew on each call, so it gives what was really saved and not what the window
    // holds.
    QString mainValue(const QString &section, const QString &key, const QString &file = u"sys/dysz.ini"_s)
    {
        return readIni(path(file), section, key);
    }

    // Declared before the window so that it also outlives it when members are destroyed in reverse
    // order.
    PrintStyle m_style;
    std::unique_ptr<PrintStyleDialog> m_window;
    QStringList m_opened;
};

TEST_F(StyleWindowTest, ShowsTheStyleWithParticularsBoxesAndLockedPositions)
{
    EXPECT_EQ(m_window->windowTitle(), u"笔录样式设置"_s);
    EXPECT_EQ(find<QLineEdit>(u"edt_leftmargin"_s)->text(), u"2.8"_s);
    auto *pageNumbers = find<QComboBox>(u"cmb_footer_ym_gs"_s);
    EXPECT_EQ(pageNumbers->currentText(), u"显示第X页码值、共X页码值"_s);
    // Narrower than its items, the box still lets every item be read.
    EXPECT_EQ(pageNumbers->toolTip(), pageNumbers->currentText());
    // The list has to be open for its view to have the width the user would get. The text measured
    // below is the longest wording, one character more than the entry currently chosen.
    pageNumbers->showPopup();
    EXPECT_GE(pageNumbers->view()->width(),
              pageNumbers->view()->fontMetrics().horizontalAdvance(u"不显示第X页码值、共X页码值"_s));
    pageNumbers->hidePopup();
    EXPECT_TRUE(find<QRadioButton>(u"rbTYYS"_s)->isChecked());
    const auto boxes = m_window->particularsBoxes();
    ASSERT_EQ(boxes.size(), 7);
    EXPECT_EQ(boxes[0]->text(), u"时间"_s);
    EXPECT_TRUE(boxes[0]->isChecked());
    EXPECT_FALSE(boxes[6]->isChecked()); // 身份证号 is hidden
    // Boxes flow left to right.
    EXPECT_EQ(boxes[0]->x(), 10);
    EXPECT_GT(boxes[1]->x(), boxes[0]->x());

    QLineEdit *left = find<QLineEdit>(u"edt_dwmc_left"_s);
    EXPECT_TRUE(left->isReadOnly());
    // Choosing 自定义 is what unlocks the position field. Without this step the typing below would be
    // ignored, since a read-only edit takes no keystrokes.
    find<QComboBox>(u"cmb_dwmc_align"_s)->setCurrentText(u"自定义"_s);
    EXPECT_FALSE(left->isReadOnly());
    // Position fields take digits only.
    retype(u"edt_dwmc_left"_s, u"a1b2.3"_s);
    // Of a1b2.3 the letters and the point are refused one keystroke at a time, while the digits
    // around them stay.
    EXPECT_EQ(left->text(), u"123"_s);
    retype(u"edt_leftmargin"_s, u"2.5.1x"_s);
    // Margins accept one decimal point: in 2.5.1x the second point and the x are dropped, which
    // leaves 2.51.
    EXPECT_EQ(find<QLineEdit>(u"edt_leftmargin"_s)->text(), u"2.51"_s);
}

TEST_F(StyleWindowTest, MarginsMustBeGivenBeforeAnythingIsSaved)
{
    // The raw bytes are kept, not single values, so that any change to the file by a refused save
    // would show in the comparison at the end.
    const QByteArray before = [&] {
        QFile f(path(u"sys/dysz.ini"_s));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    retype(u"edt_rightmargin"_s, u"0"_s);
    click(u"btnSave"_s);
    EXPECT_EQ(m_messages.lastText(), u"页边距'右'不能为空，不能为0，请确认！"_s);
    EXPECT_EQ(m_messages.shown().back().icon, MsgIcon::Error);
    // The refused save also moves the focus to the field at fault, ready for correction.
    EXPECT_EQ(m_window->focusWidget(), find<QLineEdit>(u"edt_rightmargin"_s));
    EXPECT_EQ(m_window->result(), 0);
    // The right margin is still 0 here, so both margins are now wrong. The message about 左 shows
    // that the left one is checked first.
    retype(u"edt_leftmargin"_s, QString());
    click(u"btnSave"_s);
    EXPECT_EQ(m_messages.lastText(), u"页边距'左'不能为空，不能为0，请确认！"_s);
    QFile f(path(u"sys/dysz.ini"_s));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(StyleWindowTest, SaveWritesEveryKeyTheDerivedWidthAndTheParticulars)
{
    retype(u"edt_leftmargin"_s, u"2.8"_s);
    retype(u"edt_rightmargin"_s, u"2.2"_s);
    // The blanks around the text are there to be trimmed: the file and the style in memory both
    // get 续页 alone.
    retype(u"edt_header"_s, u" 续页 "_s);
    find<QComboBox>(u"cmb_thnr_sj"_s)->setCurrentText(u"首行缩进"_s);
    // This box is stored by its index, so the second entry is saved as 1. The box above is stored
    // by its text.
    find<QComboBox>(u"cmb_footer_ym_gs"_s)->setCurrentIndex(1);
    // A click without a position lands in the middle of the widget, which on a wide check box can
    // miss the part that toggles it. Five pixels from the corner hits the box itself.
    QTest::mouseClick(m_window->particularsBoxes()[1], Qt::LeftButton, {}, QPoint(5, 5)); // untick 地点
    click(u"btnSave"_s);

    EXPECT_EQ(m_window->result(), int(QDialog::Accepted));
    EXPECT_TRUE(m_messages.shown().isEmpty());
    EXPECT_EQ(mainValue(u"页面设置"_s, u"pagewidth"_s), u"605"_s);
    EXPECT_EQ(mainValue(u"页面设置"_s, u"pageheight"_s), u"854"_s);
    EXPECT_EQ(mainValue(u"页眉设置"_s, u"header"_s), u"续页"_s);
    EXPECT_EQ(mainValue(u"笔录内容设置"_s, u"thnr_sj"_s), u"首行缩进"_s);
    EXPECT_EQ(mainValue(u"页脚设置"_s, u"footer_ym_gs"_s), u"1"_s);
    EXPECT_EQ(mainValue(u"其他设置"_s, u"thnr_hs"_s), u"22"_s);
    EXPECT_EQ(mainValue(u"其他设置"_s, u"gdnr_blsy_hs"_s), u"20"_s);
    // The choice of scope lives in another file than the style: 0 stands for one style for every
    // kind, and the per-kind test expects 1.
    EXPECT_EQ(readIni(path(u"sys/dwsz.ini"_s), u"UnitInfo"_s, u"print_ys"_s), u"0"_s);
    const QString list = u"sys/dysz_gdnr.ini"_s;
    // The first letter of an entry is its status, S for shown and F for hidden. 时间 was left
    // ticked, 地点 was unticked above, and 身份证号 was hidden from the start.
    EXPECT_EQ(mainValue(u"笔录规定内容文字显示设置"_s, u"0"_s, list), u"S时间：{[thsj]}-500"_s);
    EXPECT_EQ(mainValue(u"笔录规定内容文字显示设置"_s, u"1"_s, list), u"F地点：{[thdd]}-500"_s);
    EXPECT_EQ(mainValue(u"笔录规定内容文字显示设置"_s, u"6"_s, list), u"F身份证号：{[thdx_sfzh]}-260"_s);
    // The style in memory follows.
    EXPECT_EQ(m_style.pagewidth, u"605"_s);
    EXPECT_EQ(m_style.header, u"续页"_s);
    EXPECT_EQ(m_style.gdnr_top, u"85"_s);
}

TEST_F(StyleWindowTest, PerKindScopeCreatesTheKindsFiles)
{
    Transcript talk;
    talk.category = u"谈话笔录"_s;
    talk.paragraphs = {u"问：你好。"_s, u"答：你好。"_s};
    // Composes the transcript from the files as they are at the moment of the call and counts the
    // body rows, over all pages, that hold the signature text. Calling it before and after the
    // save compares the two scopes.
    const auto signedLines = [&] {
        const TranscriptPages t = composeTranscript(m_home, talk);
        EXPECT_TRUE(t.ok) << t.error.toStdString();
        int n = 0;
        for (const auto &page : t.result.model.pages)
            for (const auto &row : page.body)
                n += row.text.contains(u"被谈话人签名"_s) ? 1 : 0;
        return n;
    };
    // The baseline: were the kind's signature file created empty, the same count after the save
    // would drop to 0.
    ASSERT_EQ(signedLines(), 1);
    QTest::mouseClick(find<QRadioButton>(u"rbBTYS"_s), Qt::LeftButton, {}, QPoint(5, 5));
    click(u"btnGJSZ"_s); // nothing saved for the kind yet
    EXPECT_EQ(m_messages.lastText(), u"文件不存在，请先点击'保存'按钮保存设置后再尝试！"_s);
    EXPECT_TRUE(m_opened.isEmpty());
    click(u"btnSave"_s);
    EXPECT_EQ(readIni(path(u"sys/dwsz.ini"_s), u"UnitInfo"_s, u"print_ys"_s), u"1"_s);
    // The kind's file names are the common ones with the suffix put in after dysz, so _谈话笔录 gives
    // dysz_谈话笔录.ini and dysz_谈话笔录_gdnr.ini.
    EXPECT_TRUE(QFile::exists(path(u"sys/dysz_谈话笔录.ini"_s)));
    EXPECT_TRUE(QFile::exists(path(u"sys/dysz_谈话笔录_gdnr.ini"_s)));
    EXPECT_EQ(m_style.suffix, u"_谈话笔录"_s);
    // The kind's signature file starts as a copy of the common one: the kind
    // still prints its signature lines.
    EXPECT_EQ(readSignatureLines(m_home, u"_谈话笔录"_s), readSignatureLines(m_home, {}));
    EXPECT_EQ(signedLines(), 1);
    // The same button that was refused before the save now finds its file. The list holds one path
    // because the refused click never reached the handler.
    click(u"btnGJSZ"_s);
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_TRUE(m_opened[0].endsWith(u"sys/dysz_谈话笔录_gdnr.ini"_s));
}

TEST_F(StyleWindowTest, SignaturePositionResetsTheFootTops)
{
    // Set directly in the shared style to a value other than 0, so that the reset at the end can
    // be told from a value that was 0 all along.
    m_style.footer_ym_top = u"100"_s;
    find<QComboBox>(u"cmb_thnr_qm_wz"_s)->setCurrentText(u"每页尾部"_s);
    find<QComboBox>(u"cmb_footer_blqm_align"_s)->setCurrentText(u"自定义"_s);
    retype(u"edt_footer_blqm_top"_s, u"100"_s);
    // Makes sure the typing took effect; otherwise the 0 expected next could come from a field
    // that never changed.
    EXPECT_EQ(find<QLineEdit>(u"edt_footer_blqm_top"_s)->text(), u"100"_s);
    find<QComboBox>(u"cmb_thnr_qm_wz"_s)->setCurrentText(u"内容尾部"_s);
    EXPECT_EQ(find<QLineEdit>(u"edt_footer_blqm_top"_s)->text(), u"0"_s);
    // No save was clicked: changing the signature position writes this value into the style in
    // memory at once.
    EXPECT_EQ(m_style.footer_ym_top, u"0"_s);
}

TEST_F(StyleWindowTest, RestoreDefaultsRefillsWithoutWriting)
{
    retype(u"edt_dwmc_jj"_s, u"7"_s);
    // The answer must be queued before the click, because the question is asked and answered while
    // the click is being handled.
    m_messages.queueAnswer(MsgResult::Cancel);
    click(u"btnRestore"_s);
    EXPECT_EQ(find<QLineEdit>(u"edt_dwmc_jj"_s)->text(), u"7"_s);

    // Three different values tell the sources apart: 7 is typed in the window, 3 is the default
    // and 0 is in the style file. After the restore the window shows 3 while the style file still
    // has 0.
    ASSERT_TRUE(writeIni(path(u"sys/dysz_mr.ini"_s), u"单位名称设置"_s, u"dwmc_jj"_s, u"3"_s));
    m_messages.queueAnswer(MsgResult::Ok);
    click(u"btnRestore"_s);
    EXPECT_EQ(m_messages.shown().back().text, u"确定要恢复系统初始设置吗？"_s);
    EXPECT_EQ(find<QLineEdit>(u"edt_dwmc_jj"_s)->text(), u"3"_s);
    EXPECT_EQ(m_window->particularsBoxes().size(), 7);
    EXPECT_EQ(mainValue(u"单位名称设置"_s, u"dwmc_jj"_s), u"0"_s); // nothing written

    QFile::remove(path(u"sys/dysz_mr.ini"_s));
    m_messages.queueAnswer(MsgResult::Ok);
    click(u"btnRestore"_s);
    EXPECT_EQ(m_messages.lastText(), u"打印参数设置文件不存在，程序退出！"_s);

    click(u"btnExit"_s);
    EXPECT_EQ(m_window->result(), int(QDialog::Rejected));
}

TEST_F(StyleWindowTest, EveryFieldHasAChineseCaptionInTheGroupOfItsSection)
{
    // The expected group title for each section of the ini file. A section that is not listed
    // gives an empty title and fails the check below, so a new section with edited keys needs an
    // entry here.
    const QHash<QString, QString> groupOfSection = {{u"页面设置"_s, u"1.页面设置"_s},
                                                    {u"单位名称设置"_s, u"2.单位名称设置"_s},
                                                    {u"笔录名称设置"_s, u"3.笔录名称设置"_s},
                                                    {u"谈话次数设置"_s, u"谈话次数设置"_s},
                                                    {u"笔录规定内容设置"_s, u"4.笔录基本信息"_s},
                                                    {u"笔录内容设置"_s, u"5.笔录内容设置"_s},
                                                    {u"页眉设置"_s, u"6.页眉设置"_s},
                                                    {u"页脚设置"_s, u"7.页脚设置"_s}};
    const QRegularExpression latin(u"[A-Za-z_]"_s);
    // A check box carries its own caption; any other control is captioned by the visible label
    // that has it as buddy. An empty string means no caption was found, which the callers' checks
    // turn into a failure.
    const auto captionOf = [&](QWidget *control) {
        if (auto *box = qobject_cast<QCheckBox *>(control))
            return box->text();
        for (QLabel *label : m_window->findChildren<QLabel *>())
            if (label->buddy() == control && label->isVisible())
                return label->text();
        return QString();
    };
    int fields = 0;
    for (const PrintStyleKey &k : printStyleKeys()) {
        const QString key = QString::fromUtf16(k.key);
        if (!isEditedStyleKey(k))
            continue;
        ++fields;
        QWidget *control = m_window->control(key);
        ASSERT_TRUE(control) << key.toStdString();
        // Object names have to be unique in the window, since the tests look widgets up by name
        // and would otherwise get whichever comes first.
        EXPECT_EQ(m_window->findChildren<QWidget *>(control->objectName()).size(), 1) << key.toStdString();
        EXPECT_TRUE(control->isVisible()) << key.toStdString();
        const QString caption = captionOf(control);
        EXPECT_FALSE(caption.isEmpty()) << key.toStdString();
        EXPECT_FALSE(caption.contains(latin)) << key.toStdString() << " " << caption.toStdString();
        // Climbs to the nearest enclosing group box, so for nested groups the inner title counts.
        // The loop ends with null when there is none, hence the ASSERT before the cast.
        QWidget *p = control->parentWidget();
        while (p && !qobject_cast<QGroupBox *>(p))
            p = p->parentWidget();
        ASSERT_TRUE(p) << key.toStdString();
        EXPECT_EQ(static_cast<QGroupBox *>(p)->title(), groupOfSection.value(QString::fromUtf16(k.section)))
            << key.toStdString();
    }
    // Guards the loop itself: if nearly all keys were skipped as not edited, the checks above
    // would pass without testing much.
    EXPECT_GE(fields, 70);

    // A few captions as the user reads them.
    const QList<QPair<QString, QString>> captions = {
        {u"leftmargin"_s, u"左"_s},         {u"bottommargin"_s, u"下"_s},       {u"dwmc"_s, u"第一行"_s},
        {u"dwmc1_jj"_s, u"字间距"_s},       {u"blmc"_s, u"笔录名称"_s},         {u"thcs_style"_s, u"显示方式"_s},
        {u"gdnr_linespace"_s, u"行距"_s},   {u"thnr_qm_wz"_s, u"签名位置"_s},   {u"header_syxs"_s, u"首页显示"_s},
        {u"footer_blqm_top"_s, u"距上"_s},  {u"footer_ym_gs"_s, u"页码格式"_s}, {u"footer_ym_wz"_s, u"位置"_s},
        {u"footer_height"_s, u"页脚高度"_s}};
    for (const auto &[key, caption] : captions)
        EXPECT_EQ(captionOf(m_window->control(key)), caption) << key.toStdString();
    // No visible text of the window is a raw key.
    for (QLabel *label : m_window->findChildren<QLabel *>())
        EXPECT_FALSE(label->isVisible() && label->text().contains(latin)) << label->text().toStdString();
}

TEST_F(StyleWindowTest, TitleIsEditedForAKindsOwnStyle)
{
    QLineEdit *title = find<QLineEdit>(u"edt_blmc"_s);
    ASSERT_TRUE(title);
    // One style for every kind prints the kind as the title.
    EXPECT_EQ(title->text(), u"谈话笔录"_s);
    EXPECT_TRUE(title->isReadOnly());

    QTest::mouseClick(find<QRadioButton>(u"rbBTYS"_s), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(title->isReadOnly());
    QTest::mouseClick(title, Qt::LeftButton);
    // insert() writes at the cursor, and the click before may have put it in the middle of the
    // title. End makes the result 谈话笔录（二）.
    QTest::keyClick(title, Qt::Key_End);
    title->insert(u"（二）"_s); // Chinese text arrives through the input method
    click(u"btnSave"_s);
    ASSERT_EQ(m_window->result(), int(QDialog::Accepted));
    EXPECT_EQ(mainValue(u"笔录名称设置"_s, u"blmc"_s, u"sys/dysz_谈话笔录.ini"_s), u"谈话笔录（二）"_s);
    // A fresh object filled from disk shows that the title survives a reload, apart from what the
    // window left in the shared style.
    PrintStyle reloaded;
    ASSERT_TRUE(loadPrintStyle(m_home, u"谈话笔录"_s, reloaded));
    EXPECT_EQ(reloaded.blmc, u"谈话笔录（二）"_s);

    // Back to one style: the field shows the kind again and is locked.
    QTest::mouseClick(find<QRadioButton>(u"rbTYYS"_s), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(title->isReadOnly());
    EXPECT_EQ(title->text(), u"谈话笔录"_s);
}

// A 1366x768 screen less a 40-pixel task bar and the window's title bar: the
// whole form shows without scrolling.
TEST_F(StyleWindowTest, WholeFormFitsA1366By728Screen)
{
    m_window->setWindowState(Qt::WindowNoState); // the test screen is smaller than the one simulated
    // Leaves room for the window frame: 1366 - 16 = 1350 wide and 728 - 38 = 690 high.
    m_window->resize(1366 - 16, 728 - 38);
    // Layout changes are delivered as posted events. Until they are processed, the scroll bars may
    // still have the ranges of the old size.
    QCoreApplication::processEvents();
    auto *scroll = find<QScrollArea>(u"scrStyle"_s);
    ASSERT_TRUE(scroll);
    // A maximum of 0 means there is nothing to scroll to in that direction.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    // A window does not shrink below the minimum its layout sets, so a larger minimum could leave
    // it wider than asked for with no scroll bar to show it.
    EXPECT_LE(m_window->minimumSizeHint().width(), 1366 - 16);
    for (const QString &button : {u"btnSave"_s, u"btnRestore"_s, u"btnExit"_s}) {
        // The button's own position is relative to its parent, so it is mapped to window
        // coordinates before it is compared with the window's area.
        const QRect r(find<QPushButton>(button)->mapTo(m_window.get(), QPoint(0, 0)),
                      find<QPushButton>(button)->size());
        EXPECT_TRUE(m_window->rect().contains(r)) << button.toStdString();
    }
}

TEST_F(StyleWindowTest, ClosingTheTextIsASwitchThatSaysWhatItDoes)
{
    auto *closing = find<QCheckBox>(u"chk_thnr_yxkb"_s);
    ASSERT_TRUE(closing);
    EXPECT_TRUE(closing->isChecked()); // shipped on
    EXPECT_TRUE(closing->text().contains(u"（以下空白）"_s));
    EXPECT_TRUE(closing->toolTip().contains(u"空行"_s));
    // Near the left edge and half-way down, where the box itself is drawn whatever the height of
    // the widget.
    QTest::mouseClick(closing, Qt::LeftButton, {}, QPoint(5, closing->height() / 2));
    EXPECT_FALSE(closing->isChecked());
    click(u"btnSave"_s);
    EXPECT_EQ(mainValue(u"笔录内容设置"_s, u"thnr_yxkb"_s), u"0"_s);
    EXPECT_EQ(m_style.thnr_yxkb, u"0"_s);
}

TEST_F(StyleWindowTest, CheckCodeSwitchIsShippedOffAndSaysWhatItDoes)
{
    auto *codes = find<QCheckBox>(u"chk_footer_jym"_s);
    ASSERT_TRUE(codes);
    EXPECT_FALSE(codes->isChecked());
    // The stored value is checked as well as the box, so the 1 read after the save is a real
    // change.
    EXPECT_EQ(mainValue(u"页脚设置"_s, u"footer_jym"_s), u"0"_s);
    auto *note = find<QLabel>(u"lblJymNote"_s);
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().contains(u"校验码"_s));
    QTest::mouseClick(codes, Qt::LeftButton, {}, QPoint(5, codes->height() / 2));
    click(u"btnSave"_s);
    EXPECT_EQ(mainValue(u"页脚设置"_s, u"footer_jym"_s), u"1"_s);
    PrintStyle reloaded;
    ASSERT_TRUE(loadPrintStyle(m_home, u"谈话笔录"_s, reloaded));
    EXPECT_EQ(reloaded.footer_jym, u"1"_s);
}

// The same screen at 125 % scaling: the window has 1/1.25 as many pixels of
// its own. Every field shows whole without scrolling sideways.
TEST_F(StyleWindowTest, FitsA1366By768ScreenAt125PercentWithoutScrollingSideways)
{
    m_window->setWindowState(Qt::WindowNoState);
    // Works out as int(1092.8) - 16 = 1076 wide and int(582.4) - 38 = 544 high. At this height
    // scrolling up and down is accepted; only the width is checked.
    m_window->resize(int(1366 / 1.25) - 16, int(728 / 1.25) - 38);
    QCoreApplication::processEvents();
    auto *scroll = find<QScrollArea>(u"scrStyle"_s);
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    for (const QString &name : {u"chk_header_syxs"_s, u"chk_footer_ym_bold"_s, u"chk_thnr_yxkb"_s, u"btnGJSZ"_s,
                                u"chk_footer_jym"_s, u"lblJymNote"_s}) {
        // Looked up as plain QWidget because the list mixes check boxes, a button and a label.
        QWidget *w = m_window->findChild<QWidget *>(name);
        ASSERT_TRUE(w) << name.toStdString();
        // Mapped to the viewport, the visible part of the scroll area, so the edges tested below
        // are those the user sees.
        const QRect r(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
        EXPECT_GE(r.left(), 0) << name.toStdString();
        EXPECT_LE(r.right(), scroll->viewport()->width()) << name.toStdString();
        EXPECT_GE(w->width(), w->sizeHint().width()) << name.toStdString(); // not cut
    }
}

// Saving without an edit leaves the particulars list as it is stored, and the
// values, which carry no alignment letter, print justified. An item the user
// ticks or unticks changes its status letter only; ticked back in the same
// window, the list is as it was.
TEST_F(StyleWindowTest, ParticularsTheUserLeavesAloneSaveAndPrintAsStored)
{
    // Compared as raw bytes, so a reordered line or a changed line ending would count as a
    // difference too.
    const QString list = path(u"sys/dysz_gdnr.ini"_s);
    const auto bytes = [&] {
        QFile f(list);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    // Gives the alignment of three printed values, composed anew from the files on each call. A
    // value missing from the first page is reported and counts as Left, so the list can then not
    // equal three times Justify.
    const auto printedValues = [&] {
        Transcript talk;
        talk.category = u"谈话笔录"_s;
        talk.place = u"某某市纪委谈话室"_s;
        talk.paragraphs = {u"问：你好。"_s, u"答：你好。"_s};
        const TranscriptPages t = composeTranscript(m_home, talk);
        EXPECT_TRUE(t.ok) << t.error.toStdString();
        QList<Printing::Align> aligns;
        for (const QString &name : {u"thsja0_1"_s, u"thdda1_1"_s, u"thdx_xma4_1"_s}) {
            const Printing::TextItem *value = t.result.model.pages.value(0).text(name);
            EXPECT_TRUE(value) << name.toStdString();
            aligns << (value ? value->align : Printing::Align::Left);
        }
        return aligns;
    };
    const QByteArray stored = bytes();
    const QList<Printing::Align> justified(3, Printing::Align::Justify);
    ASSERT_EQ(printedValues(), justified);

    click(u"btnSave"_s);
    ASSERT_EQ(m_window->result(), int(QDialog::Accepted));
    EXPECT_EQ(bytes(), stored);
    EXPECT_EQ(printedValues(), justified);

    // Reopened, 地点 unticked: that line alone changes, to F.
    m_window = std::make_unique<PrintStyleDialog>(m_home, m_style);
    // The replacement window is built on the same shared style, which already holds the result of
    // the first save.
    m_window->show();
    QTest::mouseClick(m_window->particularsBoxes()[1], Qt::LeftButton, {}, QPoint(5, 5));
    click(u"btnSave"_s);
    ASSERT_EQ(m_window->result(), int(QDialog::Accepted));
    // The expected file is the stored one with a single letter exchanged. The file is in GBK, so
    // both the text searched for and its replacement are encoded before they are matched against
    // the bytes.
    QByteArray unticked = stored;
    unticked.replace(Gbk::encode(u"1=S地点"_s), Gbk::encode(u"1=F地点"_s));
    // Had the searched text not been found, the expected bytes would equal the stored ones and the
    // next check would prove nothing.
    ASSERT_NE(unticked, stored);
    EXPECT_EQ(bytes(), unticked);

    // The kept window shown again, 地点 ticked back.
    m_window->show();
    QTest::mouseClick(m_window->particularsBoxes()[1], Qt::LeftButton, {}, QPoint(5, 5));
    click(u"btnSave"_s);
    EXPECT_EQ(bytes(), stored);
    EXPECT_EQ(printedValues(), justified);
}
