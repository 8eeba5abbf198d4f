#pragma once
// Bookmark sets 1 to 9, each a whole bookmark list in a file "<bookmark path>.<n>.twbm". A
// file is the signature "TWBKM101", a head record with the entry count "nbm1", then one record
// per entry. A record is a run of tagged fields ended by "bme0": four tag characters whose last
// one gives the type ('1' a 4-byte integer, '2' 8 bytes, '*' a 4-byte length and that many
// bytes, '0' nothing); numbers are big-endian.
#include <cstdint>
#include <cstdio>

const int kFieldBufferSize = 99900;
const int kMaxRecordFields = 100;
const int kMaxBlockLength = 100000;

struct BookmarkSetFile {
  // The record read last: its fields, in file order, in the buffer.
  uint8_t buffer[kFieldBufferSize];
  int32_t fieldAt[kMaxRecordFields];
  int32_t fieldCount;

  // Each writer answers true when every byte was written.
  static bool writeTag(FILE *file, const char *tag);
  static bool writeInt(FILE *file, const char *tag, int32_t value);
  static bool writeString(FILE *file, const char *tag, const char *text);
  static bool writeBlock(FILE *file, const char *tag, const void *bytes, uint32_t length);

  // One record up to the end tag; 0, or 9 for a record that is cut, holds a tag of an unknown
  // type, more than 100 fields or more bytes than the buffer.
  int readFields(FILE *file, const char *endTag);
  // Fields are found by the first three tag characters; the first one wins. Integer readers
  // take a field's first four value bytes and refuse marker fields.
  bool findField(const char *tag, int32_t *out) const;
  bool readInt(const char *tag, int32_t *out) const { return findField(tag, out); }
  bool readByte(const char *tag, uint8_t *out) const;
  // The occurrence-th field of the tag as a text of at most size - 1 characters.
  bool readString(const char *tag, char *out, int size, int occurrence = 0) const;
  // At most size bytes into out, their count into outLength; false for a length above 100,000.
  bool readBlock(const char *tag, void *out, int size, int *outLength) const;

 private:
  const uint8_t *field(const char *tag, int occurrence) const;
};

extern BookmarkSetFile gBookmarkSetFile;

// Bit n-1 set when the file of set n exists.
uint32_t existingBookmarkSets();

struct View;
// Setting 115 names the bookmark file path.
bool bookmarkSetsInUse();
// The caller code of a save at the end of the Windows session, where nobody can answer a
// question: a set file that changed on disk is then kept without asking.
const int kSessionEndSave = 2102;
// Before a load and at exit: saves the current set when sets are in use, one is current and
// the bookmark list has a current entry. 0, or 9 after "cannot write bookmark file", with the
// reason shown in the view and kept for bookmarkSaveProblem. A set file that changed on disk
// since it was read is replaced only when the user says so.
int saveCurrentBookmarkSet(View *view, int callerCode);
// Why the last save wrote nothing, empty when it wrote the set or had nothing to write.
const char *bookmarkSaveProblem();
