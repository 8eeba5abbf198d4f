#pragma once
// The text filter's line editing: replace patterns "_src_dst_" applied to the current line,
// search patterns with a leading or trailing '*', and the -form fields that rebuild the line
// from its columns ("$col2", "$-10line", "$(count+1)").

struct StringTable;

// Copies the pattern without a leading and a trailing '*' (wildcards on); 0, or 9 when it
// does not fit the size. *length is the pattern's length in and the copy's length out.
int stripPatternStars(char *destination, int size, const char *pattern, int *length, bool *fromLineStart,
                      bool *toLineEnd, bool *star);
// Applies the replace pattern to the current line, counting replacements; 0 or 9.
int parseReplacePattern(const char *pattern, int *changes, bool atLineStart, bool atLineEnd);
// Reports a pattern the command cannot use and stops further walks; 9.
int printPatternError(const char *kind, const char *pattern, const char *fileName, int lineNumber);
bool isSeparatorChar(char c);
// Rebuilds the current line from the form; 0 or 9.
int formatLineByForm(const char *form, bool blockSeparators, unsigned lineNumber, unsigned outputCount);
// Evaluates the text between a form field's parentheses into result (4,096 bytes): 0, or
// 6 unexpected text, 8 a word too long, 10 text overflow, 11 format overflow, 12 not a number.
int evalFormExpression(const char *start, const char *end, StringTable &columns, unsigned lineNumber,
                       unsigned outputCount, char *result);
