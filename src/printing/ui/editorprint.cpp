#include "printing/ui/editorprint.h"

#include "authoring/ui/XWBL.h"
#include "authoring/ui/headerpane.h"
#include "printing/editorvalues.h"
#include "printing/ui/DYYL.h"

void installEditorPrintHook()
{
    TfrmXWBL::hooks().printPreview = [](TfrmXWBL &editor) {
        // A locked body is not printed in the clear: the preview shows the
        // placeholder line the editor shows.
        const TranscriptValues values =
            transcriptValuesOf(editor.header()->record(), editor.bodyLines().join(QStringLiteral("\r\n")));
        TfrmDYYL preview(editor.share(), PreviewSource{false, values, {}, 1}, &editor);
        preview.exec();
    };
}
