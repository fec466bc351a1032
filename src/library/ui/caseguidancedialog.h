#pragma once

#include "library/ui/keylistdialog.h"

// Form TfrmLAZD_GL_bd (类案指导管理)
// "类案指导管理": the case guidance library.
class CaseGuidanceDialog : public KeyListDialog
{
    Q_OBJECT
public:
    // Made by KeyListDialog::create<CaseGuidanceDialog>(session, parent).
    CaseGuidanceDialog(Construction construction, Session &session, QWidget *parent = nullptr);
};
