#include "testhome.h"
#include "keyinput.h"

#include "core/database.h"
#include "app/mainwindow.h"
#include "app/mainentries.h"
#include "core/ui/shellopen.h"
#include "records/ui/transcriptquerypage.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class QueryPageTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        QString error;
        ASSERT_TRUE(openProgramDatabase(*m_session, &error)) << error.toStdString();
        m_session->loginUserNo = QStringLiteral("admin");
        registerProgramWindows();
        setShellOpenHandler([this](const QString &p) {
            m_opened << p;
            return true;
        });
    }
    void TearDown() override
    {
        setShellOpenHandler({});
        TestHome::TearDown();
    }
    QStringList m_opened;
};

TEST_F(QueryPageTest, DockedOnceAndKeepsItsSearchState)
{
    MainWindow main(*m_session);
    main.show();
    QToolButton *entry = main.entryButton(QStringLiteral("笔录查询"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    main.openEntry(QStringLiteral("笔录查询"));
    auto *page = qobject_cast<TranscriptQueryPage *>(main.dockedPage(QStringLiteral("笔录查询")));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(main.tabCaption(), QStringLiteral("笔录查询"));
    typeText(page->findChild<QLineEdit *>(QStringLiteral("edtAJMC")), QStringLiteral("核实"));

    main.openEntry(homePageCaption());
    main.openEntry(QStringLiteral("笔录查询"));
    EXPECT_EQ(main.dockedPage(QStringLiteral("笔录查询")), page);
    EXPECT_EQ(page->findChild<QLineEdit *>(QStringLiteral("edtAJMC"))->text(), QStringLiteral("核实"));

    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("btnBrowseExports")), Qt::LeftButton);
    EXPECT_EQ(m_opened, QStringList{path(QStringLiteral("导出文件"))});
}

} // namespace
