#include "library/ui/libraryentries.h"

#include "core/ui/mainentries.h"
#include "library/ui/flfg_gl_bd.h"
#include "library/ui/zdgl_bd.h"

using namespace Qt::StringLiterals;

void registerLibraryEntries()
{
    WindowRegistry::add(u"字典管理"_s,
                        [](Tdm_share &share, QWidget *parent) -> QWidget * { return new TfrmZDGL_bd(share, parent); });
    WindowRegistry::add(u"法规管理"_s, [](Tdm_share &share, QWidget *parent) -> QWidget * {
        return new TfrmFLFG_GL_bd(share, parent);
    });
}
