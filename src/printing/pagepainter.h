#pragma once

#include "printing/facechain.h"
#include "printing/pagemodel.h"

#include <QFont>
#include <QString>
#include <QStringList>

class QPainter;
class QPaintDevice;

// Renders pages of the page model onto any QPainter (PDF, printer, image,
// preview). The painter's coordinates must be report units (1/96 inch) with
// the origin at the paper's top-left corner; scaleFor() gives the factor.
namespace Printing {

// The installed typeface used for a style's font name: a font of that name
// when one is installed, else for 宋体, 仿宋, 黑体, 楷体 (and their _GB2312 and
// Windows names) the shipped Fandol face, else the system's CJK fonts; other
// names not installed get the 宋体 stand-in.
QString resolveFontFamily(const QString &styleName);
// The installed typefaces that may draw a style's font, best first (the first
// is resolveFontFamily()); later ones stand in for characters it lacks.
QStringList fontCandidates(const QString &styleName);
// The names of Chinese faces that resolveFontFamily() maps (宋体, SimSun ...).
QStringList chineseFaceNames();
// "仿宋=FandolFang; ..." for every font the model uses.
QString fontMappingNote(const PageModel &model);

// The font a FontSpec names, for drawing on device under a world transform of scale().
QFont deviceFont(const FontSpec &spec, const QPaintDevice *device);

// Device pixels per report unit.
double scaleFor(const QPaintDevice *device);

void paintPage(QPainter &painter, const PageModel &model, int pageIndex);

struct PdfWriteOptions
{
    // The ruled lines as one form object that every page shows; false draws
    // them into each page's content (the same picture, a larger file).
    bool shareRuledLines = true;
    // Given: receives the characters that no typeface has, drawn as frames.
    QList<UnprintableChar> *unprintable = nullptr;
};

// Writes all pages to a PDF (A4, fonts embedded). Answers false with the reason.
bool writePdf(const PageModel &model, const QString &fileName, QString *error = nullptr,
              const PdfWriteOptions &options = {});

} // namespace Printing
