#pragma once
// The per-item archive reader. It lists an archive, reads or loads one entry, or walks all
// entries with a select and a deliver callback. Names that end in a tar ending go to the tar
// reader, all others to the zip engine; the archive is a file, or a buffer held in memory
// (setInput). Results are the engine's codes (0 ok, 1 warning or empty, 2/3 archive errors,
// 4/6 memory, 9 missing or unreadable, 11 nothing matched, 50 entry output refused,
// 51 unexpected end, 80 stopped, 81 refused by method or encryption).
#include <cstdint>

#include "archive/archive_callbacks.h"

struct ZipReader {
  char *archiveName;
  char *entryPath; // with '/' separators
  int32_t done;
  uint8_t *entryBuffer;
  int64_t entrySize;
  uint8_t *readCursor;
  const uint8_t *inputBuffer; // borrowed: the item's held content
  uint32_t inputSize;
  uint32_t inputTimeLow;
  uint32_t inputTimeHigh;
  int32_t failure; // the code of the extraction that made read() fail; 0 when none

  ZipReader();
  ~ZipReader();
  ZipReader(const ZipReader &) = delete;
  ZipReader &operator=(const ZipReader &) = delete;

  void setInput(const void *buffer, int64_t size, int64_t time);
  int list(const char *archive, ArchiveEntryCallback listCallback, void *userItem);
  int opensub(const char *archive, const char *path);
  // Bytes copied, 0 at the end, or -1 when the entry could not be extracted (code in
  // `failure`); the first call extracts the entry whole.
  int read(char *out, int32_t maxBytes);
  // The selected entry whole, in a new buffer for the caller; the time only for tar entries.
  int loadEntry(uint8_t **buffer, uint32_t *size, int64_t *time);
  void releaseBuffer();
  int process(const char *archive, ArchiveEntryCallback selectCallback,
              ArchiveDeliverCallback deliverCallback, void *userItem);
};
