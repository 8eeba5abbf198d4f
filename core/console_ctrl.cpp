#include "core/console_ctrl.h"

#include "core/console.h"
#include "core/host_callbacks.h"
#include "core/output_files.h"

BOOL WINAPI consoleCtrlHandler(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  gAbortFlag.store(true, std::memory_order_relaxed);
  setTextColor(-1);
  // A half-written output file is worse than none: remove it and end at once.
  if (gCtrlCDeletesOutput) {
    removeOutputFile();
    ExitProcess(8);
  }
  return TRUE;
}
