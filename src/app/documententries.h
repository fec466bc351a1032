#pragma once

// Hooks the official-document windows (文书呈请, 文书查询) into the main window.
void registerDocumentEntries();
