#pragma once

#include <functional>

// Ends the program (the lock window's quit, closing the main window). Tests
// install their own handler to observe the request instead.
void endProgram();
// An empty handler restores the default (QCoreApplication::exit(0)).
void setEndProgramHandler(std::function<void()> handler);
