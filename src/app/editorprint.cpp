#include "app/editorprint.h"

#include "authoring/ui/transcripteditor.h"
#include "authoring/ui/headerpane.h"
#include "authoring/editorvalues.h"
#include "printing/ui/printpreviewdialog.h"

void installEditorPrintHook()
{
    TranscriptEditor::hooks().printPreview = [](TranscriptEditor &editor) {
        // A locked body is not printed in the clear: the preview shows the
        // placeholder line the editor shows.
        const TranscriptValues values =
            transcriptValuesOf(editor.header()->record(), editor.bodyLines().join(QStringLiteral("\r\n")));
        PrintPreviewDialog preview(editor.session(), PreviewSource{false, values, {}, 1}, &editor);
        preview.exec();
    };
}
