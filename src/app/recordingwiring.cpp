#include "app/recordingwiring.h"

#include "authoring/ui/headerpane.h"
#include "authoring/ui/transcripteditor.h"
#include "subjects/ui/recordingwindow.h"

#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr char kConnected[] = "recordingWindowConnected";

RecordingNameParts namePartsOf(const TranscriptEditor &editor)
{
    return {editor.header()->text(u"ajmc"_s).trimmed(), editor.header()->text(u"thdx_xm"_s).trimmed(),
            editor.header()->text(u"thcs"_s).trimmed()};
}

} // namespace

void connectRecordingWindow(Session &session, TranscriptEditor *editor)
{
    if (!editor || editor->property(kConnected).toBool())
        return;
    editor->setProperty(kConnected, true);
    QObject::connect(editor, &TranscriptEditor::recordingRequested, editor, [&session, editor](const QString &no) {
        // The last values read stay in use once the editor is closed.
        auto last = std::make_shared<RecordingNameParts>(namePartsOf(*editor));
        QPointer<TranscriptEditor> source(editor);
        RecordingWindow::open(session, RecordingTarget{no, last->transcriptName}, [source, last] {
            if (source)
                *last = namePartsOf(*source);
            return *last;
        });
    });
}
