#pragma once
// The built-in keyword sets of the syntax colouring: ten word lists, built into sets once at
// start-up. Each built-in file type uses two of them.
#include "core/key_map.h"

const int kKeywordSets = 10;

// The null-terminated word lists: C++ additions, C, Java, Java classes, SQL, further SQL
// words, HTML tags, CSS property words, JavaScript, JavaScript objects and events.
extern const char *const *const kKeywordLists[kKeywordSets];
// Null until built, or when a set could not be built (it then matches nothing).
extern KeyMap *gKeywordSets[kKeywordSets];

// A set of the words, case-sensitive or not; null after logging when it cannot be built.
KeyMap *newKeywordSet(const char *const *words, bool caseSensitive);
void initKeywordSets();
void freeKeywordSets();
// The length when the set exists and holds the word, else 0.
int keywordSetHas(const char *word, int length, KeyMap *set);
