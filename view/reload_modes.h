#pragma once
// Bits of the first argument of View::reloadTexts.
enum {
  kReloadManual = 1,  // no scan time limit
  kReloadAuto = 2,    // the auto-reload limit mask and the size delay apply
  kReloadLarge = 4,   // large files too, whatever the size delay
  kReloadAlways = 8,  // without checking for a change
  kReloadQuiet = 16   // no summary message
};
