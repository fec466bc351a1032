#include "library/ui/caseguidancedialog.h"

using namespace Qt::StringLiterals;

CaseGuidanceDialog::CaseGuidanceDialog(Construction construction, Session &session, QWidget *parent)
    : KeyListDialog(construction, session,
                    {.caption = u"类案指导管理"_s,
                     .library = Library::CaseGuidance,
                     .nameTitle = u"类案名称"_s,
                     .nameLabel = u"类案名称："_s,
                     .note = u"注：编号格式为数字.请按照编号规则编号。"_s,
                     .numberAllowsDot = true,
                     .textBox = true},
                    parent)
{
    setObjectName(u"TfrmLAZD_GL_bd"_s);
}
