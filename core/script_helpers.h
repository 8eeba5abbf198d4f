#pragma once
// Token helpers of the library's script commands.
struct StringTable;

// Skips blanks, TAB, CR and LF, and a '#' right after a LF; keeps the last skipped
// character in *lastChar and sets *passedLineEnd when a LF was passed.
void skipScriptBlanks(char **cursor, char *lastChar, bool *passedLineEnd);
// Advances over one token; double quotes (not after a backslash) switch quoting.
void scanScriptToken(char **cursor, char *lastChar);
// Replaces the placeholders 1 to 9 in the (unquoted) text at the cursor by the parameters
// from first on; 0 nothing replaced (cursor unchanged), 1 empty result, 9 failure;
// otherwise the result is stored in the table and the cursor moves to it.
int substituteScriptParams(char **cursor, StringTable *table, char **parameters, int first, int count);
