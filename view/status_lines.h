#pragma once
// The two last screen rows of a view: the find-mask line with the search status and the
// path-mask line with the selected files; the operators in a shown mask; and the length of a
// text in printed lines with the speed of running over it.
#include <cstdint>

#include "log/timing.h"

// Which pair of ScreenLines::maskRanges holds which mask field's cells.
const int kFindMaskRange = 0;
const int kPathMaskRange = 1;

// The tick of the first key typed into any find mask (the message handler sets it) and of
// the first "no hit" shown; 0 until then.
extern int64_t gFirstFindKeyTick;
extern int64_t gFirstNoHitTick;

// Marks operators of a mask text shown in n cells: '1' for operators and '*', 'g' for the
// blank and backslash of an escaped operator and for "**".
void highlightSearchOperators(const char *maskText, char *attributes, int n);
// The text begins with "NOT ", "TAB " or "LS ", or holds an operator between blanks or '*'.
bool maskUsesOperators(const char *text);
// Appends while at least 10 bytes of the buffer stay free; the text never grows beyond
// size - 10 characters.
void appendFormat(char *buffer, int size, const char *format, ...) __attribute__((format(gnu_printf, 3, 4)));

