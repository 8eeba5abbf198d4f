// Wrapping long lines of a text block for reading. The unwrapped text stays in the block's
// shadow; a wrap only turns blanks into line feeds (and, in stream mode, line feeds inside a
// paragraph into blanks), so text and shadow always have the same length and every wrap
// starts again from the shadow.
#include <cstdlib>
#include <cstring>

#include "log/message_log.h"
#include "store/wrap.h"
#include "store/text_block.h"
#include "store/text_set.h"

const char *TextBlock::whyNotWrappable() const {
  if (attachment) return "text opened by editor(s)";
  if (open) return "text in loading state";
  if (interleavedColor) return "interleaved color text";
  return nullptr;
}

const char *textKindDescription(const TextBlock *block, int level) {
  if (!block->name()) return "text with undefined filename";
  if (!block->text) return "text with missing data";
  if (block->open) return "text in loading state";
  if (block->interleavedColor) return "interleaved color text";
  if (block->internalHelp) return "internal help text";
  if (block->clipboard) return "clipboard text";
  if (block->netLog) return "netlog text";
  if (block->wrapWidth > 0) return "wrapped text";
  if (block->rewrapped) return "rewrapped text";
  if (block->shadowText) return "text with shadow data";
  if (level <= 9 && !strcmp(block->name(), "// intro")) return "tarn internal text";
  return nullptr;
}

static void zerosToLineFeeds(char *text, int64_t length) {
  for (int64_t i = 0; i < length; i++)
    if (!text[i]) text[i] = '\n';
}

void TextBlock::refreshFromShadow() {
  memcpy(text, shadowText, (size_t)length);
  zerosToLineFeeds(text, length);
}

int TextBlock::restoreShadow() {
  if (ownsText) free(text);
  text = shadowText;
  length = shadowLength;
  capacity = shadowCapacity;
  ownsText = 1;
  shadowText = nullptr;
  shadowLength = shadowCapacity = 0;
  zerosToLineFeeds(text, length);
  return indexLines();
}

static inline bool isBlankChar(char c) { return c == ' ' || c == '\t'; }

static inline int advanceColumn(int column, char c, int tabWidth) {
  return c == '\t' ? (column / tabWidth + 1) * tabWidth : column + 1;
}

// The columns of text[from..to], counted from the start of a line.
static int columnsOf(const char *text, int64_t from, int64_t to, int tabWidth) {
  int column = 0;
  for (int64_t i = from; i <= to; i++) column = advanceColumn(column, text[i], tabWidth);
  return column;
}

namespace {

// One pass over a text with line feeds: breaks lines longer than the width at the blank
// before their last word, and in stream mode first joins the lines of a paragraph.
struct WrapPass {
  char *text;
  int64_t length;
  int width, tabWidth;
  bool stream;
  const char *prefix;
  size_t prefixLength;
  int column = 0;
  int64_t candidate = -1;  // start of the last word that follows a blank, -1 none
  int64_t lastBreak = -1;
  int headerLines = 0;     // lines not to touch: the file's header and name lines
  int paragraphEnd = 0;    // line feeds that stay because a paragraph ends there
  bool textSeen = false;   // a non-blank stood on this line: blanks from here on may break it

  // Answers whether the line feed at i stays.
  bool keepsLineFeed(int64_t i) {
    if (!paragraphEnd) {
      const char *next = text + i + 1;
      if (i + 1 == length)
        paragraphEnd = 1;
      else if (next[0] == '\n' || (next[0] == ' ' && next[1] == '\n'))
        paragraphEnd = 2;
    }
    if (!paragraphEnd && !headerLines && stream) return false;
    if (paragraphEnd) paragraphEnd--;
    if (headerLines) headerLines--;
    return true;
  }

  int run() {
    for (int64_t i = 0; i < length; i++) {
      if (text[i] == '\n') {
        if (keepsLineFeed(i)) {
          candidate = -1;
          column = 0;
          textSeen = false;
          continue;
        }
        text[i] = ' ';
      }
      if ((i == 0 || text[i - 1] == '\n') && strncmp(text + i, prefix, prefixLength) == 0) headerLines = 2;
      char c = text[i];
      column = advanceColumn(column, c, tabWidth);
      if (!isBlankChar(c)) {
        if (i > 0 && isBlankChar(text[i - 1]) && textSeen) candidate = i;
        textSeen = true;
      }
      if (!headerLines && column > width && candidate > 0 && breakAt(i)) return 9;
    }
    return 0;
  }

  // The new line keeps the columns of the characters already on it.
  int breakAt(int64_t i) {
    int64_t at = candidate - 1;
    if (at <= lastBreak) return logError(0, "internal #18122802") + 9;
    text[at] = '\n';
    lastBreak = at;
    column = columnsOf(text, candidate, i, tabWidth);
    candidate = -1;
    return 0;
  }
};

}  // namespace

int TextBlock::wrap(int tabWidth) {
  if (tabWidth <= 0) tabWidth = 4;
  if (!text) return logError(0, "cannot wrap the text.") + 9;
  if (wrapWidth <= 0) {
    if (shadowText) return restoreShadow();
    return logError(0, "int. #211231952") + 9;
  }
  if (!shadowText) {
    char *copy = (char *)malloc((size_t)length + 100);
    if (!copy) return reportOutOfMemory(44183, length) + logError(0, "cannot wrap the text.") + 9;
    memcpy(copy, text, (size_t)length);
    copy[length] = 0;
    shadowText = copy;
    shadowLength = length;
    shadowCapacity = length + 100;
  }
  if (shadowLength != length) return logError(0, "internal #18122802") + 9;
  refreshFromShadow();
  uint8_t inUse, namesOnPrefixLine;
  const char *prefix = owner->linePrefix(&inUse, &namesOnPrefixLine);
  WrapPass pass{text, length, wrapWidth, tabWidth, rewrapped != 0, prefix, strlen(prefix)};
  int status = pass.run();
  // A pass that failed half-way leaves the unwrapped text.
  if (status) refreshFromShadow();
  int indexed = indexLines();
  return status ? status : indexed;
}
