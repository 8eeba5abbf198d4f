// A click on a link of the built-in help text: web links open in the browser, other links
// show their target line here or in a neighbouring view.
#include <cstring>

#include "view/view_hooks.h"
#include "store/text_set.h"
#include "core/strings.h"
#include "view/view.h"

namespace {

// Rows between the top of the view and a link's target.
const int kLinkRowOffset = 3;
const int kHelpAttrBit = 8;

}  // namespace

int View::followHelpLink(int line, int column, bool otherView, int *outLinkChar, bool testOnly) {
  if (outLinkChar) *outLinkChar = 0;
  int raw = rawLineOf(line);
  if (raw < 0) return 1;
  uint32_t attr = 0;
  const char *text = textSet->lineWithAttr(raw, &attr);
  if (!(attr & kHelpAttrBit) || !textSet->blockOfLine(raw, nullptr, nullptr, 24113)->internalHelp) return 2;
  char expanded[kComposeLineSize], cells[kScreenCells + 2];
  memset(cells, ' ', sizeof cells);
  cells[kScreenCells + 1] = 0;
  int target = -1;
  bool markup = expandHelpMarkup(this, raw, text, expanded, sizeof expanded, cells, sizeof cells, column, &target);
  int linkChar = column >= 0 && column < kScreenCells && (cells[column] == 'l' || cells[column] == 'L') ? cells[column] : 0;
  if (outLinkChar) *outLinkChar = linkChar;
  if (!markup) return linkChar ? 5 : 3;
  if (target < 0) return 4;
  if (target >= lineCount(1)) return 5;
  if (testOnly) return 0;
  const char *open = strstr(text, "<<");
  if (open && startsWith(open + 2, "http://")) {
    if (filterMode) return 1;
    char link[kComposeLineSize];
    strcopy(link, open + 2, sizeof link);
    link[strcspn(link, ">")] = 0;
    if (char *key = strstr(link, "/[")) *key = 0;
    gViewHooks.shellOpen(link);
    return 0;
  }
  int top = target > kLinkRowOffset ? target - kLinkRowOffset : target > 0 ? target - 1 : 0;
  if (otherView) {
    View *right = rightView();
    View *side = viewIndex % 3 == 0 || (viewIndex % 3 == 1 && right) ? right : leftView();
    if (side) sendToLeftView("", top, target, 'l', 0, 24113, side);
    return 0;
  }
  saveHistoryStep("help link", 24113);
  leaveFilterMode(false);
  targetLine = target;
  state.topLine = top;
  recomposeAndRepaint(24113);
  return 0;
}
