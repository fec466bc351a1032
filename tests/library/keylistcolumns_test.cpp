#include "findchild.h"
#include "library/ui/dictionarydialog.h"
#include "library/ui/keylistdialog.h"

#include "core/gbkcodec.h"
#include "testhome.h"

#include <QHeaderView>
#include <QStandardItem>
#include <QTableView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A window of the family with two columns of its own: it declares them in
// its setup and fills their cells, and does nothing else for them.
class TaggedListDialog : public KeyListDialog
{
public:
    TaggedListDialog(Construction construction, Session &session)
        : KeyListDialog(construction, session, setup(session), nullptr)
    {
    }

protected:
    QString listFile() const override { return session().paths.programFolder + u"/tagged.ini"_s; }
    QString listSection() const override { return u"标签"_s; }
    void fillExtraCells(QList<QStandardItem *> &cells) const override
    {
        cells << new QStandardItem(u"甲"_s) << new QStandardItem(u"乙"_s);
    }

private:
    static KeyListWindowSetup setup(Session &)
    {
        KeyListWindowSetup s;
        s.caption = u"标签管理"_s;
        s.nameTitle = u"名称"_s;
        s.nameLabel = u"名称："_s;
        s.extraColumns = {{u"类别"_s, 90}, {u"备注"_s, 70}};
        return s;
    }
};

class KeyListColumns : public TestHome
{
protected:
    static QStringList titles(const QTableView *grid)
    {
        QStringList out;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            out << grid->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
};

TEST_F(KeyListColumns, ASubclassGetsTheColumnsOfItsSetupWithTheirCells)
{
    ASSERT_TRUE(Gbk::writeTextFile(path(u"tagged.ini"_s), u"[标签]\r\n1=红\r\n2=绿\r\n"_s));
    const std::unique_ptr<TaggedListDialog> w(KeyListDialog::create<TaggedListDialog>(*m_session));
    auto *grid = findControl<QTableView>(w.get(), u"grdList"_s);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(titles(grid), (QStringList{u"编号"_s, u"名称"_s, u"类别"_s, u"备注"_s}));
    EXPECT_EQ(grid->columnWidth(2), 90);
    EXPECT_EQ(grid->columnWidth(3), 70);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(), u"绿"_s);
    EXPECT_EQ(grid->model()->index(1, 3).data().toString(), u"乙"_s);

    const std::unique_ptr<DictionaryDialog> dictionary(KeyListDialog::create<DictionaryDialog>(*m_session));
    auto *dictionaryGrid = findControl<QTableView>(dictionary.get(), u"grdList"_s);
    ASSERT_NE(dictionaryGrid, nullptr);
    EXPECT_EQ(titles(dictionaryGrid), (QStringList{u"编号"_s, u"内容"_s, u"类别"_s}));
    EXPECT_EQ(dictionaryGrid->columnWidth(2), 100);
}

} // namespace
