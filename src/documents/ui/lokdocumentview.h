#pragma once

#include "documents/ui/documentview.h"

#include <QList>
#include <QRect>

class LokCanvas;
class LokFormatBar;
class QLabel;
class QPrinter;
namespace lok {
class Document;
}

// A .docx edited inside the program by the word-processing engine
// (LibreOfficeKit): the engine lays the pages out and paints them, this view
// shows them and passes the user's input on.
class LokDocumentView : public DocumentView
{
    Q_OBJECT
public:
    explicit LokDocumentView(QWidget *parent = nullptr);
    ~LokDocumentView() override;

    bool load(const QString &docxPath, QString *error) override;
    // The engine writes the file in its worker thread, while the canvas
    // holds back the input given meanwhile.
    void startSave(const QString &docxPath) override;
    bool isSaving() const override { return m_savesPending > 0; }
    bool isModified() const override { return m_modified; }

    bool canPrint() const override { return m_document != nullptr; }
    // The print dialog, then printTo.
    void print() override;
    // Prints the pages first to last (1-based; 0 for all) as the engine lays
    // them out, once the input given before is in the document;
    // printFinished tells how it went.
    void printTo(QPrinter *printer, int first = 0, int last = 0);
    int pageCount() const;

    LokCanvas *canvas() const { return m_canvas; }
    LokFormatBar *formatBar() const { return m_formatBar; }

Q_SIGNALS:
    void printFinished(bool ok, const QString &error);

private:
    void close();
    void save(const QString &target, quint64 editsBefore);
    void showState(const QString &command, const QString &value);
    void showPages(int page, int count);
    QList<QRect> pageRectangles() const;
    QString printPages(QPrinter *printer, int first, int last);

    LokCanvas *m_canvas = nullptr;
    LokFormatBar *m_formatBar = nullptr;
    QLabel *m_pageStatus = nullptr;
    lok::Document *m_document = nullptr;
    void *m_callbackKey = nullptr;
    bool m_modified = false;
    // Counts the edits, so that a save tells whether any came after it.
    quint64 m_edits = 0;
    int m_savesPending = 0;
};
