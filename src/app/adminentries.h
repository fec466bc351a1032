#pragma once

// Hooks the administration windows into the main window's entries ("用户管理").
void registerAdminEntries();
