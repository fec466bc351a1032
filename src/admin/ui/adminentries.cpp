#include "admin/ui/adminentries.h"

#include "admin/ui/yhgl.h"
#include "core/ui/mainentries.h"

using namespace Qt::StringLiterals;

void registerAdminEntries()
{
    WindowRegistry::add(u"用户管理"_s, [](Tdm_share &share, QWidget *parent) -> QWidget * {
        auto *window = new TfrmYHGL(share, parent);
        if (window->isUsable())
            return window;
        delete window; // the failure has been reported
        return nullptr;
    });
}
