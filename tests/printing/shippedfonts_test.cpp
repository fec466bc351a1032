#include "printing/bundledfonts.h"
#include "printing/fonttables.h"
#include "printing/pagepainter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace Printing;

namespace {

// The Fandol faces loaded from the fonts folder; skips the test when the
// build could not fetch them.
#define REQUIRE_FANDOL()                                                                                               \
    if (!loadBundledFonts(QApplication::applicationDirPath()).contains(u"FandolFang"_s))                               \
    GTEST_SKIP() << "the Fandol typefaces are not in the fonts folder (scripts/fetch-fonts.sh could not fetch them); " \
                    "the system's fonts stand in"

QString runTool(const QString &name, const QStringList &args)
{
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty())
        return {};
    QProcess proc;
    proc.start(program, args);
    proc.waitForFinished(60000);
    return QString::fromUtf8(proc.readAllStandardOutput());
}

} // namespace

TEST(ShippedFontsTest, ChineseFaceNamesPrintAndShowInTheFandolFaces)
{
    REQUIRE_FANDOL();
    const QList<QPair<QStringList, QString>> cases = {
        {{u"仿宋"_s, u"仿宋_GB2312"_s, u"FangSong"_s, u"fangsong_gb2312"_s, u"华文仿宋"_s}, u"FandolFang"_s},
        {{u"宋体"_s, u"新宋体"_s, u"SimSun"_s, u"NSimSun"_s, u""_s, u"某某不存在的字体"_s}, u"FandolSong"_s},
        {{u"黑体"_s, u"SimHei"_s, u"方正黑体_GBK"_s}, u"FandolHei"_s},
        {{u"楷体"_s, u"楷体_GB2312"_s, u"KaiTi"_s, u"KaiTi_GB2312"_s}, u"FandolKai"_s},
    };
    for (const auto &[names, face] : cases) {
        for (const QString &name : names) {
            EXPECT_EQ(resolveFontFamily(name), face) << name.toStdString();
            // On screen too, where no font of that name is installed.
            if (chineseFaceNames().contains(name) && !QFontDatabase::families().contains(name)) {
                EXPECT_EQ(QFontInfo(QFont(name)).family(), face) << name.toStdString();
            }
        }
    }
    // Characters Fandol 仿宋 lacks come from a Song or Ming face of its weight,
    // then from Noto Serif CJK.
    const QStringList fang = fontCandidates(u"仿宋"_s);
    EXPECT_EQ(fang.first(), u"FandolFang"_s);
    EXPECT_EQ(fang.value(1), u"FandolSong"_s);
    const qsizetype ming = fang.indexOf(u"AR PL UMing CN"_s), serif = fang.indexOf(u"Noto Serif CJK SC"_s);
    if (ming >= 0 && serif >= 0) {
        EXPECT_LT(ming, serif);
    }
    EXPECT_FALSE(fang.contains(u"AR PL UKai CN"_s));
    EXPECT_FALSE(bundledFontFiles(u"fandolfang"_s).isEmpty());
    for (const QString &file : bundledFontFiles(u"FandolSong"_s))
        EXPECT_TRUE(QFileInfo(QFileInfo(file).dir(), u"FANDOL-COPYING"_s).exists()) << file.toStdString();
}

// The bold Song and Hei faces declare a regular weight: bold text must still
// get the bold face, regular text the regular one, and the bold face is not
// made bolder still.
TEST(ShippedFontsTest, BoldTextTakesTheBoldFaceAndRegularTextTheRegularOne)
{
    REQUIRE_FANDOL();
    for (const QString &family : {u"FandolSong"_s, u"FandolHei"_s}) {
        QFont regular(family);
        QFont bold(family);
        bold.setBold(true);
        const QRawFont r = QRawFont::fromFont(regular), b = QRawFont::fromFont(bold);
        EXPECT_EQ(r.styleName(), u"Regular"_s) << family.toStdString();
        EXPECT_EQ(b.styleName(), u"Bold"_s) << family.toStdString();
        EXPECT_LT(FontTables::weightClass(r), 600);
        EXPECT_GE(FontTables::weightClass(b), 600);
    }
    // 仿宋 and 楷体 have no bold face: their bold is drawn.
    QFont fang(u"FandolFang"_s);
    fang.setBold(true);
    EXPECT_EQ(QRawFont::fromFont(fang).styleName(), u"Regular"_s);
}

// The exported PDF embeds subsets of the Fandol files (read from the fonts
// folder, which fontconfig does not know), one per face, and stays
// searchable.
TEST(ShippedFontsTest, PdfEmbedsTheFandolFacesAsSearchableSubsets)
{
    REQUIRE_FANDOL();
    if (QStandardPaths::findExecutable(u"pdffonts"_s).isEmpty() ||
        QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    PageModel model;
    Page page;
    page.texts
        << TextItem{u"dwmc"_s, QRectF(0, 0, 604, 40), u"某某市纪律检查委员会"_s, {u"宋体"_s, 22, true}, Align::Center}
        << TextItem{u"blmc"_s, QRectF(0, 45, 604, 40), u"谈话笔录"_s, {u"黑体"_s, 22, false}, Align::Center}
        << TextItem{u"time"_s, QRectF(0, 90, 604, 30), u"时间：2026年12月14日"_s, {u"楷体"_s, 16, false}, Align::Left};
    BodyLine line;
    line.row = QRectF(0, 200, 604, 39);
    line.text = u"问：请你谈一下你的个人基本情况。"_s;
    line.font = {u"仿宋_GB2312"_s, 16, false};
    page.body << line;
    model.pages << page;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"fandol.pdf"_s);
    QString error;
    ASSERT_TRUE(writePdf(model, pdf, &error)) << error.toStdString();

    const QString fonts = runTool(u"pdffonts"_s, {pdf});
    for (const char *face : {"FandolSong-Bold", "FandolHei-Regular", "FandolKai-Regular", "FandolFang-Regular"}) {
        const QRegularExpression row(u"\\+"_s + QString::fromLatin1(face) +
                                     u"\\s+CID Type 0C\\s+Identity-H\\s+yes\\s+yes\\s+yes"_s);
        EXPECT_TRUE(fonts.contains(row)) << face << "\n" << fonts.toStdString();
    }
    const QString text = runTool(u"pdftotext"_s, {pdf, u"-"_s}).remove(u' ');
    for (const QString &s :
         {u"某某市纪律检查委员会"_s, u"谈话笔录"_s, u"时间：2026年12月14日"_s, u"问：请你谈一下你的个人基本情况。"_s})
        EXPECT_TRUE(text.contains(s)) << s.toStdString();
}
