#pragma once
// The tests that decide which folders and files a walk takes, the wildcard matcher of the
// text commands, the case-insensitive comparisons the whole program shares, and the
// first-line tests that recognise a snapfile or an interleaved-attributes text.
#include <cstdint>

// Flags of matchMask.
enum {
  kMaskSearchSlashParts = 1,  // a part beginning with '\' is searched like any other part
  kMaskEmptyPartFree = 2,     // an empty part ("*x", "**") switches off the end rule
  kMaskExactEnd = 4,          // an end-rule part must reach the very end of the hay
  kMaskQuiet = 8              // prints nothing, whatever the verbosity
};
// Flags of matchstr.
enum { kMatchCase = 1, kMatchAtStart = 4, kMatchAtEnd = 8 };

// Mask tests; the hay of a folder or file decision is the name wrapped in backslashes.
bool matchMask(const char *hay, const char *mask, bool *anyPartHit, int flags, int *position,
               int *length);
int matchFileMasks(const char *name);  // 0 exclude, 1 keep, 2 named explicitly
// The same decision without tracing or printing it, for a look ahead of the walk's own.
int fileMasksVerdict(const char *name);
bool matchDirMasks(const char *path, bool wholePath, bool withPositive);

// Text matcher with '*', '?' and (with slash patterns) backslash escapes.
bool matchstr(const char *hay, const char *pattern, int flags, int *offset, int *length);
bool charMatches(char hayChar, char patternChar, bool caseSensitive, bool literal);
char peekPatternChar(const char *position, int *escapeLength);
char nextPatternChar(const char **cursor, int *escapeLength);
bool findText(const char *hay, const char *text, bool caseSensitive, int *offset);

// The comparisons without case fold through the case map; the mask tests fold through the
// mask map, which also folds accents. Both are ASCII until the host installs its code page's.
void setFoldMaps(const uint8_t *caseMap, const uint8_t *maskMap);

bool equalsNoCase(const char *a, const char *b);
bool startsWithText(const char *text, const char *prefix);
bool startsWithNoCase(const char *text, const char *prefix);
bool endsWith(const char *text, const char *suffix);
int stricmpText(const char *a, const char *b);
int strnicmpText(const char *a, const char *b, int n);
int strnicmpOpt(const char *a, const char *b, int n, bool caseSensitive);
bool containsNoCase(const char *hay, const char *text, int *offset);
bool containsNoCaseWild(const char *hay, const char *pattern, int *offset);
bool endsAtNameEnd(const char *hayPosition, const char *part);
int firstNonBlank(const char *text);

// The list of "number ... name" lines a file-tool command loaded (null: none).
extern const char *gNameNumberList;
int64_t lookupNumberByName(const char *name);

bool isSnapfileHeader(const char *text);
bool isInterleavedAttrText(const char *text);
