#pragma once

#include <QString>
#include <QWidget>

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
    // Writes the document as it stands now to a .docx file.
    virtual bool saveTo(const QString &docxPath, QString *error) = 0;
    virtual bool isModified() const = 0;

Q_SIGNALS:
    void modified();
};

// The view that edits inside the program, or nullptr with the reason when the
// word-processing engine cannot be loaded on this machine (the caller then
// offers to edit the file in the desktop's word processor).
std::unique_ptr<DocumentView> createEmbeddedDocumentView(QWidget *parent, QString *whyNot);
