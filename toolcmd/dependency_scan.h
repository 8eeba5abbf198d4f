#pragma once
// The dependency scan: a walk with code 15 collects target names, one with code 14 source
// files; each source is searched for the target names, hits are recorded per target in
// gRefDst, and the lister prints the chain of targets that a start file reaches.
#include <cstdint>

#include "core/named_array.h"
#include "core/tables.h"

class Coi;

// One column per target: row 0 its name, row 1 its hit count, rows 2 to 11 its references.
extern NamedArray gRefDst;
extern StringTable gScanSources;
extern StringTable gScanSourceExts;

const int kMaxRefsPerTarget = 10;

int collectDepTargets(Coi *item);
int collectDepSources(const char *name);
// 0, or 9 on abort or when a relative name is missing.
int scanFileForTargets(const char *sourceName, const char *root, int number, int count);
// Bits of the separator state: 1 a separator is due, 2 it is a tab.
int listDependencies(StringTable &visited, const char *entry, int depth, bool printStart, uint8_t *separatorState);
bool isInStringTable(const StringTable &table, const char *text);
bool isDepWordChar(unsigned char c);
// Empties the targets, the sources and the character table for a new scan.
void clearDependencyScan();
