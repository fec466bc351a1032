#pragma once

#include "library/ui/keylistdialog.h"

// Form TfrmTHMB_GL_bd (谈话模板管理)
// "谈话模板管理": the talk template library.
class TalkTemplateDialog : public KeyListDialog
{
    Q_OBJECT
public:
    // Made by KeyListDialog::create<TalkTemplateDialog>(session, parent).
    TalkTemplateDialog(Construction construction, Session &session, QWidget *parent = nullptr);
};
