#include "qtprinters.h"

#include "office/officefonts.h"
#include "printing/bundledfonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The face fontconfig of this process gives for a family, as "family style"
// (the file may be the copy the font database holds in memory).
QString matchedFace(const char *family)
{
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8 *name = nullptr;
    FcChar8 *style = nullptr;
    QString out;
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
    const QString childConfig = qEnvironmentVariable("FONTCONFIG_FILE");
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
    if (QProcess::execute(u"sh"_s, {u"-c"_s, u"command -v fc-match >/dev/null"_s}) != 0)
        return;
    for (const Case &c : cases) {
        QProcess match;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"FONTCONFIG_FILE"_s, childConfig);
        match.setProcessEnvironment(env);
        match.start(u"fc-match"_s, {u"-f"_s, u"%{file}"_s, QString::fromUtf8(c.family)});
        ASSERT_TRUE(match.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(match.readAllStandardOutput()), QDir(fonts).filePath(QString::fromUtf16(c.face)))
            << c.family;
    }
}

} // namespace
