#pragma once

#include "printing/pagemodel.h"
#include "printing/pdffont.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <unordered_map>

// What the pages of a PDF session, each written once: the typefaces and the
// pictures, named in the one resource dictionary of the document.
namespace printing::pdf {

class PdfFile;

// The typefaces of the document, loaded once, numbered when first drawn.
class FontSet
{
public:
    explicit FontSet(PdfFile &file);
    ~FontSet();

    // The typefaces for a style font, best first (later ones stand in for
    // characters the first lacks); empty when none can be read.
    const QList<PdfFont *> &chain(const FontSpec &spec);
    // Gives the font its resource name and object number on first use.
    const QByteArray &resource(PdfFont *font);
    // The objects of every font drawn; false with the reason when one fails.
    bool writeObjects(QString *error);
    // "/F1 12 0 R /F2 ..." for the resource dictionary.
    QByteArray resourceEntries() const;
    // Style fonts for which no installed typeface could be read.
    const QStringList &unreadable() const { return m_unreadable; }

private:
    PdfFont *typeface(const QString &family, bool bold);

    PdfFile &m_file;
    std::unordered_map<QString, std::unique_ptr<PdfFont>> m_typefaces; // by identity
    QHash<QString, PdfFont *> m_asked;                                 // by family and boldness
    QHash<QString, QList<PdfFont *>> m_chains;
    QList<PdfFont *> m_drawn;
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

} // namespace printing::pdf
