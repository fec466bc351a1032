#pragma once

class QWidget;

// How a window asks for the end of the program; every way the program ends
// goes through it.
class ProgramEnd
{
public:
    virtual ~ProgramEnd() = default;
    // Closes every open window of the program as its own close does (each may
    // ask about its unsaved work) and then ends the program. False when a
    // window refused: the program, and every window still open, keeps
    // running. asking is the window that asks; it is left to close itself.
    virtual bool requestEnd(QWidget *asking) = 0;
    // Closes every other open window of the program as its own close does,
    // before a change that the open windows must not outlive (a restore
    // replaces the data they show and would save into). False when one
    // refused; it and the windows not yet asked stay open.
    virtual bool closeOtherWindows(QWidget *asking) = 0;
};
