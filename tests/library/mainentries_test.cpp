#include "admin/ui/adminentries.h"
#include "admin/ui/yhgl.h"
#include "core/database.h"
#include "core/ui/MainNew.h"
#include "core/ui/mainentries.h"
#include "library/ui/flfg_gl_bd.h"
#include "library/ui/libraryentries.h"
#include "library/ui/zdgl_bd.h"
#include "testhome.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class LibraryEntries : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        QString error;
        ASSERT_TRUE(openProgramDatabase(*m_share, &error)) << qPrintable(error);
        registerLibraryEntries();
        registerAdminEntries();
    }
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w != m_main.get() && w->isVisible())
                w->close();
        }
        m_main.reset();
        for (const QString &c : {u"字典管理"_s, u"法规管理"_s, u"用户管理"_s})
            WindowRegistry::remove(c);
        TestHome::TearDown();
    }
    template <class T> T *visibleWindow() const
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
                return t;
        }
        return nullptr;
    }
    std::unique_ptr<TfrmMainNew> m_main;
};

} // namespace

TEST_F(LibraryEntries, MainWindowEntriesOpenTheirWindowsModally)
{
    m_main = std::make_unique<TfrmMainNew>(*m_share);
    m_main->show();
    const auto open = [&](const QString &button) {
        auto *b = m_main->findChild<QToolButton *>(button);
        ASSERT_NE(b, nullptr) << qPrintable(button);
        ASSERT_TRUE(b->isEnabled()) << qPrintable(button);
        b->click();
    };
    open(u"btnZDGL"_s);
    auto *dictionary = visibleWindow<TfrmZDGL_bd>();
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->windowModality(), Qt::ApplicationModal);
    dictionary->close();
    open(u"btnFLFG"_s);
    auto *laws = visibleWindow<TfrmFLFG_GL_bd>();
    ASSERT_NE(laws, nullptr);
    laws->close();
    open(u"btnYHGL"_s);
    auto *users = visibleWindow<TfrmYHGL>();
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->windowTitle(), u"用户管理"_s);
    users->close();
}
