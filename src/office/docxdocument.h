#pragma once

#include "office/docxpackage.h"

#include <QList>
#include <QString>
#include <QStringList>

using xmlDocPtr = struct _xmlDoc *;
using xmlNodePtr = struct _xmlNode *;

// A Word (.docx) document being filled: its main text, headers and footers
// are parsed from memory (no network, no DTD, no entity substitution), edited
// and written back into a copy of the package.
class DocxDocument
{
public:
    DocxDocument();
    ~DocxDocument();
    DocxDocument(const DocxDocument &) = delete;
    DocxDocument &operator=(const DocxDocument &) = delete;

    // Reads the document; answers an error text, empty on success.
    QString load(const QString &path);
    // Writes the edited document; answers an error text, empty on success.
    QString save(const QString &path);

    // Replaces every occurrence of text (case-insensitive) in the main text,
    // tables, headers and footers, also where Word split it over several runs:
    // the value goes into the run that held the first character and keeps its
    // formatting. Answers the number of occurrences replaced.
    int replaceAll(const QString &text, const QString &value);

    enum class Indent { Unchanged, FirstLine, Hanging };
    // Gives the second paragraph of the main text a first-line or hanging
    // indent of 2 characters.
    void setBodyIndent(Indent indent);
    // Appends text at the end of the main text: the first piece goes at the end
    // of the last paragraph, every further piece starts a new paragraph; all
    // carry the paragraph and character format of the second paragraph.
    void appendBody(const QStringList &pieces);

    // The text of the last paragraph of the main text, where appendBody puts
    // its first piece.
    QString lastParagraphText() const;
    // Appends one paragraph per line after the main text, in the character
    // format of the second paragraph, aligned left without indent and kept
    // together on one page (a signature block).
    void appendLines(const QStringList &lines);

    // Asks Word and LibreOffice not to spread a justified line that ends in a
    // manual line break (the compatibility option doNotExpandShiftReturn), so
    // that lines a template breaks by hand read as typed. Needs the
    // document's settings part; answers whether the option is set.
    bool keepManualLinesUnspread();

    // Whether the main text's last section has a footer of its own.
    bool hasFooter() const;
    // Gives the main text's last section a footer: signature (when not empty)
    // at the left, and at the right "第 N 页" and/or "共 M 页" as page fields.
    // Does nothing when the section has a footer.
    void addFooter(const QString &signature, bool pageNumber, bool pageCount);

    // The text of every paragraph of a part ("word/document.xml",
    // "word/footer1.xml", ...), in document order.
    QStringList paragraphTexts(const QString &partName) const;
    // The names of the parts that are edited (main text, headers, footers).
    QStringList editedParts() const;

private:
    struct Xml
    {
        QString name;
        xmlDocPtr doc = nullptr;
    };
    void clear();
    const Xml *xml(const QString &name) const;
    // Turns the paragraphs that appendBody held as text into nodes of the main text.
    void materializeBody() const;

    DocxPackage m_package;
    QList<Xml> m_xml;
    // Paragraphs appended at the end of the main text, held as XML text until
    // the document is saved, and the comment that marks their place.
    mutable QByteArray m_bodyXml;
    mutable xmlNodePtr m_bodyMark = nullptr;
    QByteArray m_bodyMarkText;
};
