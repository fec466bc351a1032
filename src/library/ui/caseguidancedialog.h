#pragma once

#include "library/ui/keylistdialog.h"

// "类案指导管理": the case guidance library.
class CaseGuidanceDialog : public KeyListDialog
{
    Q_OBJECT
public:
    explicit CaseGuidanceDialog(Session &session, QWidget *parent = nullptr);
};
