#pragma once
// The code page's accent groups: each base letter with its capital and accented forms, and
// three punctuation groups. They give every character a class bit in bits 8..31 (a search
// term can skip a line that lacks one of its classes) and make the folding maps of case,
// accent and punctuation insensitive searches.
#include <cstdint>

const int kFoldTableSize = 266;

struct CodePageTable {
  int32_t codePage;
  const char *description;      // "central europe", "western europe", or empty
  const unsigned char *groups;  // the accent group table in use
  uint32_t classWords[256];

  // Quietly the 1252 groups, until the start-up names the system's code page.
  CodePageTable();
  void init(int systemCodePage);
  const unsigned char *groupTable();

private:
  void fill(int systemCodePage);
};

extern CodePageTable gCodePageTable;

// The text followed by the code page in use, or by its not being supported.
const char *showCodePageInfo(const char *text);

uint32_t textClassMask(const char *text);
// Fills the first 256 entries of a map of kFoldTableSize bytes.
void buildFoldTable(uint8_t *table, bool keepCase, bool keepAccents, bool keepPunctuation);
// Case folded, accents and punctuation kept: a view's default map.
struct FoldTable {
  uint8_t map[kFoldTableSize];
  void init();
};
void mapChars(const uint8_t *table, char *text);
bool isWordChar(unsigned char c);
bool isSelectWordChar(unsigned char c);
