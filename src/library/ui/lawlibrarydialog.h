#pragma once

#include "library/ui/keylistdialog.h"

// Form TfrmFLFG_GL_bd (法规管理)
// "法规管理": the law library.
class LawLibraryDialog : public KeyListDialog
{
    Q_OBJECT
public:
    // Made by KeyListDialog::create<LawLibraryDialog>(session, parent).
    LawLibraryDialog(Construction construction, Session &session, QWidget *parent = nullptr);
};
