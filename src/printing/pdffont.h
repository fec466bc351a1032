#pragma once

#include "printing/pdffile.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QPainterPath>
#include <QRawFont>
#include <QString>

#include <memory>

namespace Printing::Pdf {

struct FontSource;

// One typeface embedded in a PDF as a composite font (Identity-H): every
// glyph shown is a two-byte code, the glyphs used are kept in a subset of
// the font program, and a ToUnicode map makes the text searchable.
class PdfFont
{
public:
    struct Glyph
    {
        quint16 code = 0;
        float advance = 0; // in em
    };

    // The typeface Qt draws `family` with (bold if asked); nullptr when its
    // tables cannot be read.
    static std::unique_ptr<PdfFont> load(const QString &family, bool bold);
    ~PdfFont();

    // The glyph for a character; false when the typeface has none.
    bool glyph(char32_t c, Glyph *out);
    // The text map gives each code one character, the first drawn with it;
    // false when code shows c but copies as another.
    bool copiesAs(quint16 code, char32_t c) const
    {
        const auto it = m_used.constFind(code);
        return it == m_used.constEnd() || it->unicode == c;
    }
    double ascent() const;  // em
    double descent() const; // em, positive
    // Bold asked of a typeface that is not bold is drawn thickened.
    bool isBoldFace() const { return m_faceWeight >= 600; }
    // The outline of a glyph given by glyph(), in em with y downwards from
    // the origin on the baseline.
    QPainterPath outline(quint16 code) const;
    // Equal for the same typeface, however it was asked for.
    QString identity() const;
    QString familyName() const { return m_raw.familyName(); }

    int objectNumber = 0;    // of the font dictionary, given by the writer
    QByteArray resourceName; // F1, F2 ...

    // The subset program of the glyphs used, compressed, and the other
    // streams of the font. Touches nothing but this font's own data and its
    // font file (never Qt's font objects), so the subsets of several fonts
    // may be made at once on threads of their own.
    struct Subset
    {
        QByteArray packed; // zlib
        qsizetype programSize = 0;
        bool cidKeyed = false;
        QMap<quint16, quint32> newGlyph; // glyph in the subset, by code
        PdfFile::Packed toUnicode;
        PdfFile::Packed cidToGid; // TrueType only
        QString error;            // why no subset could be made
    };
    Subset makeSubset() const;
    // The font dictionary, its descendant, descriptor, subset program and
    // ToUnicode map. False with the reason when the subset could not be made.
    bool writeObjects(PdfFile &file, const Subset &subset, QString *error) const;

private:
    PdfFont() = default;
    QByteArray subsetTag() const;

    struct Used
    {
        quint32 glyphIndex = 0;
        char32_t unicode = 0;
        float advance = 0;
    };
    QRawFont m_raw;
    int m_faceWeight = 400; // of the face itself, not as asked
    QString m_familyName;
    std::shared_ptr<const FontSource> m_source;
    QHash<char32_t, Glyph> m_glyphs; // code 0: the typeface has no glyph
    QMap<quint16, Used> m_used;      // by code
};

} // namespace Printing::Pdf
