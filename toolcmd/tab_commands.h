#pragma once
// Tabs in text files: the tab scan (code 25) that guesses a file's indentation width, and
// detab (code 4) and entab (code 5), which change files only with "-yes".

// 0, or 9 when the file cannot be opened.
int scanTabs(const char *name);
// 0, 5 (empty, too large, unreadable or holding zero bytes) or 9 (the output cannot be written).
int detabFile(const char *name, const char *outName);
// 0, or 9 when the file cannot be loaded or rewritten.
int entabFile(const char *name, const char *outName);
// The text with tabs as blanks up to the next tab stop, at most size - 1 characters.
void expandTabs(const char *source, int length, char *destination, int size, int tabSize);
