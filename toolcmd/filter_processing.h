#pragma once
// The text filter's processing of a line that passed the selection (or a context line):
// replacements, replacements within the spans of a pattern, -where conditions, highlights,
// separators and -form columns, percent coding, code-page conversion and case changes.

// Applies every processing entry of the list in order; 0, or 9 after a reported error. The
// change counter grows with every replacement and every reformatted line.
int parseFilterOptions(char **arguments, int start, int count, int *changes, unsigned lineNumber,
                       unsigned outputCount);
