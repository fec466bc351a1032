#pragma once

#include "printing/pagemodel.h"

#include <QFont>
#include <QString>
#include <QStringList>

class QPainter;
class QPaintDevice;

// Renders pages of the page model onto any QPainter (PDF, printer, image,
// preview). The painter's coordinates must be report units (1/96 inch) with
// the origin at the paper's top-left corner; scaleFor() gives the factor.
namespace printing {

// The installed typeface used for a style's font name (宋体, 仿宋, 黑体, 楷体
// map to the CJK fonts of the system; other names are used as they are when
// installed, else the 宋体 stand-in).
QString resolveFontFamily(const QString &styleName);
// The installed typefaces that may draw a style's font, best first (the first
// is resolveFontFamily()); later ones stand in for characters it lacks.
QStringList fontCandidates(const QString &styleName);
// "仿宋=AR PL UMing CN; ..." for every font the model uses.
QString fontMappingNote(const PageModel &model);

// The font a FontSpec names, for drawing on device under a world transform of scale().
QFont deviceFont(const FontSpec &spec, const QPaintDevice *device);

// Device pixels per report unit.
double scaleFor(const QPaintDevice *device);

void paintPage(QPainter &painter, const PageModel &model, int pageIndex);

// Writes all pages to a PDF (A4, fonts embedded). Answers false with the reason.
bool writePdf(const PageModel &model, const QString &fileName, QString *error = nullptr);

} // namespace printing
