#pragma once
// Reloading changed files and wrapping texts in place (View::reloadTexts and its helpers).
#include <cstdint>

struct TextBlock;
struct TextSet;

// Bits of the first argument of View::reloadTexts.
enum {
  kReloadManual = 1,  // no scan time limit
  kReloadAuto = 2,    // the auto-reload limit mask and the size delay apply
  kReloadLarge = 4,   // large files too, whatever the size delay
  kReloadAlways = 8,  // without checking for a change
  kReloadQuiet = 16   // no summary message
};

// What kind of text a block holds, for messages; null for a plain file. Up to level 9 the
// intro block counts as the program's own text.
const char *textKindDescription(const TextBlock *block, int level);

// Loaded files found changed on disk at the last activation or reload: the file-change
// panel shows them with its reload icon.
extern int32_t gChangedFileCount;
const int kChangeCountMs = 200;
// The loaded files (not the clipboard's texts, nor deleted files) whose time or size changed
// on disk; the count stops after limitMs, so that many files do not hold up an activation.
int countChangedFiles(TextSet *set, int limitMs);
