#include "office/ui/wordexportflow.h"

#include "office/officeconvert.h"

#include "core/clock.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/filedialogs.h"
#include "core/ui/shellopen.h"
#include "core/utilities.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace WordExportFlow {

TranscriptWordExport::Settings settingsFor(const Session &session, const QString &kind)
{
    TranscriptWordExport::Settings s;
    s.programFolder = session.paths.programFolder;
    s.unit = session.unit;
    s.today = Clock::now().date();
    // A missing main style file leaves the defaults; the template is still found by kind.
    loadPrintStyle(s.programFolder, kind.trimmed(), s.style, false);
    return s;
}

QString baseName(const Transcript &t)
{
    return fileNameFromText(t.title.trimmed()) + u'-' + fileNameFromText(t.subject.name.trimmed(), 60) + u'第' +
           fileNameFromText(t.count.trimmed(), 12) + u'次' + Clock::now().toString(u"yyyyMMddHHmmss"_s);
}

QString openFailedMessage(const QString &path)
{
    return u"无法打开导出的文件：本机没有打开此类文件的程序。\n文件已保存在：%1"_s.arg(QDir::toNativeSeparators(path));
}

QString proposedPath(const Session &session, const QString &baseName)
{
    return QDir(session.paths.exportFolder()).filePath(baseName + u".docx"_s);
}

Outcome run(QWidget *parent, const Session &session, const Transcript &transcript, const QString &proposed,
            const std::function<void(bool)> &busy)
{
    if (transcript.enciphered) {
        showFailure(u"笔录已加密，请先解密后再导出！"_s);
        return Outcome::Cancelled;
    }
    const TranscriptWordExport::Settings settings = settingsFor(session, transcript.category);
    if (TranscriptWordExport::findTemplate(settings.programFolder, transcript.category, settings.style).isEmpty()) {
        showMessage({u"提示"_s, TranscriptWordExport::templateMissingMessage(), MsgIcon::Error, MsgButtons::Ok});
        return Outcome::TemplateMissing;
    }
    QDir().mkpath(QFileInfo(proposed).absolutePath());
    QString path = FileDialogs::getSaveFileName(parent, u"导出WORD文件"_s, proposed,
                                                u"Word文档(*.docx);;Word 97-2003文档(*.doc)"_s)
                       .trimmed();
    if (path.isEmpty())
        return Outcome::Cancelled;
    // The filler writes the Office Open XML format; a name ending in .doc
    // asks for the older format, which LibreOffice writes from it.
    const bool word97 = path.endsWith(u".doc"_s, Qt::CaseInsensitive);
    if (!word97 && !path.endsWith(u".docx"_s, Qt::CaseInsensitive))
        path += u".docx"_s;
    if (busy)
        busy(true);
    QString error;
    if (word97) {
        QTemporaryDir work;
        const QString docx = work.filePath(u"export.docx"_s);
        error = work.isValid() ? TranscriptWordExport::exportTranscript(transcript, settings, docx)
                               : u"无法建立临时文件夹"_s;
        if (error.isEmpty())
            error = OfficeConvert::toDoc(docx, path);
    } else {
        error = TranscriptWordExport::exportTranscript(transcript, settings, path);
    }
    if (busy)
        busy(false);
    if (error == TranscriptWordExport::templateMissingMessage()) {
        showMessage({u"提示"_s, error, MsgIcon::Error, MsgButtons::Ok});
        return Outcome::TemplateMissing;
    }
    if (!error.isEmpty()) {
        showFailure(error);
        return Outcome::Failed;
    }
    if (showMessage({u"提示"_s, u"导出成功，是否打开导出的文件？"_s, MsgIcon::Question, MsgButtons::YesNo}) ==
            MsgResult::Yes &&
        !openWithDefaultProgram(path))
        showMessage({u"提示"_s, openFailedMessage(path), MsgIcon::Warning, MsgButtons::Ok});
    return Outcome::Written;
}

} // namespace WordExportFlow
