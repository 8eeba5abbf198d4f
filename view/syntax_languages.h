#pragma once
// Configured syntax languages: the "<Language" blocks of the configuration text, the named
// syntax colours, and two small text helpers the configuration parser uses.
#include <cstdint>

const int kLanguageSlots = 1010;
const int kSyntaxColors = 10;

struct Language;
struct TextBlock;

struct LanguageTable {
  int32_t count;
  Language *languages[kLanguageSlots];

  void init();
  void clear();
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
// position. On success the cursor moves past the block.
int parseLanguageBlock(LanguageTable *table, char **cursor, const char **errorPosition);

// Copies min(length, size - 1) characters and terminates; 3 when the source was longer.
int copyBounded(const char *source, int length, char *destination, int size);
// Logs the prefix and at most 40 characters of the text with its white space collapsed.
void logTextSnippet(const char *text, const char *prefix);

// The configured language that colours a block, or null.
Language *languageForText(TextBlock *block);
