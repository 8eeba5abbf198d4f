#pragma once
#include <cstdint>

// Bits of the first argument of View::reloadTexts.
enum {
  kReloadManual = 1,  // no scan time limit
  kReloadAuto = 2,    // the auto-reload limit mask and the size delay apply
  kReloadLarge = 4,   // large files too, whatever the size delay
  kReloadAlways = 8,  // without checking for a change
  kReloadQuiet = 16   // no summary message
};

// Loaded files found changed on disk at the last activation or reload: the file-change
// panel shows them with its reload icon (the shell counts them).
extern int32_t gChangedFileCount;
