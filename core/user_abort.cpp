// The user's stop request: the abort flag, which the stop button, Escape in a view and the
// console's Ctrl-C set, and Escape on the library's own console. The windowed program has
// no console, so there only the flag counts and the console is never touched.
#include <windows.h>

#include <cstdio>

#include "core/console.h"
#include "core/file_helpers.h"
#include "core/host_callbacks.h"
#include "core/output_buffer.h"
#include "core/status_line.h"

int peekConsoleKey(int kind) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0, pending = 0, got = 0;
  if (!input || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) return -1;
  if (!GetNumberOfConsoleInputEvents(input, &pending) || !pending) return -1;
  INPUT_RECORD record;
  if (!ReadConsoleInputA(input, &record, 1, &got) || !got || record.EventType != KEY_EVENT) return -1;
  bool pressed = record.Event.KeyEvent.bKeyDown;
  if ((kind == 1 && !pressed) || (kind == 2 && pressed)) return -1;
  return record.Event.KeyEvent.wVirtualKeyCode;
}

bool userAbort(bool quiet, bool wait) {
  // Every file passes here: output nobody reads any more ends the run as a stop would.
  endRunIfOutputFailed();
  if (gAbortFlag.load(std::memory_order_relaxed)) return true;
  if (!gConsoleAvailable || peekConsoleKey(0) != VK_ESCAPE) return false;
  static bool reported = false;
  if (!quiet && !reported) {
    reported = true;
    gStatusLine.clear();
    printf("[aborted by user]%.50s\n", "                                                  ");
  }
  if (wait)
    while (peekConsoleKey(0) == VK_ESCAPE) Sleep(200);
  gAbortFlag.store(true, std::memory_order_relaxed);
  return true;
}
