#include "admin/ui/unitinfodialog.h"
#include "filebytes.h"
#include "findchild.h"

#include "app/programwindows.h"
#include "core/inifile.h"
#include "core/ui/programexit.h"
#include "keyinput.h"
#include "testhome.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class UnitInfoWindow : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        setEndProgramHandler([this] { ++m_endRequests; });
        m_windows = std::make_unique<ProgramWindows>(*m_session);
    }
    void TearDown() override
    {
        m_window.reset();
        m_windows.reset();
        setEndProgramHandler({});
        TestHome::TearDown();
    }
    void open()
    {
        m_window = std::make_unique<UnitInfoDialog>(*m_session, *m_windows);
        ASSERT_TRUE(showActive(m_window.get()));
    }
    QLineEdit *edit(const QString &name) const { return child<QLineEdit>(m_window.get(), name); }
    // Replaces the text of a box as a user does: select all, then type.
    void retype(const QString &name, const QString &text) const
    {
        QLineEdit *e = edit(name);
        QTest::mouseClick(e, Qt::LeftButton);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Delete);
        typeText(e, text);
    }
    void click(const QString &name) const
    {
        QTest::mouseClick(child<QAbstractButton>(m_window.get(), name), Qt::LeftButton);
    }
    QString unitValue(const QString &key) const
    {
        return IniDocument::load(path(u"sys/dwsz.ini"_s)).value(u"UnitInfo"_s, key);
    }
    QString styleUnitName(const QString &file) const
    {
        return IniDocument::load(path(file)).value(u"单位名称设置"_s, u"dwmc"_s);
    }
    void setStored(const QString &key, const QString &value)
    {
        IniDocument ini = IniDocument::load(path(u"sys/dwsz.ini"_s));
        ini.setValue(u"UnitInfo"_s, key, value);
        ASSERT_TRUE(ini.save(path(u"sys/dwsz.ini"_s)));
    }

    std::unique_ptr<UnitInfoDialog> m_window;
    int m_endRequests = 0;
    std::unique_ptr<ProgramWindows> m_windows;
};

} // namespace

TEST_F(UnitInfoWindow, ShowsTheStoredValuesIncludingTheTimeFormatAndIdCardCheck)
{
    setStored(u"longDatetime"_s, u"0"_s);
    setStored(u"sfzh_jc"_s, u"1"_s);
    open();
    EXPECT_EQ(m_window->windowTitle(), u"单位信息设置"_s);
    EXPECT_EQ(edit(u"edtDWQC"_s)->text(), u"某某市纪律检查委员会"_s);
    EXPECT_EQ(edit(u"edtDWJC"_s)->text(), u"某某市纪委"_s);
    EXPECT_EQ(edit(u"edtTHDD"_s)->text(), u"某某市纪委谈话室"_s);
    EXPECT_EQ(edit(u"edtWSJC"_s)->text(), u"某纪"_s);
    EXPECT_EQ(edit(u"edtWSTT"_s)->text(), u"中共某某市纪律检查委员会"_s);
    EXPECT_EQ(edit(u"edtXZQH"_s)->text(), u"110101"_s);
    // What is stored is shown, not always "带时间".
    EXPECT_FALSE(child<QRadioButton>(m_window.get(), u"rbLongTime"_s)->isChecked());
    EXPECT_TRUE(child<QRadioButton>(m_window.get(), u"rbShortTime"_s)->isChecked());
    EXPECT_TRUE(child<QCheckBox>(m_window.get(), u"chkSFZHJC"_s)->isChecked());
    m_window.reset();

    setStored(u"longDatetime"_s, u"1"_s);
    setStored(u"sfzh_jc"_s, u"0"_s);
    open();
    EXPECT_TRUE(child<QRadioButton>(m_window.get(), u"rbLongTime"_s)->isChecked());
    EXPECT_FALSE(child<QCheckBox>(m_window.get(), u"chkSFZHJC"_s)->isChecked());
}

TEST_F(UnitInfoWindow, RefusesEmptyRequiredFieldsAndDivisionCodesThatAreNotSixDigits)
{
    struct Case
    {
        QString box;
        QString typed;
        QString message;
    };
    const QList<Case> cases{
        {u"edtDWQC"_s, u"   "_s, u"办案单位全称不允许为空，请输入!"_s},
        {u"edtTHDD"_s, QString(), u"常用谈话地点不允许为空，请输入!"_s},
        {u"edtXZQH"_s, u" "_s, u"本地行政区划不允许为空，请输入!"_s},
        {u"edtXZQH"_s, u"11010"_s, u"本地行政区划代码必须是6位数字，请重新输入!"_s},
        {u"edtXZQH"_s, u"11010a"_s, u"本地行政区划代码必须是6位数字，请重新输入!"_s},
        {u"edtXZQH"_s, u"１１０１０１"_s, u"本地行政区划代码必须是6位数字，请重新输入!"_s},
    };
    const QByteArray unitBefore = fileBytes(path(u"sys/dwsz.ini"_s));
    const QByteArray styleBefore = fileBytes(path(u"sys/dysz.ini"_s));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box.toStdString() + " [" + c.typed.toStdString() + "]");
        open();
        retype(u"edtDWJC"_s, u"新简称"_s);
        retype(c.box, c.typed);
        m_messages.clear();
        click(u"btnSave"_s);
        EXPECT_EQ(m_messages.texts(), QStringList{c.message});
        EXPECT_EQ(QApplication::focusWidget(), edit(c.box));
        EXPECT_TRUE(m_window->isVisible());
        EXPECT_EQ(fileBytes(path(u"sys/dwsz.ini"_s)), unitBefore);
        EXPECT_EQ(fileBytes(path(u"sys/dysz.ini"_s)), styleBefore);
        EXPECT_EQ(m_endRequests, 0);
        m_window.reset();
    }
}

TEST_F(UnitInfoWindow, SavingWritesTheUnitFileTheStyleNameAndTheSessionThenEndsTheProgram)
{
    open();
    retype(u"edtDWQC"_s, u"  中共新区纪律检查委员会 "_s);
    retype(u"edtDWJC"_s, u"新区纪委"_s);
    retype(u"edtTHDD"_s, u"第一谈话室 "_s);
    retype(u"edtWSJC"_s, u"新纪"_s);
    retype(u"edtWSTT"_s, u"中共新区纪委"_s);
    retype(u"edtXZQH"_s, u"320102"_s);
    click(u"rbShortTime"_s);
    click(u"chkSFZHJC"_s);
    click(u"btnSave"_s);

    EXPECT_EQ(m_messages.texts(), QStringList{u"保存成功！系统将关闭，关闭后请重新登录系统!"_s});
    EXPECT_EQ(m_endRequests, 1);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(unitValue(u"UnitName"_s), u"中共新区纪律检查委员会"_s);
    EXPECT_EQ(unitValue(u"UnitShortName"_s), u"新区纪委"_s);
    EXPECT_EQ(unitValue(u"AskAddress"_s), u"第一谈话室"_s);
    EXPECT_EQ(unitValue(u"FileShort"_s), u"新纪"_s);
    EXPECT_EQ(unitValue(u"FileUnit"_s), u"中共新区纪委"_s);
    EXPECT_EQ(unitValue(u"AdminNo"_s), u"320102"_s);
    EXPECT_EQ(unitValue(u"longDatetime"_s), u"0"_s);
    EXPECT_EQ(unitValue(u"sfzh_jc"_s), u"1"_s);
    EXPECT_EQ(unitValue(u"reask"_s), u"1"_s); // the other keys stay
    EXPECT_EQ(styleUnitName(u"sys/dysz.ini"_s), u"中共新区纪律检查委员会"_s);
    EXPECT_EQ(styleUnitName(u"sys/dysz_mr.ini"_s), u"中共新区纪律检查委员会"_s);
    EXPECT_EQ(m_session->unit.name, u"中共新区纪律检查委员会"_s);
    EXPECT_EQ(m_session->unit.askAddress, u"第一谈话室"_s);

    // The next start reads the new values.
    m_window.reset();
    Session &next = restart();
    EXPECT_EQ(next.unit.name, u"中共新区纪律检查委员会"_s);
    EXPECT_EQ(next.unit.adminNo, u"320102"_s);
    EXPECT_FALSE(next.unit.longDatetime);
    EXPECT_TRUE(next.unit.idCardCheck);
}

TEST_F(UnitInfoWindow, ExitWritesNothingAndAMissingFactoryStyleIsNotCreated)
{
    open();
    retype(u"edtDWQC"_s, u"别的单位"_s);
    click(u"btnExit"_s);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(unitValue(u"UnitName"_s), u"某某市纪律检查委员会"_s);
    EXPECT_EQ(m_endRequests, 0);
    m_window.reset();

    ASSERT_TRUE(QFile::remove(path(u"sys/dysz_mr.ini"_s)));
    open();
    retype(u"edtDWQC"_s, u"别的单位"_s);
    click(u"btnSave"_s);
    EXPECT_EQ(m_endRequests, 1);
    EXPECT_EQ(styleUnitName(u"sys/dysz.ini"_s), u"别的单位"_s);
    EXPECT_FALSE(QFile::exists(path(u"sys/dysz_mr.ini"_s)));
}

TEST_F(UnitInfoWindow, AStyleFileThatCannotBeWrittenIsReportedAndTheProgramGoesOn)
{
    ASSERT_TRUE(QFile::remove(path(u"sys/dysz.ini"_s)));
    ASSERT_TRUE(QDir().mkdir(path(u"sys/dysz.ini"_s))); // no file can take its place
    open();
    retype(u"edtDWQC"_s, u"别的单位"_s);
    click(u"btnSave"_s);
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.lastText().startsWith(u"连接服务器失败，错误原因："_s));
    EXPECT_TRUE(m_messages.lastText().contains(u"dysz.ini"_s));
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_endRequests, 0);
    EXPECT_EQ(m_session->unit.name, u"某某市纪律检查委员会"_s);
}
