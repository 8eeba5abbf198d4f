// The program's entry: everything it does is in runProgram.
#include <windows.h>

#include "app/program_start.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  return runProgram(instance, commandLine, showCommand);
}
