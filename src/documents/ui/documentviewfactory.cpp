#include "documents/ui/documentview.h"
#include "documents/ui/lokdocumentview.h"
#include "documents/ui/lokruntime.h"

std::unique_ptr<DocumentView> createEmbeddedDocumentView(QWidget *parent, QString *whyNot)
{
    const QString why = LokRuntime::unavailableReason();
    if (!why.isEmpty()) {
        if (whyNot)
            *whyNot = why;
        return nullptr;
    }
    return std::make_unique<LokDocumentView>(parent);
}
