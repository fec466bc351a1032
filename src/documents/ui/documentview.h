#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

// A word-processing document shown as pages that the user types in. The
// document window holds one; it loads a .docx file, lets the user edit it and
// writes the edited document back as .docx.
class DocumentView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Opens the .docx file; false with a reason in Chinese when it cannot.
    virtual bool load(const QString &docxPath, QString *error) = 0;
    // Starts writing the document as it stands now to a .docx file;
    // saveFinished tells how it went (it may come before this returns). The
    // view stays responsive meanwhile; input given to it goes into the
    // document after the save.
    virtual void startSave(const QString &docxPath) = 0;
    // From startSave until its saveFinished.
    virtual bool isSaving() const = 0;
    virtual bool isModified() const = 0;
    // Printing the document as the view lays it out, after the print dialog.
    virtual bool canPrint() const { return false; }
    virtual void print() {}

Q_SIGNALS:
    void modified();
    // error: why the document was not saved, in Chinese, when ok is false.
    void saveFinished(bool ok, const QString &error);
};

// The view that edits inside the program, or nullptr with the reason when the
// word-processing engine cannot be loaded on this machine (the caller then
// offers to edit the file in the desktop's word processor).
std::unique_ptr<DocumentView> createEmbeddedDocumentView(QWidget *parent, QString *whyNot);

// Makes the view a document window edits its document in; the program's own
// is createEmbeddedDocumentView. nullptr with the reason when there is none.
using DocumentViewFactory = std::function<std::unique_ptr<DocumentView>(QWidget *parent, QString *whyNot)>;
