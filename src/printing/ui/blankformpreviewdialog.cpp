#include "printing/ui/blankformpreviewdialog.h"

BlankFormPreviewDialog::BlankFormPreviewDialog(Session &session, const QString &kind, int pages, QWidget *parent)
    : PrintPreviewDialog(session, PreviewSource{true, {}, kind, pages}, parent)
{
    setObjectName(QStringLiteral("TfrmDYYL_KB"));
    setWindowTitle(QStringLiteral("预览"));
}
