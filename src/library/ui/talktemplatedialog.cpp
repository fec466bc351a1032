#include "library/ui/talktemplatedialog.h"

using namespace Qt::StringLiterals;

TalkTemplateDialog::TalkTemplateDialog(Construction construction, Session &session, QWidget *parent)
    : KeyListDialog(construction, session,
                    {.caption = u"谈话模板管理"_s,
                     .library = Library::TalkTemplates,
                     .nameTitle = u"模板名称"_s,
                     .nameLabel = u"名         称："_s,
                     .note = u"注：编号格式为数字.请按照编号规则编号。"_s,
                     .numberAllowsDot = true,
                     .textBox = true},
                    parent)
{
    setObjectName(u"TfrmTHMB_GL_bd"_s);
}
