#pragma once

// Hooks the administration windows into the main window's entries ("单位信息",
// "用户管理", "数据管理", "模板管理") and the update window of the login
// window's version label.
void registerAdminEntries();
