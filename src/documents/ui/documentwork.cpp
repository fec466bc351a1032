/*
 * Turns a template or a stored record into a file to edit in a given folder, and turns edited
 * bytes back into a record. On the template path, templateFile finds the source and fillTemplate
 * puts a person's particulars into a new .docx; on the stored path, writeStored decodes the
 * record's content and store encodes it again. The functions keep no state between calls apart
 * from the word processor probe. Failures come back as an empty path or false, with the reason in
 * *error, so that pointer must not be null.
 */
#include "documents/ui/documentwork.h"

#include "core/clock.h"
#include "core/database.h"
#include "core/session.h"
#include "documents/documentfill.h"
#include "documents/documentstore.h"
#include "library/keyliststore.h"
#include "office/embeddeddocument.h"
#include "subjects/persons.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The static is built on first use, and handing out a reference lets the setter and the check
// share one probe.
std::function<bool()> &wordProcessorProbe()
{
    static std::function<bool()> probe;
    return probe;
}

// The file the document is edited in, named after it.
QString workFileIn(const QString &folder, const QString &name, const QString &extension)
{
    // Only the last suffix and any folder part are dropped: "a.b.doc" gives "a.b". A name with
    // nothing left gets a fallback, so the file is never named by its extension alone.
    const QString base = QFileInfo(name).completeBaseName();
    return QDir(folder).filePath((base.isEmpty() ? u"文书"_s : base) + extension);
}

} // namespace

namespace DocumentWork {

bool wordProcessorInstalled()
{
    if (wordProcessorProbe())
        return wordProcessorProbe()();
    for (const QString &name : {u"wps"_s, u"soffice"_s, u"libreoffice"_s})
        if (!QStandardPaths::findExecutable(name).isEmpty())
            return true;
    return false;
}

void setWordProcessorProbe(std::function<bool()> probe)
{
    wordProcessorProbe() = std::move(probe);
}

void runWithNote(QWidget *parent, const std::function<void()> &work)
{
    QProgressDialog note(u"正在转换文档格式，请稍候…"_s, QString(), 0, 0, parent ? parent->window() : nullptr);
    note.setObjectName(u"convertNote"_s);
    note.setWindowTitle(u"请稍候"_s);
    note.setCancelButton(nullptr);
    note.setWindowModality(Qt::ApplicationModal);
    note.setAutoClose(false);
    // The dialog starts its own show timer when constructed; reset() stops it, so only the 300 ms
    // timer below can bring the note up.
    note.reset();
    // A quick conversion shows no note.
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, &note, &QWidget::show);
    later.start(300);
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create(work));
    // Queued, so a thread that finishes before loop.exec() still ends the loop: the quit waits as
    // an event until the loop runs.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // finished is emitted shortly before the thread has really ended, and destroying a running
    // QThread aborts the program.
    thread->wait();
}

QString templateFile(const QString &programFolder, const QString &templateName)
{
    if (templateName.isEmpty())
        return {};
    // filePath returns an absolute name unchanged, so a full path passes here as well.
    QString file = QDir(LibraryFiles::folder(programFolder, Library::DocumentTemplates)).filePath(templateName);
    if (!QFileInfo(file).isFile())
        file = templateName;
    return QFileInfo(file).isFile() ? file : QString();
}

QString fillTemplate(const Session &session, const QString &templateName, const QString &docx,
                     const PersonRecord *person, const QString &folder, QString *error)
{
    const QString file = workFileIn(folder, DocumentFill::proposedDocumentName(templateName), u".docx"_s);
    const QString programFolder = session.paths.programFolder;
    DocumentFill::Context context{session.unit, DocumentFill::secondUnitName(programFolder), Clock::today()};
    if (QString why = DocumentFill::fillTemplate(docx, DocumentFill::replacements(person, context), file);
        !why.isEmpty()) {
        *error = why;
        return {};
    }
    return file;
}

QString writeStored(const StoredDocument &doc, const QString &folder, QString *error)
{
    EmbeddedDocument::Content content;
    if (!EmbeddedDocument::decode(doc.wjnr, &content, error))
        return {};
    const QString file = workFileIn(folder, doc.wjm, EmbeddedDocument::extension(content.kind));
    QFile out(file);
    // Fewer bytes written than asked for counts as a failure too.
    if (!out.open(QIODevice::WriteOnly) || out.write(content.bytes) != content.bytes.size()) {
        *error = u"无法写出文书的工作文件（%1）"_s.arg(out.errorString());
        return {};
    }
    return file;
}

bool store(Session &session, StoredDocument &doc, const QByteArray &bytes, QString *error)
{
    // The kind is judged from the bytes, not from a name: whatever does not look like a zip is
    // stored as Doc.
    const auto kind =
        EmbeddedDocument::looksLikeZip(bytes) ? EmbeddedDocument::Kind::Docx : EmbeddedDocument::Kind::Doc;
    doc.wjnr = EmbeddedDocument::encode({kind, bytes}, error);
    if (doc.wjnr.isEmpty())
        return false;
    QString why;
    if (DocumentStore::store(session.database(), doc, Clock::today(), &why))
        return true;
    *error = Db::failureReason(why);
    return false;
}

QString proposedCopyName(const QString &templateName, const QString &documentName, const QString &extension)
{
    if (documentName.isEmpty())
        return DocumentFill::proposedFileName(templateName, Clock::now(), extension);
    static const QRegularExpression documentSuffix(u"\\.(docx?|wps)$"_s, QRegularExpression::CaseInsensitiveOption);
    // The suffix goes first, then slashes become "_" so that the name cannot point into another
    // folder: "a/b.DOCX" gives "a_b", followed by 14 digits of time and the extension.
    const QString base = QString(documentName).remove(documentSuffix).replace(u'/', u'_').replace(u'\\', u'_');
    return base + Clock::now().toString(u"yyyyMMddHHmmss"_s) + extension;
}

} // namespace DocumentWork
