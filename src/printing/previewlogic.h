#pragma once

#include <QDate>
#include <QDateTime>
#include <QSizeF>
#include <QString>

#include <optional>

// The rules of the print preview that need no window: page field, zoom box,
// proposed export names and the signature panel's texts.
namespace Preview {

// The page a typed page number goes to: below 1 the first, beyond the count the
// last. Nothing for text that is not a number.
std::optional<int> clampTypedPage(const QString &typed, int pageCount);

// A zoom box text ("150%", " 75 % ") as a factor; nothing when it is not a number
// above zero.
std::optional<double> parseZoom(const QString &text);
// "100%": the factor as the rounded percentage.
QString zoomText(double zoom);
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8.0;
constexpr double kZoomStep = 0.25;
double clampZoom(double zoom);

// The paper size in report units (1/96 inch) of a size in millimetres.
QSizeF paperUnits(const QSizeF &paperMm);
// Zoom that fits the paper's width (页宽) or the whole page (整页) into the viewport.
double fitWidthZoom(double viewportWidth, const QSizeF &paperUnits);
double fitPageZoom(const QSizeF &viewport, const QSizeF &paperUnits);

// "title-name第2次202612141030" (title trimmed); the caller adds the extension.
QString exportBaseName(const QString &title, const QString &subjectName, const QString &talkCount,
                       const QDateTime &now);
// The file of a page of a JPG export: the chosen name for page 1, the page
// number added before the extension from page 2 on ("a.jpg", "a_2.jpg").
QString jpgPageFileName(const QString &chosen, int page);

// The signature panel: the confirmation sentence (the default one when the
// style has none) and the date line (the end date, or today, + two blanks).
QString confirmationSentence(const QString &styleSentence);
QString signatureDateLine(const QDate &endDate, const QDate &today);

} // namespace Preview
