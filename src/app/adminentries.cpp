#include "app/adminentries.h"

#include "admin/ui/datamanagementdialog.h"
#include "admin/ui/templatepage.h"
#include "admin/ui/unitinfodialog.h"
#include "admin/ui/updatedialog.h"
#include "admin/ui/usermanagementdialog.h"
#include "app/mainentries.h"

using namespace Qt::StringLiterals;

void registerAdminEntries()
{
    WindowRegistry::add(u"单位信息"_s, [](Session &session, QWidget *parent) -> QWidget * {
        return new UnitInfoDialog(session, parent);
    });
    WindowRegistry::add(u"用户管理"_s, [](Session &session, QWidget *parent) -> QWidget * {
        auto *window = new UserManagementDialog(session, parent);
        if (window->isUsable())
            return window;
        delete window; // the failure has been reported
        return nullptr;
    });
    WindowRegistry::add(u"数据管理"_s, [](Session &session, QWidget *parent) -> QWidget * {
        return new DataManagementDialog(session, parent);
    });
    WindowRegistry::add(u"模板管理"_s, [](Session &session, QWidget *parent) -> QWidget * {
        return new TemplatePage(session, parent);
    });
    WindowRegistry::add(updateWindowCaption(), [](Session &session, QWidget *parent) -> QWidget * {
        return new UpdateDialog(session, {}, parent);
    });
}
