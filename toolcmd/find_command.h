#pragma once
// The find command (code 9, "find" and "grep"): the lines of a file that hold every pattern
// of the current "grep" row, with the hits marked.
class Coi;

// 0; a file that cannot be opened is a warning.
int findInFile(Coi *item);
// The attribute line of a line: blanks, with 'i' under every occurrence of every pattern
// (at most size - 1 columns).
void markPatternHits(const char *line, char *marks, int size);
