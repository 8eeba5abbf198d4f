#pragma once
// Wildcard matching of entry and archive names: '*', '?', bracket expressions, '\' escapes.

int zipMatchName(const char *name, const char *pattern, int caseInsensitive);
int zipWildMatch(const char *pattern, const char *name, int caseInsensitive);
int zipIsWild(const char *text);
