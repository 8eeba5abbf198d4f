#pragma once
// Reading a snapfile back: its entries go to the line sink in the writer's own form, a
// header line that begins with ":file:" followed by the name line, whichever of the header
// forms the snapfile uses.
#include <cstdint>

class Coi;

// The line prefix that a collection header names (at most 90 characters of its value, cut
// to the capacity): a snapfile's ",lprefix=" puts names on the next line, its ",prefix=" on
// the prefix line; a cluster's ",prefix=" is followed by "create " and names the file on its
// line. False, with an empty prefix, when the header names none.
bool readCollectionPrefix(const char *header, char *prefix, int capacity, bool *namesOnPrefixLine);

// Set while the entries of a snapfile from the network go to the line sink: their names are
// the snapfile's, not local files, and nothing of the local disk stands for them.
extern uint8_t gSnapEntriesRemote;

// Its entries to the line sink; 0 when done or unreadable (warned), else the sink's result.
int readSnapFile(Coi *item);
