#include "core/programfolder.h"
#include "scopedenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// Where the program folder is, for a copy run from its build folder (shipped
// data found elsewhere), a copy unpacked with its data beside it, and an
// installed copy (<prefix>/bin beside <prefix>/share/qindral/dist).
TEST(ProgramFolderResolve, InstalledCopiesUseTheUsersDataFolderUnlessOneIsNamed)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir r(root.path());
    ASSERT_TRUE(r.mkpath(u"usr/bin"_s));
    ASSERT_TRUE(r.mkpath(u"usr/share/qindral/dist/sys"_s));
    ASSERT_TRUE(r.mkpath(u"build"_s));
    ASSERT_TRUE(r.mkpath(u"portable/dist/sys"_s));
    ASSERT_TRUE(r.mkpath(u"portable/share/qindral/dist/sys"_s)); // its own dist/ comes first
    const QString installed = r.filePath(u"usr/bin"_s);
    const QString build = r.filePath(u"build"_s);
    const QString portable = r.filePath(u"portable"_s);
    const QString data = r.filePath(u"data"_s);
    const QString named = r.filePath(u"named"_s);
    const ScopedEnv xdg("XDG_DATA_HOME", data);

    struct Case
    {
        const char *what;
        QString exeDir;
        QStringList arguments;
        QString envHome;
        QString expected;
    };
    const QList<Case> cases = {
        {"installed", installed, {u"qindral"_s}, {}, data + u"/qindral"_s},
        {"installed, --home", installed, {u"qindral"_s, u"--home"_s, named}, {}, named},
        {"installed, --home=", installed, {u"qindral"_s, u"--home="_s + named}, {}, named},
        {"installed, QINDRAL_HOME", installed, {u"qindral"_s}, named, named},
        {"build folder", build, {u"qindral"_s}, {}, build},
        {"data beside the program", portable, {u"qindral"_s}, {}, portable},
    };
    for (const Case &c : cases) {
        const ScopedEnv home("QINDRAL_HOME", c.envHome);
        EXPECT_EQ(ProgramFolder::resolve(c.arguments, c.exeDir), QDir(c.expected).absolutePath()) << c.what;
    }
    EXPECT_TRUE(ProgramFolder::isInstalledCopy(installed));
    EXPECT_FALSE(ProgramFolder::isInstalledCopy(build));
    EXPECT_FALSE(ProgramFolder::isInstalledCopy(portable));
}

TEST(ProgramFolderResolve, UserDataFolderDefaultsToLocalShare)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const ScopedEnv xdg("XDG_DATA_HOME", QString());
    const ScopedEnv h("HOME", home.path());
    EXPECT_EQ(ProgramFolder::userDataFolder(), home.path() + u"/.local/share/qindral"_s);
}
