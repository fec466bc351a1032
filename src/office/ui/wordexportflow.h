#pragma once

#include "office/transcriptwordexport.h"

#include <QString>

#include <functional>

class QWidget;
class Session;

// The Word export as the windows offer it: the user confirms the file name,
// the transcript is written through the template of its kind, and the
// finished document can be opened with the desktop's default program.
namespace WordExportFlow {

enum class Outcome { Written, Cancelled, TemplateMissing, Failed };

// What the export reads besides the transcript, for a transcript kind: the
// unit information and the print style in force for that kind.
TranscriptWordExport::Settings settingsFor(const Session &session, const QString &kind);

// The export name of a transcript without extension: title-subject第count次
// and the time as yyyyMMddHHmmss.
QString baseName(const Transcript &transcript);

// The proposed file: base name + ".docx" in the folder 导出文件.
QString proposedPath(const Session &session, const QString &baseName);

// What is said when the desktop has no program that opens the written file.
QString openFailedMessage(const QString &path);

// Asks for the file (starting at proposedPath), writes the document and
// offers to open it (saying where the file is when it cannot be opened). busy(true) is called before writing,
// busy(false) after. A missing template is reported as "文件不存在，程序退出！"; any other failure as entry 26 with its
// reason (an enciphered body too: it cannot be read). An empty name is a cancelled export.
Outcome run(QWidget *parent, const Session &session, const Transcript &transcript, const QString &proposedPath,
            const std::function<void(bool)> &busy = {});

} // namespace WordExportFlow
