#pragma once
// Configured syntax languages: the "<Language" blocks of the configuration text, their keyword
// matching, the language of a text block, the named syntax colours, and two small text helpers
// the configuration parser uses.
#include <cstdint>

#include "core/tables.h"

const int kLanguageSlots = 1010;
const int kSyntaxColors = 10;
const int kAttributeNameSize = 190;
const int kAttributeValueSize = 590;

struct TextBlock;

// Codes of the keyword groups keys1 to keys6.
enum LanguageCode : char {
  kLanguageKeys1 = 'i',
  kLanguageKeys2 = 'I',
  kLanguageKeys3 = 'k',
  kLanguageKeys4 = 'K',
  kLanguageKeys5 = 'b',
  kLanguageKeys6 = 'c'
};

struct Language {
  char *name = nullptr;
  char *extensions = nullptr;  // lower-cased, with one blank before and after
  char *commentLine = nullptr;
  char *commentStart = nullptr;
  char *commentEnd = nullptr;
  uint8_t markup = 0;  // extends="xml"
  uint8_t nocase = 0;  // opt="nocase"
  int32_t longest = 0;  // of the keywords: no match reaches further into a text
  StringTable keywords;  // sorted, exactly or without case
  LongTable classes;     // per keyword its group bits, 1 << group

  Language() = default;
  ~Language();
  Language(const Language &) = delete;
  Language &operator=(const Language &) = delete;

  // 0, or 9 when memory ran out.
  int addKeywordList(const char *text, int length, int group);
  int addKeyword(const char *token, int group);
};

// Slots of the attributes a block may give, in the parse work space.
enum LanguageAttribute {
  kAttrName,
  kAttrExt,
  kAttrCommentLine,
  kAttrCommentStart,
  kAttrCommentEnd,
  kAttrExtends,
  kAttrOpt,
  kLanguageAttributes
};

struct LanguageTable {
  int32_t count;
  Language *languages[kLanguageSlots];
  // Parse work space: the attribute just read and the values of the block being read.
  char attributeName[kAttributeNameSize];
  char values[kLanguageAttributes][kAttributeValueSize];
  uint8_t given[kLanguageAttributes];
  char groupName[kAttributeValueSize];

  void init();
  void clear();
  // Reads name="value" at the cursor and moves past it and the white space behind; 0 or 1.
  static int parseAttribute(char **cursor, char *nameBuffer, char *valueBuffer);
};

// {name, colour slot of the configuration, default RRGGBB}
struct SyntaxColorRow {
  const char *name;
  int32_t slot;
  uint32_t rgb;
};
extern const SyntaxColorRow gSyntaxColorTable[kSyntaxColors];

// Parses the block at the first "<Language" at or after the cursor, which the caller cut off
// behind its "</Language>"; 0 (also for a skipped language) or an error code with the error
// position. On success the cursor moves past the block. A block past the last slot is
// refused with a message.
int parseLanguageBlock(LanguageTable *table, char **cursor, const char **errorPosition);

// Length of the longest keyword that the text begins with and that ends at a word boundary
// (a keyword ending in a non-word character needs none), or 0; classes receives its group bits.
int keywordAt(const Language *language, const char *text, int32_t *classes);
// keywordAt, and the code of its highest-ranking group (keys6, keys5, keys1 to keys4); the
// code stays as it was when nothing matched.
int keywordClassLetter(const Language *language, const char *text, char *code);
// The language whose extensions hold the block name's extension, or null; caches it in the block.
const Language *languageForText(const LanguageTable *table, TextBlock *block);

// Copies min(length, size - 1) characters and terminates; 3 when the source was longer.
int copyBounded(const char *source, int length, char *destination, int size);
// Logs the prefix and at most 40 characters of the text with its white space collapsed.
void logTextSnippet(const char *text, const char *prefix);
