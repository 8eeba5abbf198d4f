// Words marked in colour besides the search hits: added and removed by a double CTRL over a
// word, a selection or the word-highlight dialog, in the list shared by all views or in each
// view's own. Also the maximize toggle of a view.
#include <cstdio>
#include <cstring>

#include "settings/config_table.h"
#include "core/masks.h"
#include "core/strings.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/view_operations.h"

namespace {

const int kEntrySize = 20 + 1 + 200 + 1;

// The word of an entry: after its colour word and the blanks behind it.
const char *entryWord(const char *entry) {
  const char *word = entry;
  while (*word && *word != ' ') word++;
  while (*word == ' ') word++;
  return word;
}

int findEntry(StringTable *list, const char *word, bool caseSensitive) {
  for (int i = 0; i < list->size(); i++) {
    const char *listed = entryWord(list->items[i]);
    if (caseSensitive ? !strcmp(listed, word) : equalsNoCase(listed, word)) return i;
  }
  return -1;
}

}  // namespace

int View::toggleHighlight(const char *word, const char *colourWord, bool removeIfPresent, bool showIt) {
  char entry[kEntrySize];
  snprintf(entry, sizeof entry, "%.20s %.200s", colourWord, word);
  StringTable *list = wordHighlightList();
  int found = findEntry(list, entryWord(entry), markCase != 0);
  const char *message = "#word already highlighted.";
  int result = 2;
  if (found < 0) {
    list->insert(entry, -1);
    message = "#word added to highlights.";
    result = 0;
  } else if (removeIfPresent) {
    list->remove(found);
    message = "#word removed from highlights.";
    result = 1;
  }
  if (showIt) showMessage(message, false, false);
  return result;
}

void View::appendHighlight(const char *entry, bool redraw) {
  wordHighlightList()->insert(entry, -1);
  if (!redraw) return;
  if (usesOwnWordHighlights())
    recomposeAndRepaint(24117);
  else
    repaintAllViews(false);
}

// A double CTRL over a word adds it or takes it away again; over blank space it empties the
// list. With per-view lists and SHIFT held every view gets the same change.
void View::toggleHighlightAtMouse(int row, int column, bool allViews) {
  bool found = selectWordAt(row, column, false) == 0;
  if (!found) resetSelection(24117);
  char word[kBookmarkTextSize];
  strcopy(word, state.selectionText, sizeof word);
  bool perView = usesOwnWordHighlights();
  bool first = true;
  forEachView([&](View *each) {
    if (each != this && !(perView && allViews)) return;
    if (!found) {
      each->wordHighlightList()->clear();
      if (first) each->showMessage("#highlights reset.", false, false);
    } else {
      each->toggleHighlight(word, "any", true, true);
      if (first) resetSelection(24117);
    }
    first = false;
    if (perView) each->recomposeAndRepaint(24117);
  });
  if (!perView) repaintAllViews(false);
}

void View::toggleMaximize(bool reset) {
  if (gViewCount < 2) {
    showMessage("(un)maximize requires two views", false, false);
    return;
  }
  maximized = reset ? 0 : !maximized;
  if (gMasterFrame.isMasterMode()) {
    hiddenByMaximize = 0;
    forEachView([&](View *each) {
      if (each != this) {
        each->hiddenByMaximize = maximized;
        if (each->hwnd) ShowWindow(each->hwnd, maximized ? SW_HIDE : SW_SHOWNA);
      }
      each->clearPaintMark();
    });
  }
  gMasterFrame.retile();
}
