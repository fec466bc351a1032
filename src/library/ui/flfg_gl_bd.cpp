#include "library/ui/flfg_gl_bd.h"

using namespace Qt::StringLiterals;

TfrmFLFG_GL_bd::TfrmFLFG_GL_bd(Tdm_share &share, QWidget *parent)
    : TfrmBDic_bd(share,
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
    initialise();
}
