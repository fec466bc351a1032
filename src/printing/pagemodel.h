#pragma once

#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// The printed pages of the program: positioned text boxes, lines, body lines and
// the ruled background of every page. Every printed page (transcript, blank
// form, exports) is built as this model and rendered by one painting routine
// (pagepainter.h). Positions are report units (pixels at 96 dpi) from the
// top-left corner of the printable area; the paper and margins are millimetres.
namespace Printing {

// A font as the style names it ("仿宋", size in points); the painter maps the
// name to an installed typeface.
struct FontSpec
{
    QString family;
    double points = 12;
    bool bold = false;

    bool operator==(const FontSpec &) const = default;
};

enum class Align { Left, Center, Right, Justify };

struct TextItem
{
    QString name;
    QRectF rect;
    QString text;
    FontSpec font;
    Align align = Align::Left;
    bool whiteBack = true; // the box hides the ruled lines behind it
};

struct LineItem
{
    QString name;
    QPointF from;
    QPointF to;
    double width = 1;
    bool dashed = false;
};

// One printed line of the body in its ruled row. weights[i] is the share of the
// spare width that goes after character i when the line is justified.
struct BodyLine
{
    QRectF row;
    QString text;
    QList<quint16> weights;
    bool justify = false;
    FontSpec font;
};

struct Page
{
    int number = 1;
    int ruledFrom = 1; // index of the first ruled line drawn (the title block has none)
    QList<TextItem> texts;
    QList<LineItem> lines;
    QList<BodyLine> body;

    const TextItem *text(const QString &name) const
    {
        for (const auto &t : texts)
            if (t.name == name)
                return &t;
        return nullptr;
    }
    const LineItem *line(const QString &name) const
    {
        for (const auto &l : lines)
            if (l.name == name)
                return &l;
        return nullptr;
    }
};

enum class Ruling { None, Solid, Dashed };

struct PageModel
{
    QSizeF paperMm{210, 297};
    QMarginsF marginsMm;
    double pageWidth = 604; // printable width, units
    Ruling ruling = Ruling::Solid;
    QString backgroundImage; // picture of the ruled lines; empty: drawn as lines
    QImage background;       // that picture, read once (drawn one pixel a unit); null: unreadable
    QList<int> ruledPositions;
    QString title;  // document title (PDF metadata)
    QString author; // the recorder (PDF metadata)
    QList<Page> pages;
};

} // namespace Printing
