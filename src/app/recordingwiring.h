#pragma once

class Session;
class TranscriptEditor;

// The editor's "录像拍照" opens the recording window for the transcript it has
// just saved; the window reads the editor's name, subject and talk count each
// time it names a file. Connecting the same editor again does nothing.
void connectRecordingWindow(Session &session, TranscriptEditor *editor);
