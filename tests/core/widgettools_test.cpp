#include "testhome.h"

#include "core/ui/filedialogs.h"
#include "core/ui/widgettools.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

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
