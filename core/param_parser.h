#pragma once
// The parameter parser: turns "-dir ... -sub ... -file ..." text (the long syntax), a folder
// followed by file masks or a list of names (the short syntax) and parameter files into the
// file set and the explicit files. General options may stand anywhere between.
#include <cstdint>

#include "core/named_array.h"

// Flags of processDirParms: bits 0 and 1 autocomplete the file set (FileSet::autoComplete),
// bit 2 is the command mode of the file-tool commands.
enum { kParamAutoMasks = 1, kParamAutoRoot = 2, kParamCommandMode = 4 };

extern int32_t gTokenCount;
extern uint8_t gAllAbsolute;    // every token of the text is an absolute path
extern uint8_t gPlusDirMasks;   // a '+' folder mask was given
extern NamedArray gGrepPatterns;       // "grep": the words of "-pat"
extern NamedArray gIncludeBinaryExts;  // "incbin": the extensions of "-addbin"

// Both answer 0, or 9 after reported parameter errors.
int processFlatDirParms(const char *firstToken, const char *text, int flags);
int processDirParms(const char *command, int count, char **tokens, int start, int flags, int *endIndex,
                    bool *somethingAdded);
int addSingleDirRoot(const char *name);

void skipBlanksAndComments(char **cursor);
bool hasWildcard(const char *text);
bool endsWithBackslashChar(const char *text);
void trimTrailingBackslashes(char *text);
bool isFileSetOption(const char *text);
// Frees the token lists at library shutdown.
void releaseParamTokens();
