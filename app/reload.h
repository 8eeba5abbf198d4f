#pragma once
// Reloading changed files and wrapping texts in place (View::reloadTexts and its helpers).
#include <cstdint>

#include "store/wrap.h"
#include "view/reload_modes.h"

struct TextSet;

const int kChangeCountMs = 200;
// The loaded files (not the clipboard's texts, nor deleted files) whose time or size changed
// on disk; the count stops after limitMs, so that many files do not hold up an activation.
int countChangedFiles(TextSet *set, int limitMs);
