#pragma once

#include "library/ui/keylistdialog.h"

// Form TfrmLAZD_GL_bd (类案指导管理)
// "类案指导管理": the case guidance library.
class CaseGuidanceDialog : public KeyListDialog
{
    Q_OBJECT
public:
    explicit CaseGuidanceDialog(Session &session, QWidget *parent = nullptr);
};
