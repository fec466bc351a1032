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
};
