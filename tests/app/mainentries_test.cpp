#include "admin/ui/usermanagementdialog.h"
#include "app/adminentries.h"
#include "app/libraryentries.h"
#include "app/mainentries.h"
#include "app/mainwindow.h"
#include "core/database.h"
#include "library/ui/dictionarydialog.h"
#include "library/ui/lawlibrarydialog.h"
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
        ASSERT_TRUE(openProgramDatabase(*m_session, &error)) << qPrintable(error);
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
    std::unique_ptr<MainWindow> m_main;
};

} // namespace

TEST_F(LibraryEntries, MainWindowEntriesOpenTheirWindowsModally)
{
    m_main = std::make_unique<MainWindow>(*m_session);
    m_main->show();
    const auto open = [&](const QString &button) {
        auto *b = m_main->findChild<QToolButton *>(button);
        ASSERT_NE(b, nullptr) << qPrintable(button);
        ASSERT_TRUE(b->isEnabled()) << qPrintable(button);
        b->click();
    };
    open(u"btnZDGL"_s);
    auto *dictionary = visibleWindow<DictionaryDialog>();
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->windowModality(), Qt::ApplicationModal);
    dictionary->close();
    open(u"btnFLFG"_s);
    auto *laws = visibleWindow<LawLibraryDialog>();
    ASSERT_NE(laws, nullptr);
    laws->close();
    open(u"btnYHGL"_s);
    auto *users = visibleWindow<UserManagementDialog>();
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(users->windowTitle(), u"用户管理"_s);
    users->close();
}
