#pragma once
// The library's globals that no single part owns, the case-fold table, and the calls with
// which the host cleans the library up after loads and at exit.
#include <cstdint>

#include "core/coi_table.h"
#include "core/key_map.h"
#include "core/tables.h"

extern KeyMap gVisitedUrls;      // URLs the HTTP client fetched already
extern CoiTable gListedFiles;    // the sorted lines of the list command
extern StringTable gExitList;    // commands of the scripts to run at exit
extern uint8_t gCaseFoldTable[256];

// Entry i is i, except the ASCII and Latin-1 capitals, which map to their small letters.
void buildCaseFoldTable(uint8_t *table);
int hasExplicitFiles();
// Flag 1 at shutdown, 0 between loads.
void clearToolCaches(int flag);
void clearToolLists();
void shutdownToolLibrary();
