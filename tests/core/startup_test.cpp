#include "testhome.h"
#include "testserver.h"

#include "core/cipher.h"
#include "core/gbkcodec.h"
#include "core/jetconnectionstring.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using StartupTest = TestHome;

TEST_F(StartupTest, DefaultsWithoutLocalParametersFile)
{
    SQLITE_ONLY(); // the server run names its database in that file
    ASSERT_FALSE(QFileInfo::exists(path(QStringLiteral("qindral.ini"))));
    const LocalSettings &info = m_session->localSettings;
    EXPECT_FALSE(info.rememberAccount);
    EXPECT_EQ(info.dbPassword, QStringLiteral("vorb"));
    EXPECT_EQ(info.rememberedUserNo, placeholderUserNo());
    EXPECT_EQ(m_session->paths.localParamsFile, path(QStringLiteral("qindral.ini")));
    EXPECT_EQ(cipherKeys().programKey, QStringLiteral("pewtermarsh"));
}

TEST_F(StartupTest, UnitInfoDefaultsApplyToMissingOrEmptyKeys)
{
    const QString unit = path(QStringLiteral("sys/dwsz.ini"));
    ASSERT_TRUE(QFile::remove(unit));
    ASSERT_TRUE(writeIni(unit, QStringLiteral("UnitInfo"), QStringLiteral("reask"), QString()));
    ASSERT_TRUE(writeIni(unit, QStringLiteral("docInfo"), QStringLiteral("fontsize"), QStringLiteral("小四")));
    Session &s = restart();
    EXPECT_TRUE(s.unit.reAsk);
    EXPECT_FALSE(s.unit.idCardCheck);
    EXPECT_EQ(s.editorDisplay.fontSize, QStringLiteral("小四"));
    EXPECT_EQ(s.editorDisplay.fontName, QStringLiteral("宋体"));
    EXPECT_TRUE(s.editorDisplay.underline);
    EXPECT_TRUE(s.editorDisplay.colorSplit);
    EXPECT_EQ(s.unit.name, QString());
}

TEST_F(StartupTest, SwitchesAreOnOnlyForOne)
{
    const QString unit = path(QStringLiteral("sys/dwsz.ini"));
    const std::pair<const char16_t *, const char16_t *> keys[] = {{u"UnitInfo", u"longDatetime"},
                                                                  {u"UnitInfo", u"reask"},
                                                                  {u"UnitInfo", u"sfzh_jc"},
                                                                  {u"docInfo", u"underline"},
                                                                  {u"docInfo", u"colorsplit"}};
    for (const QString &value : {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("2")}) {
        for (const auto &[section, key] : keys)
            ASSERT_TRUE(writeIni(unit, QString::fromUtf16(section), QString::fromUtf16(key), value));
        const Session &s = restart();
        const bool on = value == QStringLiteral("1");
        EXPECT_EQ(s.unit.longDatetime, on) << value.toStdString();
        EXPECT_EQ(s.unit.reAsk, on) << value.toStdString();
        EXPECT_EQ(s.unit.idCardCheck, on) << value.toStdString();
        EXPECT_EQ(s.editorDisplay.underline, on) << value.toStdString();
        EXPECT_EQ(s.editorDisplay.colorSplit, on) << value.toStdString();
    }
}

TEST_F(StartupTest, EncipheredLocalParametersAreRead)
{
    const QString local = path(QStringLiteral("qindral.ini"));
    ASSERT_TRUE(writeIni(local, QStringLiteral("LocalParams"), QStringLiteral("DBPassword"),
                         encryptText(QStringLiteral("s3cret'"), QStringLiteral("pewtermarsh"))));
    ASSERT_TRUE(writeIni(local, QStringLiteral("Login"), QStringLiteral("UserNo"),
                         encryptText(QStringLiteral("0007"), QStringLiteral("pewtermarsh"))));
    ASSERT_TRUE(writeIni(local, QStringLiteral("Login"), QStringLiteral("jzzh"), QStringLiteral("1")));
    ASSERT_TRUE(
        writeIni(local, QStringLiteral("UpdateURL"), QStringLiteral("url"), QStringLiteral("https://u.example/x")));
    const LocalSettings &info = restart().localSettings;
    EXPECT_EQ(info.dbPassword, QStringLiteral("s3cret'"));
    EXPECT_EQ(info.rememberedUserNo, QStringLiteral("0007"));
    EXPECT_TRUE(info.rememberAccount);
    EXPECT_EQ(info.updateUrl, QStringLiteral("https://u.example/x"));
    // A value that is not hexadecimal falls back to the default instead of failing.
    ASSERT_TRUE(
        writeIni(local, QStringLiteral("LocalParams"), QStringLiteral("DBPassword"), QStringLiteral("not hex")));
    EXPECT_EQ(restart().localSettings.dbPassword, QStringLiteral("vorb"));
}

TEST_F(StartupTest, EmptyCipherKeysMeanTheDefaultKeys)
{
    const QString local = path(QStringLiteral("qindral.ini"));
    ASSERT_TRUE(writeIni(local, QStringLiteral("Login"), QStringLiteral("UserNo"),
                         encryptText(QStringLiteral("zhang"), QStringLiteral("pewtermarsh"))));
    ASSERT_TRUE(writeIni(local, QStringLiteral("Login"), QStringLiteral("jzzh"), QStringLiteral("1")));
    ASSERT_TRUE(writeIni(local, QStringLiteral("Security"), QStringLiteral("ProgramKey"), QString()));
    ASSERT_TRUE(writeIni(local, QStringLiteral("Security"), QStringLiteral("DefaultKey"), QString()));
    // The program starts with these settings (it reads them before anything else).
    QProcess p;
    p.start(QStringLiteral(QINDRAL_BIN_DIR) + QStringLiteral("/qindral"),
            {QStringLiteral("--seed-only"), QStringLiteral("--home"), m_home});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << "the program crashed";
    EXPECT_EQ(p.exitCode(), 0);

    const LocalSettings &info = restart().localSettings;
    EXPECT_EQ(info.rememberedUserNo, QStringLiteral("zhang"));
    EXPECT_EQ(cipherKeys().programKey, QStringLiteral("pewtermarsh"));
    EXPECT_EQ(cipherKeys().emptyKeyDefault, QStringLiteral("quenta"));
    // Keys set empty by a caller are no fault either.
    setCipherKeys({QString(), QString()});
    const QString hidden = encryptText(QStringLiteral("王五"), QString());
    EXPECT_EQ(decryptText(hidden, QString()), QStringLiteral("王五"));
    EXPECT_EQ(decryptText(hidden, QStringLiteral("quenta")), QStringLiteral("王五"));
    setCipherKeys({});
}

TEST(ConnectionString, FormatAndPath)
{
    const QString s = jetConnectionString(QStringLiteral("/p/data/local.db"), QStringLiteral("vorb"));
    EXPECT_EQ(s, QStringLiteral("Provider=Microsoft.JET.OLEDB.4.0;Data Source=/p/data/local.db;"
                                "Jet OLEDB:Database Password='vorb'"));
    EXPECT_EQ(jetDatabasePath(s), QStringLiteral("/p/data/local.db"));
}

TEST(ProgramBinary, SeedsAFreshProgramFolderWithoutOverwriting)
{
    QTemporaryDir home;
    const QString exe = QStringLiteral(QINDRAL_BIN_DIR) + QStringLiteral("/qindral");
    ASSERT_TRUE(QFileInfo::exists(exe));
    // A file of the user's own must survive.
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("sys"))));
    ASSERT_TRUE(writeIni(home.filePath(QStringLiteral("sys/dwsz.ini")), QStringLiteral("UnitInfo"),
                         QStringLiteral("UnitName"), QStringLiteral("用户自己的单位")));

    QProcess p;
    p.setProcessEnvironment([] {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }());
    p.start(exe, {QStringLiteral("--home"), home.path(), QStringLiteral("--seed-only")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();

    for (const char16_t *rel : {u"sys/zdxx.ini", u"sys/zdxx_mr.ini", u"sys/dwsz.ini"})
        EXPECT_TRUE(QFileInfo::exists(home.filePath(QString::fromUtf16(rel)))) << qPrintable(QString::fromUtf16(rel));
    EXPECT_EQ(
        readIni(home.filePath(QStringLiteral("sys/dwsz.ini")), QStringLiteral("UnitInfo"), QStringLiteral("UnitName")),
        QStringLiteral("用户自己的单位"));
    const QString zdxx = home.filePath(QStringLiteral("sys/zdxx.ini"));
    EXPECT_EQ(readIniSection(zdxx, QStringLiteral("民族")).size(), 56);
    EXPECT_EQ(readIni(zdxx, QStringLiteral("笔录类别"), QStringLiteral("1")), QStringLiteral("谈话笔录"));
    for (const char16_t *list :
         {u"笔录类别", u"人员类型", u"性别", u"政治面貌", u"学历", u"国籍", u"职级", u"人大代表", u"谈话地点"})
        EXPECT_FALSE(readIniSection(zdxx, QString::fromUtf16(list)).isEmpty()) << qPrintable(QString::fromUtf16(list));
}

TEST_F(StartupTest, EmptyOrCutIniFilesAreRestoredFromTheirFactoryCopies)
{
    auto write = [this](const QString &rel, const QByteArray &bytes) {
        QFile f(path(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    auto read = [this](const QString &rel) {
        QFile f(path(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray factoryDictionary = read(QStringLiteral("sys/zdxx_mr.ini"));
    ASSERT_FALSE(factoryDictionary.isEmpty());
    const QByteArray cutDictionary = Gbk::encode(QStringLiteral("[谈话人]\r\n1=张三\r\n2"));
    write(QStringLiteral("sys/zdxx.ini"), cutDictionary);
    write(QStringLiteral("sys/dwsz.ini"), QByteArray());               // shipped copy only
    write(QStringLiteral("sys/dysz_gdnr.ini"), QByteArray(300, '\0')); // zero-filled after a crash
    write(QStringLiteral("sys/dysz.ini"), "[A]\r\nx=1\r\n[B");         // and its factory copy cut too
    write(QStringLiteral("sys/dysz_mr.ini"), "[A]\r\nx");
    write(QStringLiteral("提问模板/zdxx.ini"), "[谈话类型]\r\n1=a"); // whole last line: sound
    write(QStringLiteral("sys/other.ini"), QByteArray());            // no factory copy

    const ProgramFolder::RepairResult r = ProgramFolder::repairDamaged(m_home, shippedDataDir());
    EXPECT_EQ(read(QStringLiteral("sys/zdxx.ini")), factoryDictionary);
    const QString shipped = shippedDataDir();
    auto shippedBytes = [&shipped](const QString &rel) {
        QFile f(QDir(shipped).filePath(rel));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(read(QStringLiteral("sys/dwsz.ini")), shippedBytes(QStringLiteral("sys/dwsz.ini")));
    EXPECT_EQ(read(QStringLiteral("sys/dysz_gdnr.ini")), shippedBytes(QStringLiteral("sys/dysz_gdnr_mr.ini")));
    EXPECT_EQ(read(QStringLiteral("sys/dysz_mr.ini")), shippedBytes(QStringLiteral("sys/dysz_mr.ini")));
    EXPECT_EQ(read(QStringLiteral("sys/dysz.ini")), shippedBytes(QStringLiteral("sys/dysz_mr.ini")));
    EXPECT_EQ(read(QStringLiteral("提问模板/zdxx.ini")), QByteArray("[谈话类型]\r\n1=a"));
    EXPECT_TRUE(read(QStringLiteral("sys/other.ini")).isEmpty());
    EXPECT_EQ(r.restored.size(), 5) << qPrintable(r.restored.join(u' '));
    // The damaged file is kept beside the restored one, and each restore is reported.
    const QStringList aside = QDir(path(QStringLiteral("sys"))).entryList({QStringLiteral("zdxx.ini.bad-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(read(QStringLiteral("sys/") + aside.front()), cutDictionary);
    EXPECT_EQ(r.messages.size(), 5);
    EXPECT_TRUE(r.messages.join(u'\n').contains(QStringLiteral("sys/zdxx.ini 为空或不完整，已用 sys/zdxx_mr.ini 恢复")))
        << qPrintable(r.messages.join(u'\n'));

    // Sound files are left alone.
    EXPECT_TRUE(ProgramFolder::repairDamaged(m_home, shippedDataDir()).messages.isEmpty());

    // A whole file with a byte that cannot be read is kept, and reported.
    const QByteArray unreadable = "[UnitInfo]\r\nUnitName=\x80\r\n";
    write(QStringLiteral("sys/dwsz.ini"), unreadable);
    const QStringList messages = ProgramFolder::repairDamaged(m_home, shippedDataDir()).messages;
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("文件 sys/dwsz.ini 含有无法识别的字符，程序不会改写该文件，请检查。")});
    EXPECT_EQ(read(QStringLiteral("sys/dwsz.ini")), unreadable);
}

TEST(ProgramBinary, StartRestoresAnEmptiedDictionaryAndSaysSo)
{
    QTemporaryDir home;
    const QString exe = QStringLiteral(QINDRAL_BIN_DIR) + QStringLiteral("/qindral");
    auto run = [&] {
        QProcess p;
        p.start(exe, {QStringLiteral("--home"), home.path(), QStringLiteral("--seed-only")});
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardError());
    };
    run();
    const QString zdxx = home.filePath(QStringLiteral("sys/zdxx.ini"));
    ASSERT_TRUE(QFile::resize(zdxx, 0));
    EXPECT_TRUE(run().contains(QStringLiteral("sys/zdxx.ini 为空或不完整")));
    EXPECT_EQ(readIni(zdxx, QStringLiteral("笔录类别"), QStringLiteral("1")), QStringLiteral("谈话笔录"));
}

} // namespace
