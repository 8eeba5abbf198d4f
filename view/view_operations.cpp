// Operations on a view as a whole that the frame and composition call: notifications, the
// focus row, the title with its tiling prefix, the line prefix and the word-highlight list.
#include <cstdio>
#include <cstring>

#include "app/config_keywords.h"
#include "app/config_table.h"
#include "app/text_set.h"
#include "app/word_chars.h"
#include "core/init_order.h"
#include "core/strings.h"
#include "view/master_frame.h"
#include "view/view.h"

StringTable *gGlobalWordHighlights;

int View::notify(int type, int siteCode) {
  switch (type) {
    case 1: {
      int line = state.topLine + focusRowOffset();
      jumpLine = line < lineCount(2) ? line : state.topLine;
      jumpRowOffset = filteredRowOffset;
      break;
    }
    case 2: {
      int top = jumpLine - focusRowOffset();
      int count = lineCount(0);
      state.topLine = top < 0 ? 0 : top >= count ? (count > 0 ? count - 1 : 0) : top;
      setTitle(true, nullptr);
      composeScreen(siteCode);
      repaint(0);
      break;
    }
    case 3: repaint(0); break;
    case 4: composeStatusLines(); break;
    case 5: recomposeAndRepaint(siteCode); break;
    case 6: composeScreen(siteCode); break;
    default: break;
  }
  return 0;
}

int View::focusRowOffset() const {
  if (!gMasterFrame.stackedTiling || rows <= 0) return state.focusOffset;
  switch (state.focusMode & 3) {
    case 0: return 6;
    case 1: return rows / 2;
    case 2: return rows - 8;
    default: return 0;
  }
}

const char *View::textSetPrefix() const { return textSet ? textSet->prefixText() : ""; }

void View::setPrefixFlags(uint8_t inUse, uint8_t onNameLine) {
  prefixInUse = inUse;
  prefixOnNameLine = onNameLine;
  if (inUse) fileHeaders = 1;
  if (!gFixedTabSize) state.tabSize = indentTabSize();
}

const char *View::tilePrefix() const {
  bool right = viewIndex + 1 < gViewCount;
  int r = viewIndex % 3;
  if (gMasterFrame.stackedTiling) return r == 0 ? (right ? "/\\ " : "") : r == 1 ? (right ? "= " : "\\/ ") : "\\/ ";
  return r == 0 ? (right ? "< " : "") : r == 1 ? (right ? "| " : "> ") : "> ";
}

void View::setTitle(bool withPrefix, const char *format, ...) {
  if (format) {
    va_list args;
    va_start(args, format);
    vsnprintf(title, sizeof title, format, args);
    va_end(args);
  }
  if (!withPrefix || !hwnd) return;
  snprintf(prefixedTitle, sizeof prefixedTitle, "%s%.199s", tilePrefix(), title);
  SetWindowTextA(hwnd, prefixedTitle);
  if (gMasterFrame.isMasterMode()) gMasterFrame.setTitle(title);
}

void View::destroyWindow() {
  if (!hwnd) return;
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  DestroyWindow(hwnd);
  hwnd = nullptr;
}

bool View::usesOwnWordHighlights() const { return configGetBool(kSettingLocalHighlight); }

StringTable *View::wordHighlightList() {
  if (usesOwnWordHighlights()) return &wordHighlights;
  if (!gGlobalWordHighlights) gGlobalWordHighlights = new StringTable();
  return gGlobalWordHighlights;
}

// Each word of the text is looked up, folded and between blanks, in the clipboard's folded
// copy: 28 marks a word the clipboard holds, 29 one it does not.
void View::markClipboardWordGroup(const char *text, char *attrRow, int width) {
  const uint8_t *map = searchOptions.findMap;
  char word[192];
  int i = 0;
  while (text[i]) {
    while (text[i] && gNonWordCharTable[map[(uint8_t)text[i]]] && text[i] != '_') i++;
    int start = i;
    while (text[i] && (gWordCharTable[map[(uint8_t)text[i]]] || text[i] == '_')) i++;
    int length = i - start;
    if (length == 0 || i >= width - 10) return;
    if (length > 189) continue;
    word[0] = ' ';
    for (int k = 0; k < length; k++) word[k + 1] = (char)map[(uint8_t)text[start + k]];
    word[length + 1] = ' ';
    word[length + 2] = 0;
    memset(attrRow + start, strstr(clipWordGroup, word) ? 28 : 29, length);
  }
}
