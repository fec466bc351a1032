#pragma once

class QString;
class TranscriptEditor;
class WordExporter;
struct EditorRequest;

// The program's one transcript editor as the windows that open it see it.
class EditorHost
{
public:
    virtual ~EditorHost() = default;
    // Opens the editor on the request, or brings the open one to the front
    // (without reloading: the request is then ignored).
    virtual TranscriptEditor *openEditor(const EditorRequest &request) = 0;
    // The open editor, nullptr when there is none.
    virtual TranscriptEditor *openedEditor() const = 0;
    // Asks the open editor to close as its own close does (it may ask about
    // unsaved work); true when no editor is open afterwards.
    virtual bool closeEditor() = 0;
};

// What the editor's own buttons open in other parts of the program.
class EditorLinks
{
public:
    virtual ~EditorLinks() = default;
    // "法规查询": the one law search window that stays on top.
    virtual void openLawSearch(TranscriptEditor &editor) = 0;
    // "录像拍照": the recording window for the transcript just saved.
    virtual void openRecording(TranscriptEditor &editor, const QString &transcriptNo) = 0;
    // The print preview's Word export; nullptr when there is none.
    virtual WordExporter *wordExporter() = 0;
};
