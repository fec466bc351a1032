/*
 * Converts an editor mode to a one-digit text and back. Both functions fall back to New, so a mode
 * added to one must be added to the other or it comes back as New.
 */
#include "authoring/editorrequest.h"

using namespace Qt::StringLiterals;

QString editorModeText(EditorRequest::Mode mode)
{
    switch (mode) {
    case EditorRequest::Mode::Correct:
        return u"1"_s;
    case EditorRequest::Mode::ReAsk:
        return u"2"_s;
    case EditorRequest::Mode::New:
        break;
    }
    return u"0"_s;
}

EditorRequest::Mode editorModeFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t == u"1"_s)
        return EditorRequest::Mode::Correct;
    if (t == u"2"_s)
        return EditorRequest::Mode::ReAsk;
    return EditorRequest::Mode::New;
}
