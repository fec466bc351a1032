#pragma once

class Session;
class TranscriptEditor;

// Connects an editor to the windows of other areas that its buttons open
// (the recording window, the law search); every editor goes through it.
void connectEditorWindows(Session &session, TranscriptEditor *editor);

// Hooks the transcript editor into the main window's entry "笔录制作".
void registerTranscriptEditor();
