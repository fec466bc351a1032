#include "testhome.h"

#include "core/ui/entermovesfocus.h"
#include "core/ui/filedialogs.h"
#include "core/ui/widgettools.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using WidgetToolsTest = TestHome;

TEST_F(WidgetToolsTest, LockAndUnlockEditControls)
{
    QLineEdit edit;
    QComboBox combo;
    QDateEdit date;
    lockEditControl(&edit);
    lockEditControl(&combo);
    lockEditControl(&date);
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(214, 231, 255));
    EXPECT_FALSE(combo.isEnabled());
    EXPECT_FALSE(date.isEnabled());
    unlockEditControl(&edit);
    unlockEditControl(&combo);
    EXPECT_FALSE(edit.isReadOnly());
    EXPECT_NE(edit.palette().color(QPalette::Base), QColor(214, 231, 255));
    EXPECT_TRUE(combo.isEnabled());
}

TEST_F(WidgetToolsTest, EnterMovesFocusInTheFormButNotInWindowsOpenedOverIt)
{
    QDialog form;
    auto *layout = new QVBoxLayout(&form);
    auto *first = new QLineEdit;
    auto *second = new QLineEdit;
    layout->addWidget(first);
    layout->addWidget(second);
    installEnterMovesFocus(&form);
    form.show();
    QApplication::setActiveWindow(&form);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_TRUE(form.isVisible());

    // A message box parented to the form: Enter presses its default button.
    QMessageBox box(QMessageBox::Question, QStringLiteral("提示"), QStringLiteral("真的要删除吗？"),
                    QMessageBox::Yes | QMessageBox::No, &form);
    box.setDefaultButton(QMessageBox::Yes);
    box.open();
    QApplication::setActiveWindow(&box);
    QTest::keyClick(box.button(QMessageBox::Yes), Qt::Key_Return);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QMessageBox::Yes);

    // A dialog opened over the form, Enter typed in its edit box: the dialog's default button accepts it.
    QDialog inner(&form);
    auto *innerLayout = new QVBoxLayout(&inner);
    auto *fileName = new QLineEdit;
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    innerLayout->addWidget(fileName);
    innerLayout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &inner, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &inner, &QDialog::reject);
    inner.open();
    QApplication::setActiveWindow(&inner);
    fileName->setFocus();
    QTest::keyClicks(fileName, QStringLiteral("a.pdf"));
    QTest::keyClick(fileName, Qt::Key_Enter);
    EXPECT_FALSE(inner.isVisible());
    EXPECT_EQ(inner.result(), QDialog::Accepted);

    // The form's own fields still move on.
    QApplication::setActiveWindow(&form);
    second->setFocus();
    QTest::keyClick(second, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(WidgetToolsTest, SelectComboTextMatchesTrimmedText)
{
    QComboBox combo;
    combo.addItems({QStringLiteral("男"), QStringLiteral(" 女 "), QStringLiteral("其他")});
    selectComboText(&combo, QStringLiteral("女"));
    EXPECT_EQ(combo.currentIndex(), 1);
    selectComboText(&combo, QStringLiteral("未知"));
    EXPECT_EQ(combo.currentIndex(), 1);
}

TEST_F(WidgetToolsTest, ExportWritesVisibleColumnsOrRefusesEmptyGrid)
{
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("隐藏")});
    QTableView grid;
    grid.setModel(&model);
    grid.setColumnHidden(2, true);

    EXPECT_EQ(exportGridToExcel(&grid, m_home), QString());
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("数据为空不能导出！"));
    EXPECT_FALSE(QDir(path(QStringLiteral("Exports"))).exists() &&
                 !QDir(path(QStringLiteral("Exports"))).entryList(QDir::Files).isEmpty());

    model.appendRow({new QStandardItem(QStringLiteral("1")), new QStandardItem(QStringLiteral("张三")),
                     new QStandardItem(QStringLiteral("x"))});
    FileDialogs::queueAnswer(path(QStringLiteral("Exports/名单.xls")));
    const QString written = exportGridToExcel(&grid, m_home);
    EXPECT_EQ(written, path(QStringLiteral("Exports/名单.xlsx")));
    QFile f(written);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(2) == "PK"); // a zip container: an Excel workbook
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("成功导出到") + QDir::toNativeSeparators(written));

    // A cancelled dialog writes nothing and says nothing.
    m_messages.clear();
    FileDialogs::queueAnswer(QString());
    EXPECT_EQ(exportGridToExcel(&grid, m_home), QString());
    EXPECT_TRUE(m_messages.shown().isEmpty());
}

} // namespace
