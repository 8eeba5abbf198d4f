#pragma once
// Archives walked in one pass: the reader calls the select and deliver callbacks for every
// entry; plain entries go straight to the per-file dispatcher, nested archives and folder
// entries into the content cache, where the tree walker finds them as the archive's
// children. Also the list callback, whole-entry extraction and the DOS time conversion.
#include <cstdint>

class Coi;
struct ZipReader;

// Archives nested deeper than this (archive separators in the name) are neither walked nor
// listed: an archive that holds itself would otherwise unpack without end.
const int kMaxArchiveNesting = 8;

// Extracts one entry of the parent whole into a new buffer of size + 10 bytes (zero bytes
// behind the content) that the caller frees; the time is 0 for zip entries. 0, the
// reader's code, or 9 after a reported failure.
int loadzipsub(Coi *parent, const char *entryName, char **buffer, int64_t *size, int64_t *time);
// Milliseconds spent in loadzipsub since the start.
extern int64_t gEntryLoadMs;

int onArchiveListEntry(void *archive, const char *name, uint32_t flags, uint32_t sizeLow, uint32_t sizeHigh,
                       uint32_t timeLow, uint32_t timeHigh, uint32_t attr1, uint32_t attr2);
// 0 take, 1 skip, 2 stop.
int onArchiveSelectEntry(void *archive, const char *name, uint32_t flags, uint32_t sizeLow, uint32_t sizeHigh,
                         uint32_t timeLow, uint32_t timeHigh, uint32_t attr1, uint32_t attr2);
// Owns the buffer from the call on.
int onArchiveDeliverEntry(void *archive, const char *name, uint32_t flags, uint32_t sizeLow, uint32_t sizeHigh,
                          uint32_t timeLow, uint32_t timeHigh, uint32_t attr1, uint32_t attr2, uint8_t *buffer);


// Shared by the list and walk callbacks.
// The number of archive separators in the name: 0 for an archive on disk.
int archiveNestingLevel(const char *name);
// True (with a note) when an archive of this name lies too deep to be opened.
bool archiveNestedTooDeep(const char *name);
// The child name of an entry (a new text the caller frees): parent name, two backslashes and
// the entry path with backslashes; null when memory is short (reported).
char *entryItemName(Coi *parent, const char *entryName);
// The child item of an entry: its child name, the parent as root, the size and the time as
// listing status; null when memory is short (reported).
Coi *makeEntryItem(Coi *parent, const char *entryName, int64_t size, int64_t time);
// The entry time of a callback: a time value for tar (flags bit 0), else a DOS time.
int64_t entryTimeOf(uint32_t flags, uint32_t timeLow, uint32_t timeHigh);
// The item's reader reading the item's held content, or the file of its name when it holds
// none; null when memory is short.
ZipReader *archiveReader(Coi *item);
