/*
 * Keeps a fixed band of printable text taken from the lines being loaded. loadLineCallback calls
 * add until writePos reaches kLoadPreviewSize, and rowText cuts the band into rows of the
 * painter's width.
 */
#include "store/load_preview.h"

#include "core/init_order.h"
#include "core/numbers.h"

#include <cstring>

TARN_APP_GLOBAL LoadPreviewText gLoadPreviewText;

LoadPreviewText::LoadPreviewText() : writePos(0), skipCount(0), previewMode(0), startTick(0) {
  memset(text, ' ', kLoadPreviewSize);
  memset(text + kLoadPreviewSize, 0, sizeof text - kLoadPreviewSize);
}

void LoadPreviewText::add(const char *line, int length) {
  int pos = writePos.load(std::memory_order_relaxed);
  if (pos >= kLoadPreviewSize) return;
  int skip = skipCount.load(std::memory_order_relaxed);
  // Each call made while skipCount is above zero uses up one count and adds no text.
  if (skip > 0) {
    skipCount.store(skip - 1, std::memory_order_relaxed);
    return;
  }
  if (length < 0) length = (int)strlen(line);
  bool inBreak = false;
  for (int i = 0; i < length && pos < kLoadPreviewSize; i++) {
    unsigned char c = line[i];
    if (c >= 32 && c <= 126) {
      text[pos++] = c;
      inBreak = false;
    } else if (c == '\n' || c == '\r' || c == '\t') {
      // A run of breaks within one call gives one blank: "a\r\n\tb" becomes "a b".
      if (!inBreak) text[pos++] = ' ';
      inBreak = true;
    }
  }
  writePos.store(pos, std::memory_order_relaxed);
}

int64_t LoadPreviewText::age() const { return getTickCount64() - startTick; }

const char *LoadPreviewText::rowText(int row, int *width) const {
  if ((int64_t)(row + 1) * *width > kLoadPreviewSize) {
    *width = 0;
    return text;
  }
  return text + row * *width;
}
