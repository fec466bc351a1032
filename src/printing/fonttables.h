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
namespace Printing::FontTables {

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

// Where a table lies in a font file, from the file's first bytes (its table
// directory): offset and length; nullopt when the directory does not list it
// or is cut.
std::optional<QPair<quint32, quint32>> tableLocation(QByteArrayView fileStart, QByteArrayView tag);

// True for an 'OS/2' table whose style bits say bold while its weight class
// says less than bold.
bool boldWithLighterWeight(QByteArrayView os2);

// Sets the weight class in the 'OS/2' table of a whole font file; false when
// the file has no such table.
bool setWeightClass(QByteArray &file, int weight);

// The PostScript name (name id 6) of a 'name' table; empty when there is none.
QString postScriptName(QByteArrayView name);

} // namespace Printing::FontTables
