#pragma once

#include "printing/ui/printpreviewdialog.h"

// Form TfrmDYYL_KB (预览)
// 预览: the blank form's preview.
class BlankFormPreviewDialog : public PrintPreviewDialog
{
    Q_OBJECT
public:
    BlankFormPreviewDialog(Session &session, const QString &kind, int pages, WordExporter *wordExporter = nullptr,
                           QWidget *parent = nullptr);
};
