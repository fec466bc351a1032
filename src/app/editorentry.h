#pragma once

// Hooks the transcript editor into the main window's entry "笔录制作".
void registerTranscriptEditor();
