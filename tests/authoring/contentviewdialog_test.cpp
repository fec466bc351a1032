/*
 * Stores one transcript row directly, opens the viewer on its id and checks the title, the text
 * shown and that it cannot be edited.
 */
#include "authoring/ui/contentviewdialog.h"
#include "core/database.h"
#include "findchild.h"
#include "testhome.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

using ContentViewerTest = DatabaseTestHome;

TEST_F(ContentViewerTest, ViewerShowsTheChosenTranscript)
{
    ASSERT_TRUE(Db::exec(m_session->database(),
                         QStringLiteral("insert into thxx(AJBH, ajmc, thlx, thdx_xm, thnr, sfjm) values(?,?,?,?,?,?)"),
                         {QStringLiteral("1"), QStringLiteral("笔录'%"), QStringLiteral("询问"), QStringLiteral("李四"),
                          QStringLiteral("问：a\r\n答：b\r\n"), 0}));
    const QString id = Db::scalar(m_session->database(), QStringLiteral("select max(id) from thxx")).toString();
    ContentViewDialog viewer(*m_session, id);
    // The viewer lives on the stack, so Qt must not delete it when it closes.
    viewer.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(viewer.loaded());
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("问话内容查看"));
    EXPECT_TRUE(viewer.text().startsWith(QStringLiteral("笔录'%\n\n李四:询问")));
    // The stored CRLF pairs come back as plain line feeds, and the final one is dropped.
    EXPECT_TRUE(viewer.text().endsWith(QStringLiteral("问：a\n答：b")));
    EXPECT_TRUE(child<QPlainTextEdit>(&viewer, QStringLiteral("memNR"))->isReadOnly());
}

} // namespace
