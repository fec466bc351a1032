#pragma once

// Hooks the library maintenance windows into the main window's entries
// ("字典管理", "法规管理").
void registerLibraryEntries();
