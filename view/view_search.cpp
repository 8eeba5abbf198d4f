// The view's side of searching: its switches and fold maps go to the interaction layer's
// mask parser and line matcher, which composition and the search run share.
#include <cstring>

#include "settings/config_file.h"
#include "log/message_log.h"
#include "search/line_matcher.h"
#include "view/view.h"

// A mask error is shown at once and held for 1500 ms; the parser has logged it.
int View::parseMasks(int verbose) {
  const char *status = nullptr;
  searchOptions.fastLoad = gConfigFile.fastLoad;
  int rc = ::parseMasks(&searchOptions, &state.findExpr, state.pathMask, &state.pathExpr, verbose != 0, &status);
  if (status) {
    setMessageHold(1500);
    showMessage(status, false, true);
  }
  return rc;
}

bool View::matchLine(const char *text, uint32_t attr, const SearchExpr *expr, const uint8_t *map, int *outOffset,
                     int *outLength, int start, uint64_t *outTerms) {
  return ::matchLine(&searchOptions, text, attr, expr, map, outOffset, outLength, start, outTerms);
}

bool View::matchPathMask(const char *name) {
  if (!state.pathExpr.termCount || !hasFileNames()) return true;
  return ::matchPathMask(&searchOptions, &state.pathExpr, name);
}

// The marker matches no mask text, so the next search selects its files anew.
void View::invalidatePathMatch() {
  pathMatchSet.valid = 0;
  strcpy(pathMatchSet.maskText, "\x01");
}

int View::countAnyHighlights() {
  StringTable *list = wordHighlightList();
  int count = 0;
  for (int i = 0; i < list->size(); i++)
    if (!strncmp(list->items[i], "any ", 4)) count++;
  return count;
}

int View::filterModeOf(bool fileListAsText) const {
  return fileListAsText && filterMode == 2 ? 0 : filterMode;
}
