#pragma once
// The text store: the ordered blocks of everything loaded with one global line numbering.
// A snapfile stream fed line by line becomes one block per file behind a header block.
// Lookups never answer null: a bad index gives the embedded empty block or a placeholder.
#include "store/text_block.h"

#include <cstdint>

const int kTextPrefixSize = 98;

struct TextSet {
  int32_t blockCount;
  int32_t capacity;
  TextBlock **blocks;
  TextBlock **addressIndex;
  uint8_t snapfile;
  uint8_t spareAttrByte;
  uint32_t spareAttrWord;
  TextBlock emptyBlock;
  uint8_t interleavedColor;
  uint8_t prefixInUse;
  uint8_t nameOnPrefixLine;
  char prefix[kTextPrefixSize];
  int32_t prefixLength;
  int32_t totalLines;
  int64_t totalCapacity;
  int64_t totalLength;
  int64_t totalLineSlots;
  int64_t totalLineTableBytes;
  int64_t totalLineCount;
  int32_t cacheStart;
  int32_t cacheEnd;
  int32_t cacheIndex;
  uint8_t cacheErrorLogged;
  int32_t modifiedCount;
  uint8_t changed;

  TextSet();
  ~TextSet();

  // The length, when the caller knows it, spares measuring the line again.
  int addLine(const char *line, bool blankEnd, int64_t length = -1);
  int addText(const char *text);
  void setPrefixFromHeader(const char *header);
  TextBlock *addBlock(TextBlock *block);
  int addFileBlock(const char *fileName, int64_t *lines, int64_t *bytes);
  void beginLoad() {}
  int finish();
  int renumber();
  void clear();
  void dropIndex();
  int reserveBlocks(int newCapacity);

  int fileCount() const { return blockCount > 0 ? blockCount - 1 : 0; }
  int contentLineCount() const;
  int64_t allocatedMb() const { return totalCapacity / 1048576; }
  const char *linePrefix(uint8_t *inUse, uint8_t *namesOnPrefixLine) const;
  const char *prefixText() const { return prefix; }

  TextBlock *blockAt(int index);
  bool findLine(int line);
  bool cachedRangeHolds(int line);
  const char *line(int line);
  const char *lineWithAttr(int line, uint32_t *attr);
  uint8_t *lineAttrBytes(int line);
  uint32_t *lineAttr(int line);
  TextBlock *blockOfLine(int line, TextBlock *hint, int *index, int callerCode);
  int blockIndexOfLine(int line, bool *missing);
  TextBlock *blockOfPointer(const char *pointer, TextBlock *hint);
  TextBlock *findBlockByName(const char *name);
  int countBlocksMatchingMask(const char *mask);
  int modifiedBlockCount();
  void logMemoryStats();

private:
  bool locateLine(int line);
  TextBlock *appendBlock(TextBlock *block, const char *overflowText);
  int buildAddressIndex();
};

extern TextSet gTextSet;

// The record an editor attaches to a block while it edits it; lives until its last unlock.
struct TextAttachment {
  int32_t lockCount;
  char *slots[50];
  char *workBuffer;
  TextBlock *block;
  uint8_t modified;

  TextAttachment();
  ~TextAttachment();
  void lock() { lockCount++; }
  int unlock();
  void attachTo(TextBlock *target);
  int detachFrom(TextBlock *target);
};

extern int32_t gTextAttachmentCount;

int scanSnapfilePrefix(const char *const *lines, uint8_t *types, int count, char *prefixOut,
                       int prefixCapacity, uint8_t *inUse, uint8_t *namesOnPrefixLine);
int setShortTextField(char *field, const char *text, int length);
int setLongTextField(char *field, const char *text, int length);
bool fileMaskMatches(const char *name, const char *mask);
int sameTextTrimmed(const char *a, const char *b, bool keepLeading);
