#pragma once
// Putting bookmarks back on their lines: after an import or a set load by file name and line,
// after a reload by the remembered text, near the old place or, when allowed, anywhere.

// Both texts without any white space: with whole they must be equal, otherwise the line must
// contain the text. Each side counts at most 4086 characters.
bool sameTextIgnoringBlanks(const char *line, const char *text, bool whole);

// Whether a bookmark's file, shown as an imported name, is the loaded block name: equal, or one
// is the path tail of the other behind a backslash or a colon; case and trailing blanks aside.
bool isSameFileByTail(const char *blockName, const char *importedName);
