#pragma once

#include <QString>

// What the transcript editor is opened for.
struct EditorRequest
{
    enum class Mode {
        New,     // a new transcript (transcriptId empty)
        Correct, // transcriptId is changed in place
        ReAsk,   // a follow-up talk of transcriptId: a new transcript with the next talk count
    };

    QString transcriptId;
    Mode mode = Mode::New;

    bool operator==(const EditorRequest &) const = default;
};

// The stored form of a mode (the crash-recovery copy): "0", "1", "2". Any
// other text reads as New.
QString editorModeText(EditorRequest::Mode mode);
EditorRequest::Mode editorModeFromText(const QString &text);
