#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QWidget;
class Session;
struct PersonRecord;
struct StoredDocument;

// The parts of the document window's work that do not need the window: the
// file a document is edited in (made from a template or from a stored
// document), storing it back, and the name proposed for a copy.
namespace DocumentWork {

// The check that a program that can edit the file outside the window (WPS or
// LibreOffice) is installed; probe, when set, answers in its place.
bool wordProcessorInstalled();
void setWordProcessorProbe(std::function<bool()> probe);

// Runs work (a conversion by LibreOffice, which may take long) in a thread of
// its own while a note says so and the windows keep painting. The converter
// cannot be stopped half-way: the note has no cancel button.
void runWithNote(QWidget *parent, const std::function<void()> &work);

// The file of a template: a file name of the template list or the full path
// of another file; empty when neither is a file.
QString templateFile(const QString &programFolder, const QString &templateName);

// Fills the template (already a .docx) with the particulars of the person
// (none: null) into folder. The path of the filled file, or empty with the
// reason.
QString fillTemplate(const Session &session, const QString &templateName, const QString &docx,
                     const PersonRecord *person, const QString &folder, QString *error);

// Writes the content of a stored document into folder, as the kind of file it
// is. Its path, or empty with the reason.
QString writeStored(const StoredDocument &doc, const QString &folder, QString *error);

// Stores bytes as doc's content (a new document when doc has no number yet;
// doc.xh then gets it). False with the reason for the user.
bool store(Session &session, StoredDocument &doc, const QByteArray &bytes, QString *error);

// The file name proposed for a copy: a stored document is named by its own
// name, a template's by its file name cleared of its catalogue letters and
// numbers, with the time after it; a document extension at the end of the
// name is not repeated.
QString proposedCopyName(const QString &templateName, const QString &documentName, const QString &extension);

} // namespace DocumentWork
