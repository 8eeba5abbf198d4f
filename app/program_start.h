#pragma once
// The program's spine: start-up in its fixed order, the decision the command line makes, the
// start-up load, the message loop and the shutdown in its fixed order.
#include <windows.h>

#include <cstdint>

// Set once start-up has finished; the views read it.
extern uint8_t gStartupDone;
// The tick of the program's start, taken again when start-up has finished.
extern int64_t gStartTick;

// Runs the program: the command line is the text after the program's name. Answers the exit
// code: the quit message's value, or the code of a start-up that ended early.
int runProgram(HINSTANCE instance, const char *commandLine, int showCommand);
