#pragma once

#include "printing/pagemodel.h"
#include "printing/pdffont.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <future>
#include <memory>
#include <unordered_map>
#include <vector>

// What the pages of a PDF session, each written once: the typefaces and the
// pictures, named in the one resource dictionary of the document.
namespace Printing::Pdf {

class PdfFile;
class TaskPool;

class FontSet;

// The typefaces for a style font, best first: the first readable one is
// loaded at once, the later ones, which stand in for characters it lacks,
// when a character first needs them.
class FontChain
{
public:
    FontChain(FontSet &set, const QStringList &families, bool bold);
    // No typeface of the style font can be read.
    bool isEmpty() const { return m_fonts.isEmpty(); }
    PdfFont *first() const { return m_fonts.first(); }
    // The readable typeface at position i; nullptr past the last.
    PdfFont *at(qsizetype i);

private:
    FontSet &m_set;
    QStringList m_families;
    bool m_bold = false;
    qsizetype m_tried = 0; // families asked for so far
    QList<PdfFont *> m_fonts;
};

// The typefaces of the document, loaded once, numbered when first drawn.
class FontSet
{
public:
    explicit FontSet(PdfFile &file);
    ~FontSet();

    // The typefaces for a style font; empty when none can be read.
    FontChain &chain(const FontSpec &spec);
    // Gives the font its resource name and object number on first use.
    const QByteArray &resource(PdfFont *font);
    // Starts making the subsets of the fonts drawn on the pool's threads,
    // once every page is drawn.
    void startSubsets(TaskPool &pool);
    // The objects of every font drawn, in the order first drawn (the subsets
    // made here when they were not started); false with the reason when one
    // fails.
    bool writeObjects(QString *error);
    // "/F1 12 0 R /F2 ..." for the resource dictionary.
    QByteArray resourceEntries() const;
    // Style fonts for which no installed typeface could be read.
    const QStringList &unreadable() const { return m_unreadable; }

private:
    friend class FontChain;
    PdfFont *typeface(const QString &family, bool bold);

    PdfFile &m_file;
    std::unordered_map<QString, std::unique_ptr<PdfFont>> m_typefaces; // by identity
    QHash<QString, PdfFont *> m_asked;                                 // by family and boldness
    std::unordered_map<QString, std::unique_ptr<FontChain>> m_chains;  // by family and boldness
    QList<PdfFont *> m_drawn;
    std::vector<std::future<PdfFont::Subset>> m_subsets; // by m_drawn
    QStringList m_unreadable;
    int m_named = 0;
};

// Pictures as image objects, each written once and shared by the pages.
class PictureSet
{
public:
    explicit PictureSet(PdfFile &file);

    // The resource name of the picture; empty for a null picture.
    QByteArray resource(const QImage &picture);
    // "/Im1 15 0 R ..." for the resource dictionary.
    QByteArray resourceEntries() const { return m_entries; }

private:
    void write(int number, const QImage &picture);

    PdfFile &m_file;
    QHash<qint64, QByteArray> m_names; // by QImage::cacheKey()
    QByteArray m_entries;
};

} // namespace Printing::Pdf
