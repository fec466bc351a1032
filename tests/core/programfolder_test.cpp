#include "core/programfolder.h"
#include "scopedenv.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// A shipped reference text that the office never changed follows the shipped
// version; one it edited, one it added and every other file stay as they are.
TEST(ProgramFolderSeed, UnchangedEarlierShippedFilesAreBroughtUpToDate)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir r(root.path());
    const QString shipped = r.filePath(u"dist"_s);
    const QString home = r.filePath(u"home"_s);
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    const auto read = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    const auto digest = [](const QByteArray &bytes) {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    };
    const QByteArray oldLaw = "old law\r\n", newLaw = "new law\r\n", edited = "old law, with a note\r\n";
    const QString law = u"法律法规/监察法.txt"_s;
    const QString editedLaw = u"法律法规/刑法.txt"_s;
    const QString settings = u"sys/dysz.ini"_s;
    write(shipped + u'/' + law, newLaw);
    write(shipped + u'/' + editedLaw, newLaw);
    write(shipped + u'/' + settings, "[new]\r\n");
    // Earlier versions of both laws and of nothing else; one line names a
    // path outside the folder and is passed over.
    write(shipped + u'/' + ProgramFolder::supersededListName(),
          digest(oldLaw) + "  " + law.toUtf8() + "\n" + digest("older\r\n") + "  " + law.toUtf8() + "\n" +
              digest(oldLaw) + "  " + editedLaw.toUtf8() + "\n" + digest(oldLaw) + "  ../outside.txt\n");
    write(home + u'/' + law, oldLaw);
    write(home + u'/' + editedLaw, edited);
    write(home + u'/' + settings, "[old]\r\n");
    write(r.filePath(u"outside.txt"_s), oldLaw);

    const ProgramFolder::SeedResult result = ProgramFolder::seed(home, shipped);
    EXPECT_EQ(result.updated, QStringList{law});
    EXPECT_TRUE(result.failed.isEmpty());
    EXPECT_EQ(read(home + u'/' + law), newLaw);
    EXPECT_EQ(read(home + u'/' + editedLaw), edited);
    EXPECT_EQ(read(home + u'/' + settings), QByteArray("[old]\r\n"));
    EXPECT_EQ(read(r.filePath(u"outside.txt"_s)), oldLaw);
    EXPECT_FALSE(QFileInfo::exists(home + u'/' + ProgramFolder::supersededListName()));
    // Up to date now: the next start changes nothing.
    EXPECT_TRUE(ProgramFolder::seed(home, shipped).updated.isEmpty());
}

// The list shipped with the program never names the version shipped now: a
// copy of it would count as unchanged and be written again at every start.
TEST(ProgramFolderSeed, ShippedListOfEarlierVersionsFitsTheShippedData)
{
    const QString shipped = QStringLiteral(QINDRAL_DIST_DIR);
    QFile list(shipped + u'/' + ProgramFolder::supersededListName());
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    int lines = 0;
    for (const QByteArray &line : list.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        ++lines;
        const QString rel = QString::fromUtf8(line.mid(66));
        QFile current(shipped + u'/' + rel);
        if (!current.open(QIODevice::ReadOnly))
            continue; // no longer shipped: such a copy is left alone
        EXPECT_NE(QCryptographicHash::hash(current.readAll(), QCryptographicHash::Sha256).toHex(), line.left(64))
            << rel.toStdString() << ": the version shipped now is listed as an earlier one";
    }
    EXPECT_GT(lines, 0);
}
