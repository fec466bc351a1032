#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;
class QWidget;
class Session;
struct PreviewSource;
struct TranscriptPages;

// The output commands of the print preview: the printer with its page setup,
// and the PDF and JPG files, proposed in the export folder under the
// transcript's name. Failures are shown as messages.
class PreviewExport
{
public:
    PreviewExport(Session &session, const PreviewSource &source, const TranscriptPages &pages);
    ~PreviewExport();

    bool exportPdf(const QString &fileName) const;
    QStringList exportJpg(const QString &fileName) const;

    // Ask for the file name first.
    void exportPdfAs(QWidget *parent) const;
    void exportJpgAs(QWidget *parent) const;

    void print(QWidget *parent);
    // Prints pages from..to (1-based) as the print dialog left the printer. A
    // printer that prints to a PDF file gets the program's own PDF of those
    // pages: the same glyphs as the PDF export, and text that copies and
    // reads back as printed (the printer's PDF output maps some characters'
    // glyphs to other characters and drops those outside the BMP).
    bool printTo(QPrinter &printer, int from, int to) const;
    void pageSetup(QWidget *parent);
    void browseExportFolder() const;

private:
    // Names the characters that no typeface has and where they stand, and
    // asks whether to go on; true when there are none.
    bool confirmPrintable() const;
    // Registers the check codes of pages from..to as issued before they go
    // out; false (after saying why) when pages due a code cannot be coded or
    // registered: a page is never printed with a code nobody can look up.
    bool issueCheckCodes(int from, int to) const;
    QString exportFolder() const;
    QString proposedName(const QString &extension) const;

    Session &m_session;
    const PreviewSource &m_source;
    const TranscriptPages &m_pages;
    std::unique_ptr<QPrinter> m_printer;
};
