#pragma once

#include "printing/pagemodel.h"

#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QRawFont>
#include <QString>
#include <QStringList>

// The typefaces that draw a style font on a QPainter (screen, printer,
// pictures), in the one fallback order of fontCandidates() that the PDF
// writer follows too: every character is drawn by the first typeface that
// has it, in every output.
namespace Printing {

class RawFaceChain
{
public:
    // The typefaces of `family` (bold if asked) at an em of `pixels` report units.
    RawFaceChain(const QString &family, bool bold, double pixels);

    struct Glyph
    {
        int face = -1; // index into the chain; -1: no typeface has the character
        quint32 index = 0;
        double advance = 0; // report units
    };
    Glyph find(char32_t c);

    bool isEmpty() const { return m_faces.isEmpty(); }
    const QRawFont &face(int i) const { return m_faces[i].raw; }
    // Bold asked of a typeface without a bold face: its outlines are thickened.
    bool syntheticBold(int i) const { return m_faces[i].syntheticBold; }
    // Of the first typeface, report units (0.12 em without any).
    double descent() const;
    double pixels() const { return m_pixels; }

private:
    bool loadNext();

    struct Face
    {
        QRawFont raw;
        bool syntheticBold = false;
    };
    QList<Face> m_faces;
    double m_pixels = 16;
    bool m_bold = false;
    QStringList m_families; // not loaded yet
    QStringList m_identities;
    QHash<char32_t, Glyph> m_glyphs;
};

// Bold asked of a face without a bold face: the stroke of GlyphFit::boldStroke()
// around the glyph (outline in em, y downwards from its origin) condensed by
// scale, to be filled (non-zero winding) over the glyph itself; in report
// units for an em of `em`, from the origin. Made here, the same in every
// output, rather than stroked by each renderer in its own way.
QPainterPath syntheticBoldOutline(const QPainterPath &glyph, double scale, double em);

// Whether an installed family has a bold face (else bold is thickened).
bool hasBoldFace(const QString &family);

// The chain of a font spec at its size, kept for the run (chosen again when
// fonts were loaded since).
RawFaceChain &rawFaceChain(const FontSpec &spec);

// A character that no typeface of its font has, and where it stands.
struct UnprintableChar
{
    char32_t c = 0;
    int page = 0;  // 1-based
    int line = 0;  // body line on the page, 1-based; 0: in a text box
    QString place; // the text box's text when line is 0
};

// Every such character of the pages, in page order (each character once per
// place).
QList<UnprintableChar> unprintableCharacters(const PageModel &model);
// The message that names them for the user; empty when there are none.
QString unprintableMessage(const QList<UnprintableChar> &chars);

} // namespace Printing
