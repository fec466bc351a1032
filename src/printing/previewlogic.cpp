#include "printing/previewlogic.h"

#include "printing/printstyle.h"

#include <QFileInfo>

#include <cmath>

namespace Preview {

std::optional<int> clampTypedPage(const QString &typed, int pageCount)
{
    bool ok = false;
    const qlonglong n = typed.trimmed().toLongLong(&ok);
    if (!ok || pageCount < 1)
        return std::nullopt;
    return static_cast<int>(std::clamp<qlonglong>(n, 1, pageCount));
}

std::optional<double> parseZoom(const QString &text)
{
    QString t = text;
    t.remove(u'%');
    t.remove(u' ');
    bool ok = false;
    const double percent = t.toDouble(&ok);
    if (!ok || percent <= 0 || !std::isfinite(percent))
        return std::nullopt;
    return clampZoom(percent / 100.0);
}

QString zoomText(double zoom)
{
    return QString::number(std::lround(zoom * 100)) + u'%';
}

double clampZoom(double zoom)
{
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

QSizeF paperUnits(const QSizeF &paperMm)
{
    return paperMm * (96.0 / 25.4);
}

double fitWidthZoom(double viewportWidth, const QSizeF &paper)
{
    if (paper.width() <= 0)
        return 1.0;
    return clampZoom(viewportWidth / paper.width());
}

double fitPageZoom(const QSizeF &viewport, const QSizeF &paper)
{
    if (paper.width() <= 0 || paper.height() <= 0)
        return 1.0;
    return clampZoom(std::min(viewport.width() / paper.width(), viewport.height() / paper.height()));
}

QString exportBaseName(const QString &title, const QString &subjectName, const QString &talkCount, const QDateTime &now)
{
    return title.trimmed() + u'-' + subjectName + QStringLiteral("第") + talkCount + QStringLiteral("次") +
           now.toString(QStringLiteral("yyyyMMddHHmm"));
}

QString jpgPageFileName(const QString &chosen, int page)
{
    if (page <= 1)
        return chosen;
    const QFileInfo info(chosen);
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? chosen : chosen.left(chosen.size() - suffix.size() - 1);
    return stem + u'_' + QString::number(page) + (suffix.isEmpty() ? QString() : u'.' + suffix);
}

QString confirmationSentence(const QString &styleSentence)
{
    return styleSentence.trimmed().isEmpty() ? defaultConfirmationSentence() : styleSentence;
}

QString signatureDateLine(const QDate &endDate, const QDate &today)
{
    const QDate d = endDate.isValid() ? endDate : today;
    return d.toString(QStringLiteral("yyyy年M月d日")) + QStringLiteral("  ");
}

} // namespace Preview
