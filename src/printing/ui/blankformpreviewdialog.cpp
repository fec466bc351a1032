#include "printing/ui/blankformpreviewdialog.h"

BlankFormPreviewDialog::BlankFormPreviewDialog(Session &session, const QString &kind, int pages,
                                               WordExporter *wordExporter, QWidget *parent)
    : PrintPreviewDialog(session, PreviewSource{true, {}, kind, pages}, wordExporter, parent)
{
    setObjectName(QStringLiteral("TfrmDYYL_KB"));
    setWindowTitle(QStringLiteral("预览"));
}
