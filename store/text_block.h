#pragma once
// One loaded text: a buffer of lines that each end in a line feed while the block is open
// and in a zero once it is indexed, with a line table and one attribute word per line.
#include <cstdint>

struct TextSet;
struct TextAttachment;
struct View;

struct TextBlock {
  TextSet *owner;
  char *nameText;
  int64_t fileTime;
  int64_t fileSize;
  int64_t observedSize;
  int64_t changeTick;
  char *text;
  uint8_t ownsText;
  int64_t length;
  int64_t capacity;
  uint8_t open;
  uint8_t interleavedColor;
  uint8_t internalHelp;
  uint8_t clipboard;
  int32_t wrapWidth;
  uint8_t rewrapped;
  uint8_t netLog;
  uint8_t remote;  // an entry of a snapfile from the network: its name is no local file's
  TextAttachment *attachment;
  char *shadowText;
  int64_t shadowLength;
  int64_t shadowCapacity;
  int32_t lineCount;
  int32_t lineSlots;
  // Where the lines start, in about two bytes a line: the offset of every group's first line
  // (a group is 1 << lineShift lines) and each line's distance from it. A group that spans
  // 64 KB or more turns the table into a full offset a line (lineShift 0, no deltas).
  uint32_t *lineGroups;
  uint16_t *lineDeltas;
  uint8_t lineShift;
  // Low byte: the file's syntax type (bit 7 set by colouring); bits 8..31: character classes.
  uint32_t *attrWords;
  uint32_t spareAttr[2];
  int32_t firstLine;
  int32_t endLine;
  int32_t languageCache;

  explicit TextBlock(TextSet *owner);
  ~TextBlock();
  void attach(TextSet *newOwner);
  void reset(int level);
  void clear() { reset(0); }
  void deleteThis() { delete this; }

  const char *name() const { return nameText; }
  int setName(const char *newName);
  bool isOpen() const { return open != 0; }
  int openForAdding();
  int append(const char *line, bool blankEnd, int64_t lineLength = -1);
  int reserve(int64_t newCapacity);
  int close();
  int indexLines(bool *gotFileFields = nullptr);

  // The start of a line of an indexed block, unchecked: the caller knows the index is valid.
  char *lineStart(int index) const {
    return text + lineGroups[index >> lineShift] + (lineDeltas ? lineDeltas[index] : 0);
  }
  // Bytes of the line table and the attribute words.
  int64_t lineTableBytes() const;

  const char *line(int index) const;
  const char *lineWithAttr(int index, uint32_t *attr) const;
  uint32_t *attrPointer(int index);
  int globalLineOf(const char *pointer) const;
  int contentLineCount() const;
  int nameLine(const char *fileName) const;
  int firstContentLine(const char *fileName) const;

  int refreshFileStat();
  int fileChanged(int *code);
  int loadFile(const char *fileName);
  // Takes over a buffer of capacity bytes (more than length) that starts with ":file:".
  int loadFromMemory(const char *newName, char *buffer, int64_t bufferLength, int64_t bufferCapacity);
  int reindexAfterReload();
  int addHeaderLines();
  int attachmentState() const;

  // Wrapping at the wrap width (0 restores the unwrapped text), and re-reading a changed file.
  int wrap(int tabWidth);
  const char *whyNotWrappable() const;
  int reloadFile(View *view);

private:
  void refreshFromShadow();
  int restoreShadow();
  bool hasLine(int index) const;
  int prefixLineOffset(const char *fileName, bool withFirstLine) const;
  int recordLines(bool classes);
  bool recordLineStart(int index, uint32_t offset);
  bool widenLineTable(int recorded);
  int readHeaderFields(bool *gotFileFields);
};

// Set while the text shown is an interleaved-attributes colour text: composition then shows
// each text line's attribute line.
extern uint8_t gColorTextMode;

bool isBlankText(const char *text);
