#include "core/ui/interfacefont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

using namespace Qt::StringLiterals;

namespace {

// Plain (Hei/Ming) faces with outlines at every size, most readable first.
const QStringList &preferredChineseFaces()
{
    static const QStringList faces{u"Noto Sans CJK SC"_s,    u"Source Han Sans SC"_s, u"Source Han Sans CN"_s,
                                   u"WenQuanYi Micro Hei"_s, u"WenQuanYi Zen Hei"_s,  u"Droid Sans Fallback"_s,
                                   u"AR PL UMing CN"_s};
    return faces;
}

// Western faces named for captions and tabs, installed or not (fontconfig
// then draws their Latin letters in a look-alike).
const QStringList &westernInterfaceFaces()
{
    static const QStringList faces{
        u"Sans Serif"_s, u"sans-serif"_s, u"DejaVu Sans"_s, u"Verdana"_s,        u"Tahoma"_s,
        u"Arial"_s,      u"Helvetica"_s,  u"Segoe UI"_s,    u"MS Shell Dlg 2"_s, u"Microsoft Sans Serif"_s};
    return faces;
}

bool containsFamily(const QStringList &list, const QString &family)
{
    return list.contains(family, Qt::CaseInsensitive);
}

void appendMissing(QStringList &to, const QStringList &from)
{
    for (const QString &f : from)
        if (!containsFamily(to, f))
            to.append(f);
}

} // namespace

QStringList interfaceChineseFallbacks(const QStringList &desktop,
                                      const std::function<FaceKind(const QString &)> &kindOf)
{
    QStringList faces;
    for (const QString &f : preferredChineseFaces())
        if (!containsFamily(desktop, f) && kindOf(f) == FaceKind::GoodChinese)
            faces.append(f);
    return faces;
}

QStringList interfaceFamilies(const QStringList &desktop, const std::function<FaceKind(const QString &)> &kindOf)
{
    const QStringList chinese = interfaceChineseFallbacks(desktop, kindOf);
    if (desktop.isEmpty())
        return chinese;
    QStringList families;
    switch (kindOf(desktop.first())) {
    case FaceKind::GoodChinese:
    case FaceKind::NoChinese:
        families = desktop;
        appendMissing(families, chinese);
        break;
    case FaceKind::PoorChinese:
        families = chinese;
        appendMissing(families, desktop);
        break;
    }
    return families;
}

FaceKind installedFaceKind(const QString &family)
{
    if (!QFontDatabase::families().contains(family, Qt::CaseInsensitive) ||
        !QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese))
        return FaceKind::NoChinese;
    // Kai faces are a brush hand, and draw their small sizes from bitmap strikes.
    if (!QFontDatabase::isSmoothlyScalable(family) || family.contains(u"Kai"_s, Qt::CaseInsensitive) ||
        family.contains(u"楷"_s))
        return FaceKind::PoorChinese;
    return FaceKind::GoodChinese;
}

void installInterfaceFont()
{
    QFont font = QApplication::font();
    QStringList desktop = font.families();
    if (desktop.isEmpty())
        desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont).families();
    const QStringList fallbacks = interfaceChineseFallbacks(desktop, installedFaceKind);
    font.setFamilies(interfaceFamilies(desktop, installedFaceKind));
    QApplication::setFont(font);
    // A font made from the desktop's family alone (not from the application
    // font), or from a Western face that windows name for their captions,
    // falls back to the same faces.
    QStringList latin = desktop;
    appendMissing(latin, westernInterfaceFaces());
    for (const QString &family : latin)
        if (installedFaceKind(family) == FaceKind::NoChinese)
            QFont::insertSubstitutions(family, fallbacks);
}
