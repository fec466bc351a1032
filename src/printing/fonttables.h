#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QRawFont>
#include <QString>

#include <optional>

// Reading and assembling the tables of TrueType/OpenType fonts, as far as
// embedding a font in a PDF needs.
namespace printing::fonttables {

// An OpenType file made of the given tables (four-letter tag, data).
QByteArray assembleSfnt(const QList<QPair<QByteArray, QByteArray>> &tables, bool cff);

// The CID of every glyph of a CID-keyed CFF table, by glyph index. Empty when
// the font is not CID-keyed (its glyphs are then addressed by index) or the
// table cannot be read.
QList<quint16> cffGlyphCids(QByteArrayView cff);

struct Head
{
    int unitsPerEm = 1000;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
std::optional<Head> readHead(QByteArrayView head);

// The weight class the face itself declares (400 regular, 700 bold), whatever
// weight it was asked for; 400 when it declares none.
int weightClass(const QRawFont &raw);

// The PostScript name (name id 6) of a 'name' table; empty when there is none.
QString postScriptName(QByteArrayView name);

} // namespace printing::fonttables
