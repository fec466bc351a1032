/*
 * These tests check that registering the Fandol typefaces makes the official Chinese font names
 * resolve, both in this process's fontconfig and in child processes that read FONTCONFIG_FILE. The
 * first two call OfficeFonts::registerFonts with a temporary folder and take the path of the
 * written configuration from that variable, so it must be read before its earlier value is put
 * back. The third starts the command-line tool twice and looks into its cache folder. Inode and
 * modification time together tell whether a configuration was left alone or replaced. Without the
 * typefaces the tests skip.
 */
#include "qtprinters.h"
#include "scopedenv.h"

#include "office/officefonts.h"
#include "printing/bundledfonts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// The inode of a file: a file replaced atomically gets a new one.
quint64 inodeOf(const QString &file)
{
    struct stat info = {};
    // A failed stat gives 0, so two failures would compare as equal. The callers make sure that
    // the file exists before they compare.
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? quint64(info.st_ino) : 0;
}

// The face fontconfig of this process gives for a family, as "family style"
// (the file may be the copy the font database holds in memory).
QString matchedFace(const char *family)
{
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(family));
    // The null configuration stands for the current one of this process. This step applies the
    // alias rules; without it a name such as "SimHei" would be looked up just as typed. The
    // defaults have to follow it, and both must precede the match.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    // The match is a pattern of its own, so the request can be released here.
    FcPatternDestroy(pattern);
    FcChar8 *name = nullptr;
    FcChar8 *style = nullptr;
    QString out;
    // Both strings point into the match and are therefore copied before it is destroyed. With no
    // match, or with one of the two missing, the result stays empty and equals no expected face.
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch &&
        FcPatternGetString(match, FC_STYLE, 0, &style) == FcResultMatch)
        out = QString::fromUtf8(reinterpret_cast<const char *>(name)) + u' ' +
              QString::fromUtf8(reinterpret_cast<const char *>(style));
    if (match)
        FcPatternDestroy(match);
    return out;
}

// At start the program's faces and the official names become known to the
// process's fontconfig, and the configuration for the LibreOffice it starts
// is named in the environment.
TEST(OfficeFonts, RegisteredFacesServeTheOfficialNamesHereAndInChildren)
{
    const QString fonts = Printing::bundledFontsDir(QCoreApplication::applicationDirPath());
    if (fonts.isEmpty() || !QFile::exists(QDir(fonts).filePath(u"FandolFang-Regular.otf"_s)))
        GTEST_SKIP() << "the Fandol typefaces were not built in";
    QTemporaryDir config;
    const QByteArray before = qgetenv("FONTCONFIG_FILE");
    QString error;
    ASSERT_TRUE(OfficeFonts::registerFonts(fonts, config.path(), &error)) << error.toStdString();
    // Read before the variable is put back, as the second half of the test hands this path to its
    // children.
    const QString childConfig = qEnvironmentVariable("FONTCONFIG_FILE");
    // qgetenv gives an empty array for an unset variable too, so empty is restored as unset.
    if (before.isEmpty())
        qunsetenv("FONTCONFIG_FILE");
    else
        qputenv("FONTCONFIG_FILE", before);

    struct Case
    {
        const char *family;
        const char16_t *face;
    };
    const Case cases[] = {{"仿宋_GB2312", u"FandolFang-Regular.otf"}, {"FangSong", u"FandolFang-Regular.otf"},
                          {"宋体", u"FandolSong-Regular.otf"},        {"SimHei", u"FandolHei-Regular.otf"},
                          {"楷体_GB2312", u"FandolKai-Regular.otf"},  {"方正小标宋简体", u"FandolSong-Bold.otf"},
                          {"小标宋", u"FandolSong-Bold.otf"}};
    for (const Case &c : cases)
        EXPECT_EQ(matchedFace(c.family), QString::fromUtf16(c.face).chopped(4).replace(u'-', u' ')) << c.family;

    ASSERT_TRUE(childConfig.startsWith(config.path())) << childConfig.toStdString();
    // Without fc-match the half about child processes cannot run; the test then ends with the
    // checks of this process done.
    if (QProcess::execute(u"sh"_s, {u"-c"_s, u"command -v fc-match >/dev/null"_s}) != 0)
        return;
    for (const Case &c : cases) {
        QProcess match;
        // The configuration is set for the child alone, since this process already has its old
        // value back.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"FONTCONFIG_FILE"_s, childConfig);
        match.setProcessEnvironment(env);
        match.start(u"fc-match"_s, {u"-f"_s, u"%{file}"_s, QString::fromUtf8(c.family)});
        ASSERT_TRUE(match.waitForFinished(30000));
        // The format prints the bare path without a newline, so the output can be compared as it
        // is. The child reads the faces from their files, hence the full path can be checked here.
        EXPECT_EQ(QString::fromUtf8(match.readAllStandardOutput()), QDir(fonts).filePath(QString::fromUtf16(c.face)))
            << c.family;
    }
}

// Registering again, as every start does, neither rewrites the children's
// configuration nor makes fontconfig list a face of the folder twice (the
// faces the font database loaded from their files count as registered).
TEST(OfficeFonts, RegisteringAgainLeavesTheConfigurationAndEveryFaceOnce)
{
    const QString fonts = Printing::bundledFontsDir(QCoreApplication::applicationDirPath());
    if (fonts.isEmpty() || !QFile::exists(QDir(fonts).filePath(u"FandolFang-Regular.otf"_s)))
        GTEST_SKIP() << "the Fandol typefaces were not built in";
    QTemporaryDir config;
    ScopedEnv keep("FONTCONFIG_FILE", qEnvironmentVariable("FONTCONFIG_FILE"));
    QString error;
    ASSERT_TRUE(OfficeFonts::registerFonts(fonts, config.path(), &error)) << error.toStdString();
    const QString childConfig = qEnvironmentVariable("FONTCONFIG_FILE");
    const QFileInfo first(childConfig);
    ASSERT_TRUE(first.isFile());
    const QDateTime written = first.lastModified();
    const quint64 inode = inodeOf(childConfig);
    // Lets the clock move on, so that a rewrite would show in the modification time.
    QThread::msleep(20);
    ASSERT_TRUE(OfficeFonts::registerFonts(fonts, config.path(), &error)) << error.toStdString();
    // QFileInfo caches what it has read, so a new object is needed to see the present state.
    const QFileInfo second(childConfig);
    EXPECT_EQ(inodeOf(childConfig), inode);
    EXPECT_EQ(second.lastModified(), written);

    QMap<QString, int> listed;
    // Both sets go into one count: a file listed once by the system set and once by the
    // application set gives 2 and fails below.
    for (const FcSetName set : {FcSetSystem, FcSetApplication}) {
        const FcFontSet *faces = FcConfigGetFonts(nullptr, set);
        for (int i = 0; faces && i < faces->nfont; ++i) {
            FcChar8 *file = nullptr;
            if (FcPatternGetString(faces->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
                ++listed[QFile::decodeName(reinterpret_cast<const char *>(file))];
        }
    }
    const QDir dir(fonts);
    // A file missing from the map counts as 0, so this catches a face that was not registered as
    // well as a doubled one.
    for (const QString &name : dir.entryList({u"*.otf"_s}, QDir::Files))
        EXPECT_EQ(listed.value(dir.absoluteFilePath(name)), 1) << name.toStdString();

    // A configuration that differs (another fonts folder's) is written anew.
    QFile stale(childConfig);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stale.write("<fontconfig/>\n");
    stale.close();
    ASSERT_TRUE(OfficeFonts::registerFonts(fonts, config.path(), &error)) << error.toStdString();
    QFile rewritten(childConfig);
    ASSERT_TRUE(rewritten.open(QIODevice::ReadOnly));
    // The stale text names no folder, so finding the fonts folder in the file proves that it was
    // written again.
    EXPECT_TRUE(rewritten.readAll().contains(QFile::encodeName(dir.absolutePath()))) << childConfig.toStdString();
}

// A second start of the command-line tool leaves the configuration it wrote
// for its children as it is.
TEST(OfficeFonts, ASecondStartLeavesTheChildrensConfigurationUntouched)
{
    const QString cli = QStringLiteral(QINDRAL_BIN_DIR "/qindral-cli");
    if (Printing::bundledFontsDir(QStringLiteral(QINDRAL_BIN_DIR)).isEmpty())
        GTEST_SKIP() << "the Fandol typefaces were not built in";
    QTemporaryDir cache;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no inherited configuration and an empty cache folder, whatever is found there
    // afterwards comes from these two runs.
    env.remove(u"FONTCONFIG_FILE"_s);
    env.insert(u"XDG_CACHE_HOME"_s, cache.path());
    const auto start = [&] {
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(cli, {u"--help"_s});
        EXPECT_TRUE(run.waitForFinished(60000));
    };
    start();
    const QStringList configs =
        QDir(cache.path() + u"/qindral/fontconfig"_s).entryList({u"fonts-*.conf"_s}, QDir::Files);
    // Must stop the test when it fails, because first() below needs an entry.
    ASSERT_EQ(configs.size(), 1);
    const QString file = cache.path() + u"/qindral/fontconfig/"_s + configs.first();
    const QFileInfo first(file);
    const QDateTime written = first.lastModified();
    const quint64 inode = inodeOf(file);
    QThread::msleep(20);
    start();
    const QFileInfo second(file);
    EXPECT_EQ(inodeOf(file), inode);
    EXPECT_EQ(second.lastModified(), written);
}

} // namespace
