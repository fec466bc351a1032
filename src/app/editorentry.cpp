#include "app/editorentry.h"

#include "app/libraryentries.h"
#include "app/mainentries.h"
#include "app/recordingwiring.h"
#include "authoring/ui/transcripteditor.h"

using namespace Qt::StringLiterals;

void connectEditorWindows(Session &session, TranscriptEditor *editor)
{
    connectRecordingWindow(session, editor);
    connectLawSearch(editor, session);
}

void registerTranscriptEditor()
{
    WindowRegistry::add(u"笔录制作"_s, [](Session &session, QWidget *parent) -> QWidget * {
        if (TranscriptEditor *open = TranscriptEditor::instance())
            return open;
        auto *w = new TranscriptEditor(session, EditorRequest{}, parent);
        w->setAttribute(Qt::WA_DeleteOnClose);
        connectEditorWindows(session, w);
        w->fitToScreen();
        return w;
    });
}
