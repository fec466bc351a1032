#include "printing/printstylesave.h"

#include "core/gbkcodec.h"
#include "core/inifile.h"
#include "core/utilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

int roundAway(double v)
{
    return int(std::lround(v));
}

} // namespace

int pageWidthForMargins(double leftCm, double rightCm)
{
    return roundAway(793.7013) - roundAway(leftCm * 37.7953) - roundAway(rightCm * 37.7953);
}

int marginFault(const QString &left, const QString &right, const QString &top, const QString &bottom, QString *message)
{
    const QString values[] = {left, right, top, bottom};
    const char16_t *names[] = {u"左", u"右", u"上", u"下"};
    for (int i = 0; i < 4; ++i) {
        const QString t = values[i].trimmed();
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (t.isEmpty() || t == u"0" || !ok || v == 0) {
            if (message)
                *message = QStringLiteral("页边距'") + QString::fromUtf16(names[i]) +
                           QStringLiteral("'不能为空，不能为0，请确认！");
            return i;
        }
    }
    return -1;
}

bool isPositionKey(const PrintStyleKey &key)
{
    const QString k = QString::fromUtf16(key.key);
    return key.type == StyleValueType::Integer && (k.endsWith(u"_left") || k.endsWith(u"_top") || k.endsWith(u"_jj"));
}

bool savePrintStyle(const QString &programFolder, PrintStyle &style, bool perKind, const QList<ParticularsItem> &items,
                    const QList<bool> &shown, QString *error)
{
    const QString unitFile = QDir(programFolder).filePath(QStringLiteral("sys/dwsz.ini"));
    IniDocument unit = IniDocument::load(unitFile);
    unit.setValue(QStringLiteral("UnitInfo"), QStringLiteral("print_ys"),
                  perKind ? QStringLiteral("1") : QStringLiteral("0"));
    if (!unit.save(unitFile, error))
        return false;
    style.print_ys = perKind ? QStringLiteral("1") : QStringLiteral("0");
    const QString suffix = perKind && isPlainFileName(style.kind.trimmed()) ? u'_' + style.kind.trimmed() : QString();

    for (const auto &k : printStyleKeys()) {
        QString &v = style.*k.field;
        v = v.trimmed();
        if (isPositionKey(k) && v.isEmpty())
            v = QStringLiteral("0");
    }
    style.leftMarginCm = styleNumber(style.leftmargin, 0);
    style.rightMarginCm = styleNumber(style.rightmargin, 0);
    style.topMarginCm = styleNumber(style.topmargin, 0);
    style.bottomMarginCm = styleNumber(style.bottommargin, 0);
    style.pagewidth = QString::number(pageWidthForMargins(style.leftMarginCm, style.rightMarginCm));
    style.pageheight = QStringLiteral("854");

    const QString mainFile = styleFilePath(programFolder, suffix);
    IniDocument doc = IniDocument::load(mainFile);
    for (const auto &k : printStyleKeys()) {
        const QString section =
            k.field == &PrintStyle::thnr_hs ? QString::fromUtf16(StyleSection::Other) : QString::fromUtf16(k.section);
        doc.setValue(section, QString::fromUtf16(k.key), style.*k.field);
    }
    if (!doc.save(mainFile, error))
        return false;

    const QString listFile = styleFilePath(programFolder, suffix, QStringLiteral("_gdnr"));
    IniDocument list = IniDocument::load(listFile);
    const QString listSection = QString::fromUtf16(StyleSection::ParticularsList);
    list.removeSection(listSection);
    for (int i = 0; i < items.size(); ++i)
        list.setValue(listSection, QString::number(i), rebuildParticularsItem(items[i], i < shown.size() && shown[i]));
    if (!list.save(listFile, error))
        return false;

    // A kind's signature lines start as those of the common style: without the
    // file the kind would print no signature lines at all.
    const QString signatureFile = styleFilePath(programFolder, suffix, QStringLiteral("_thnrqm"));
    const QString commonSignatureFile = styleFilePath(programFolder, {}, QStringLiteral("_thnrqm"));
    if (!suffix.isEmpty() && !QFileInfo::exists(signatureFile) && QFileInfo::exists(commonSignatureFile)) {
        QFile common(commonSignatureFile);
        if (!common.open(QIODevice::ReadOnly)) {
            if (error)
                *error = common.errorString();
            return false;
        }
        if (!gbk::writeFileAtomically(signatureFile, common.readAll(), error))
            return false;
    }

    style.suffix = suffix;
    if (style.gdnr_align == u"自动编排")
        style.gdnr_top = QStringLiteral("85");
    return true;
}

bool restoreFactoryStyle(const QString &programFolder, PrintStyle &style, QStringList *particulars)
{
    const QString factory = QDir(programFolder).filePath(QStringLiteral("sys/dysz_mr.ini"));
    if (!QFileInfo::exists(factory))
        return false;
    readPrintStyleFile(factory, style, true);
    if (particulars) {
        particulars->clear();
        const IniDocument list =
            IniDocument::load(QDir(programFolder).filePath(QStringLiteral("sys/dysz_gdnr_mr.ini")));
        for (const auto &e : list.entries(QString::fromUtf16(StyleSection::ParticularsList)))
            *particulars << e.second;
    }
    return true;
}
