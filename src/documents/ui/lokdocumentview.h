#pragma once

#include "documents/ui/documentview.h"

class LokCanvas;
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

    LokCanvas *canvas() const { return m_canvas; }

private:
    void close();
    void save(const QString &target, quint64 editsBefore);

    LokCanvas *m_canvas = nullptr;
    lok::Document *m_document = nullptr;
    void *m_callbackKey = nullptr;
    bool m_modified = false;
    // Counts the edits, so that a save tells whether any came after it.
    quint64 m_edits = 0;
    int m_savesPending = 0;
};
