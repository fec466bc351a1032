#include "app/editorprint.h"

#include "authoring/ui/headerpane.h"
#include "authoring/ui/transcripteditor.h"
#include "printing/ui/printpreviewdialog.h"

void installEditorPrintHook()
{
    TranscriptEditor::hooks().printPreview = [](TranscriptEditor &editor) {
        // A locked body is not printed in the clear: the preview shows the
        // placeholder line the editor shows.
        Transcript transcript = editor.header()->transcript();
        transcript.paragraphs = editor.bodyLines();
        PrintPreviewDialog preview(editor.session(), PreviewSource{false, transcript, {}, 1}, &editor);
        preview.exec();
    };
}
