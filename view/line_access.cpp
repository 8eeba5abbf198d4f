// The one road by which the rest of the program reads a view's lines: the text store, or
// the list of the Filtered Result View while a filter mode is on.
#include <cstring>

#include "store/text_set.h"
#include "view/view.h"

static bool readsStore(const View *view, int flags) { return (flags & 1) || !view->filterMode; }

const char *View::lineText(int line, int flags) {
  if (readsStore(this, flags)) return textSet->line(line);
  if (line >= 0 && line < filteredCount) return filteredLines[line];
  return "[null5]";
}

const char *View::rawLineText(int line, uint32_t *outAttr, bool raw) {
  if (readsStore(this, raw)) return textSet->lineWithAttr(line, outAttr);
  *outAttr = 0;
  if (line >= 0 && line < filteredCount) return filteredLines[line];
  return "[null6]";
}

// A filtered line has a 16-bit attribute entry: callers get it widened into a word of the
// view, so that reading a whole attribute word never runs past the entry.
uint8_t *View::lineAttr(int line, int flags) {
  if (readsStore(this, flags)) return textSet->lineAttrBytes(line);
  if (line < 0 || line >= filteredCount) return reinterpret_cast<uint8_t *>(emptyAttr);
  filteredAttrWord = filteredAttrs ? filteredAttrs[line] : 0;
  return reinterpret_cast<uint8_t *>(&filteredAttrWord);
}

uint32_t *View::lineAttrWord(int line, bool raw) {
  if (readsStore(this, raw)) return textSet->lineAttr(line);
  return emptyAttr;
}

int View::lineCount(int flags) { return readsStore(this, flags) ? textSet->totalLines : filteredCount; }

int View::clampLine(int line) {
  int count = lineCount(0);
  if (line < 0) return 0;
  return line < count ? line : (count > 0 ? count - 1 : 0);
}

TextBlock *View::lineBlock(int line, TextBlock *hint, int *outIndex, int callerCode) {
  return textSet->blockOfLine(line, hint, outIndex, callerCode);
}

int View::blockIndexOfLine(int line, bool *outMissing) { return textSet->blockIndexOfLine(line, outMissing); }

TextBlock *View::blockOfDisplayLine(int line, const char *text, TextBlock *hint) {
  if (filterMode) return textSet->blockOfPointer(text, hint);
  if (line < 0 || line >= textSet->totalLines) return nullptr;
  return textSet->blockOfLine(line, hint, nullptr, 23120);
}

// Help markup belongs to the store's own help blocks only: a loaded file whose lines carry
// the help syntax type is shown as it is.
bool View::isHelpLine(int line, const char *text, uint8_t attrByte) {
  if (!(attrByte & 8)) return false;
  TextBlock *block = blockOfDisplayLine(line, text, nullptr);
  return block && block->internalHelp;
}

const char *View::displayLineText(int line, int flags) {
  const char *text = lineText(line, flags & 1);
  if (isHelpLine(line, text, lineAttr(line, flags & 1)[0]) &&
      expandHelpMarkup(this, line, text, helpLine, sizeof helpLine, nullptr, 0, -1, nullptr))
    return helpLine;
  return text;
}
