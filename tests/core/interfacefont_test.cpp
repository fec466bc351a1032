#include "core/ui/interfacefont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The faces that draw the Chinese characters of a text set in a font.
QStringList facesDrawing(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun &run : layout.glyphRuns())
        if (run.rawFont().supportsCharacter(text.at(0)))
            faces.append(run.rawFont().familyName().toLower()); // substitutes are named in lower case
    return faces;
}

TEST(InterfaceFont, ChoosesThePlainChineseFacesAfterOrInPlaceOfTheDesktopFace)
{
    const QHash<QString, FaceKind> installed{
        {u"DejaVu Sans"_s, FaceKind::NoChinese},        {u"AR PL UKai CN"_s, FaceKind::PoorChinese},
        {u"AR PL UMing CN"_s, FaceKind::GoodChinese},   {u"WenQuanYi Zen Hei"_s, FaceKind::GoodChinese},
        {u"Noto Sans CJK SC"_s, FaceKind::GoodChinese}, {u"Sarasa UI SC"_s, FaceKind::GoodChinese}};
    auto only = [&](const QStringList &names) {
        return [&installed, names](const QString &f) {
            return names.contains(f) ? installed.value(f, FaceKind::NoChinese) : FaceKind::NoChinese;
        };
    };
    const QStringList all = installed.keys();
    struct Case
    {
        QStringList desktop;
        QStringList installed;
        QStringList expected;
    };
    const QList<Case> cases{
        // A Latin desktop face keeps the Latin text; Chinese follows in the preferred order.
        {{u"DejaVu Sans"_s},
         all,
         {u"DejaVu Sans"_s, u"Noto Sans CJK SC"_s, u"WenQuanYi Zen Hei"_s, u"AR PL UMing CN"_s}},
        {{u"DejaVu Sans"_s},
         {u"DejaVu Sans"_s, u"AR PL UKai CN"_s, u"AR PL UMing CN"_s},
         {u"DejaVu Sans"_s, u"AR PL UMing CN"_s}},
        // A good Chinese face the desktop sets stays first, whether the program knows it or not.
        {{u"Sarasa UI SC"_s},
         all,
         {u"Sarasa UI SC"_s, u"Noto Sans CJK SC"_s, u"WenQuanYi Zen Hei"_s, u"AR PL UMing CN"_s}},
        {{u"WenQuanYi Zen Hei"_s}, all, {u"WenQuanYi Zen Hei"_s, u"Noto Sans CJK SC"_s, u"AR PL UMing CN"_s}},
        // A brush or bitmap face of the desktop gives way to the plain ones.
        {{u"AR PL UKai CN"_s},
         all,
         {u"Noto Sans CJK SC"_s, u"WenQuanYi Zen Hei"_s, u"AR PL UMing CN"_s, u"AR PL UKai CN"_s}},
        // Without any Chinese face there is nothing to add.
        {{u"DejaVu Sans"_s}, {u"DejaVu Sans"_s, u"AR PL UKai CN"_s}, {u"DejaVu Sans"_s}},
        {{}, all, {u"Noto Sans CJK SC"_s, u"WenQuanYi Zen Hei"_s, u"AR PL UMing CN"_s}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(interfaceFamilies(c.desktop, only(c.installed)), c.expected)
            << c.desktop.join(u',').toStdString() << " with " << c.installed.join(u',').toStdString();
}

// The windows' Chinese is drawn in a plain scalable face at the sizes of
// 100 % and 200 % scaling, also by a font that names only the desktop face
// or a Western caption face;
// the font database alone would take a brush face with bitmap strikes.
TEST(InterfaceFont, WindowsDrawChineseInAPlainScalableFace)
{
    const QStringList desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont).families();
    const QStringList fallbacks = interfaceChineseFallbacks(desktop, installedFaceKind);
    if (fallbacks.isEmpty() && installedFaceKind(desktop.value(0)) != FaceKind::GoodChinese)
        GTEST_SKIP() << "no plain Chinese face is installed";
    const QString good =
        installedFaceKind(desktop.value(0)) == FaceKind::GoodChinese ? desktop.first() : fallbacks.first();
    for (const int pixels : {12, 24}) {
        QFont application = QApplication::font();
        application.setPixelSize(pixels);
        QFont desktopOnly(desktop.value(0));
        desktopOnly.setPixelSize(pixels);
        desktopOnly.setBold(true);
        // A tab bar's own Western face, as Windows programs name it.
        QFont western(u"Verdana"_s);
        western.setPixelSize(pixels);
        western.setBold(true);
        for (const QFont &font : {application, desktopOnly, western}) {
            const QStringList faces = facesDrawing(u"笔录管理"_s, font);
            EXPECT_EQ(faces, QStringList{good.toLower()}) << pixels << "px in " << font.family().toStdString();
            for (const QString &face : faces)
                EXPECT_EQ(installedFaceKind(face), FaceKind::GoodChinese) << face.toStdString();
        }
    }
}

} // namespace
