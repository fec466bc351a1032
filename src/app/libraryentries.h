#pragma once

class Session;
class TranscriptEditor;

// Hooks the library windows into the main window's entries ("字典管理",
// "法规管理", "法规查询", "类案指导").
void registerLibraryEntries();

// Makes the editor's "法规查询" open the one law search window that stays on
// top. Connecting an editor again changes nothing.
void connectLawSearch(TranscriptEditor *editor, Session &session);
