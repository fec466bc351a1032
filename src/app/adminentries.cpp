#include "app/adminentries.h"

#include "admin/ui/usermanagementdialog.h"
#include "app/mainentries.h"

using namespace Qt::StringLiterals;

void registerAdminEntries()
{
    WindowRegistry::add(u"用户管理"_s, [](Session &session, QWidget *parent) -> QWidget * {
        auto *window = new UserManagementDialog(session, parent);
        if (window->isUsable())
            return window;
        delete window; // the failure has been reported
        return nullptr;
    });
}
