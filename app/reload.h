#pragma once
// Reloading changed files and wrapping texts in place (View::reloadTexts and its helpers).
#include <cstdint>

#include "store/wrap.h"
#include "view/reload_modes.h"

struct TextSet;

// Loaded files found changed on disk at the last activation or reload: the file-change
// panel shows them with its reload icon.
extern int32_t gChangedFileCount;
const int kChangeCountMs = 200;
// The loaded files (not the clipboard's texts, nor deleted files) whose time or size changed
// on disk; the count stops after limitMs, so that many files do not hold up an activation.
int countChangedFiles(TextSet *set, int limitMs);
