#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;
class TranscriptEditor;

// The editor's "加密"/"解密" command: locks the body with a password (the
// stored text is the body's cipher text, with a check value of the password
// beside it) or unlocks it; each ends in a silent save. A wrong password is
// refused before anything is saved. An unlock that cannot verify the password
// (a body locked without check value) shows the text without saving it.
void lockOrUnlockBody(TranscriptEditor &editor);

// How the password is asked: the dialog; tests replace it.
std::function<std::optional<QString>(QWidget *, const QString &)> &passwordAsker();
