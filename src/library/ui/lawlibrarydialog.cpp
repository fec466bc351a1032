#include "library/ui/lawlibrarydialog.h"

using namespace Qt::StringLiterals;

LawLibraryDialog::LawLibraryDialog(Construction construction, Session &session, QWidget *parent)
    : KeyListDialog(construction, session,
                    {.caption = u"法规管理"_s,
                     .library = Library::Laws,
                     .nameTitle = u"法规名称"_s,
                     .nameLabel = u"法规名称："_s,
                     .note = u"注：编号格式为数字.请按照编号规则编号。"_s,
                     .numberAllowsDot = false,
                     .textBox = true},
                    parent)
{
    setObjectName(u"TfrmFLFG_GL_bd"_s);
}
