#pragma once
// The text filter's current line with its attribute line (one colour code letter per
// character: a blank the default, 'i' a hit, 'a' replaced text, 'f' a file name, 't' a span
// -within works on), and the separator set of the column forms.

const int kFilterLineSize = 4096;
const int kMaxSeparators = 190;

extern char gFilterLine[kFilterLineSize + 100];
extern char gFilterAttributes[kFilterLineSize + 100];
extern char gSeparators[kMaxSeparators + 1];
extern bool gBlockSeparators;

// Fills the attribute line with the colour code (a blank for 0) over the line's length.
void fillAttrLine(char code);
// Marks the span of the line with the colour code, within the first kFilterLineSize characters.
void markAttributes(int offset, int length, char code);
