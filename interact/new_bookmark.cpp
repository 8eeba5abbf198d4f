// A new entry of the bookmark list from a selected line, from the view's position, or as a
// remark heading. It goes after the current entry (at the top when there is none), or at
// the bottom with setting 122 ("addbmbottom"), and becomes the current one.
#include <cstring>

#include "settings/config_table.h"
#include "store/text_set.h"
#include "core/strings.h"
#include "view/view.h"
#include "view/view_operations.h"

namespace {

int entryCount() {
  int n = 0;
  while (n < kBookmarksUsed && gBookmarkList.slots[n].valid) n++;
  return n;
}

// The line's text without its leading and trailing blanks, as the entry's shown text.
void takeLineText(ViewState *entry, const char *text) {
  strcopy(entry->lineText, text, kBookmarkTextSize);
  text += strspn(text, " \t");
  strcopy(entry->spotText, text, kBookmarkTextSize);
  trimRight(entry->spotText);
}

}  // namespace

int View::storeBookmark(int where, int kind) {
  int count = entryCount();
  if (count >= kBookmarksUsed) {
    showMessageF("bookmark list is full.");
    return 9;
  }
  int line = -1;
  if (kind == 0) line = rawLineOf(where);
  if (kind == 1 || kind == 2) line = rawLineOf(clampLine(state.topLine + focusRowOffset()));
  if (kind != 3 && line < 0) return 9;
  int at = gBookmarkIndex >= 0 && gBookmarkIndex < count ? gBookmarkIndex + 1 : 0;
  if (kind == 1) at = where + 1 < count ? where + 1 : count;
  if (configGetBool(kSettingAddBookmarkBottom)) at = count;
  ViewState *slots = gBookmarkList.slots;
  for (int i = count; i > at; i--) slots[i].copyFrom(slots[i - 1]);
  ViewState &entry = slots[at];
  entry.copyFrom(state);
  entry.valid = 1;
  entry.remark = kind == 3;
  entry.relocateFailed = 0;
  entry.lostFile[0] = 0;
  entry.ignoreSearch = 0;
  if (kind == 3) {
    strcopy(entry.spotText, state.findMask(), kBookmarkTextSize);
    entry.findMask()[0] = 0;
    entry.lineText[0] = 0;
  } else {
    const char *spot = kind == 0 && state.spotText[0] ? state.spotText : nullptr;
    takeLineText(&entry, textSet->line(line));
    if (spot) strcopy(entry.spotText, spot, kBookmarkTextSize);
    int index = -1;
    TextBlock *block = textSet->blockOfLine(line, nullptr, &index, 24113);
    entry.currentLine = line;
    entry.topLine = line > focusRowOffset() ? line - focusRowOffset() : 0;
    entry.fileIndex = index;
    entry.lineInFile = index >= 0 ? line - block->firstLine : 0;
  }
  gBookmarkIndex = at;
  if (gBookmarkSet == -1) gBookmarkSet = 1;
  gBookmarksChanged = 1;
  repaintAllViews(false);
  return 0;
}
