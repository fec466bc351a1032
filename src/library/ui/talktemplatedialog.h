#pragma once

#include "library/ui/keylistdialog.h"

// "谈话模板管理": the talk template library.
class TalkTemplateDialog : public KeyListDialog
{
    Q_OBJECT
public:
    explicit TalkTemplateDialog(Session &session, QWidget *parent = nullptr);
};
