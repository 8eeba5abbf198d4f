#pragma once
// Wrapping long lines of a text block for reading.
struct TextBlock;

// What kind of text a block holds, for messages; null for a plain file. Up to level 9 the
// intro block counts as the program's own text.
const char *textKindDescription(const TextBlock *block, int level);
