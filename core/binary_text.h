#pragma once
// Binary-text extraction: the readable words of a binary file cut into short text lines,
// for the snapfile writer, the print command and the binary search; and the character
// tests built on the high-character threshold.
#include <cstdint>

class Coi;

// Bytes above this value (other than 0xFF) count as letters; 255 in the library.
extern uint8_t gHighCharThreshold;

// The stricter test of the commands that rewrite text: a UTF-16 mark, a zero byte, or a
// control byte that no text holds (all but tab, line feed, vertical tab, form feed, carriage
// return, escape and the DOS end mark). Such content is left alone rather than rewritten. A
// file read in pieces is tested piece by piece, the mark only in the one at its start.
bool isBinaryContent(const char *bytes, int64_t length, bool atStart = true);

bool isPrintableChar(unsigned char c);
bool isWordLetter(unsigned char c);
bool isExtractWordChar(unsigned char c);

// Modes of BinaryTextExtractor::run.
enum { kExtractPrint = 1, kExtractSearch = 2, kExtractSnap = 3 };

// At most this many characters of an output line are kept; longer words are cut to it.
const int kExtractLineKeep = 189;

struct BinaryTextExtractor {
  Coi *item;  // borrowed; open for reading
  char prevLine[81];
  uint8_t headerShown;
  char line[200];
  char hitMarks[200];

  explicit BinaryTextExtractor(Coi *item);
  ~BinaryTextExtractor();
  BinaryTextExtractor(const BinaryTextExtractor &) = delete;
  BinaryTextExtractor &operator=(const BinaryTextExtractor &) = delete;

  // 0, or the first nonzero result of a line delivery.
  int run(int mode);
  int emitLine(const char *text, int mode, int lineEnds, bool sawLineEnd);

 private:
  int emitPrintLine(const char *text);
  int emitSnapLine(const char *text);
  int emitSearchLine(const char *text, bool sawLineEnd);
  void printMarked(const char *prefix, const char *text);
};
