#include "core/ui/labelbuddies.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// A label right before a box names it, in grids, rows and form rows; units
// after a box, notes before a button and a box named already stay as they are.
TEST(LabelBuddies, ALabelRightBeforeABoxBecomesItsBuddyAndName)
{
    QWidget window;
    auto *outer = new QVBoxLayout(&window);
    auto *grid = new QGridLayout;
    auto *titleLabel = new QLabel(u"笔录名称："_s, &window);
    auto *title = new QLineEdit(&window);
    auto *from = new QCheckBox(u"问话日期(起)："_s, &window);
    auto *fromDate = new QLineEdit(&window);
    auto *sexLabel = new QLabel(u"性    别:"_s, &window);
    auto *sex = new QComboBox(&window);
    grid->addWidget(titleLabel, 0, 0);
    grid->addWidget(title, 0, 1);
    grid->addWidget(from, 0, 2);
    grid->addWidget(fromDate, 0, 3);
    grid->addWidget(sexLabel, 1, 0, 1, 2); // a label over two cells
    grid->addWidget(sex, 1, 2);
    outer->addLayout(grid);

    auto *row = new QHBoxLayout;
    auto *showLabel = new QLabel(u"显示："_s, &window);
    auto *count = new QLineEdit(&window);
    auto *unit = new QLabel(u"条数据"_s, &window);
    auto *query = new QPushButton(u"查询(&R)"_s, &window);
    auto *pageLabel = new QLabel(u"第"_s, &window);
    auto *page = new QLineEdit(&window);
    page->setAccessibleName(u"页码"_s);
    row->addWidget(showLabel);
    row->addSpacing(4);
    row->addWidget(count);
    row->addWidget(unit);
    row->addWidget(query);
    row->addWidget(pageLabel);
    row->addWidget(page);
    outer->addLayout(row);

    auto *form = new QFormLayout;
    auto *nameLabel = new QLabel(u"用户名称(&U)："_s, &window);
    auto *name = new QLineEdit(&window);
    form->addRow(nameLabel, name);
    outer->addLayout(form);

    pairLabelsWithBoxes(outer);

    EXPECT_EQ(titleLabel->buddy(), title);
    EXPECT_EQ(title->accessibleName(), u"笔录名称"_s);
    EXPECT_EQ(fromDate->accessibleName(), u"问话日期(起)"_s);
    EXPECT_EQ(sexLabel->buddy(), sex);
    EXPECT_EQ(sex->accessibleName(), u"性别"_s);
    EXPECT_EQ(showLabel->buddy(), count);
    EXPECT_EQ(count->accessibleName(), u"显示"_s);
    EXPECT_EQ(unit->buddy(), nullptr);
    EXPECT_EQ(pageLabel->buddy(), nullptr);
    EXPECT_EQ(page->accessibleName(), u"页码"_s);
    EXPECT_EQ(nameLabel->buddy(), name);
    EXPECT_EQ(name->accessibleName(), u"用户名称"_s);
}
