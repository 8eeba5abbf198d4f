// The interaction layer's View operations in the least form the frame, the views and
// composition need: window messages reach painting, the frame's commands reach the frame,
// and a close closes. The message handler and the command executor replace these.
#include <cstdlib>
#include <cstring>

#include "app/message_log.h"
#include "app/text_set.h"
#include "core/host_callbacks.h"
#include "view/busy_mode.h"
#include "view/interaction_hooks.h"
#include "view/master_frame.h"
#include "view/view.h"

uint8_t gShiftDown, gCtrlDown, gAltDown;

LRESULT View::onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paint(window, textLeft, textTop);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

int View::executeCommand(int id, int kind, int) {
  switch (id) {
    case 2101:
      if (gViewCount < 2) {
        showMessageF("please create another view first.");
        return 1;
      }
      gMasterFrame.toggleTiling();
      return 1;
    case 2103:
    case 2104:
      gMasterFrame.toggleFrameMode(id == 2104);
      return 1;
    case 2350:
      updateCellMetrics(nullptr, kind);
      return 1;
    case 2351:
      recomposeAndRepaint(kind);
      return 1;
    default:
      return 0;
  }
}

int View::closeOrExit(int flag) {
  if (gBusyKind.load(std::memory_order_relaxed)) {
    gAbortFlag.store(true, std::memory_order_relaxed);
    return 1;
  }
  if (!flag && gViewCount < 2 && !gShiftDown) {
    showMessageF("#Press SHIFT+ESCAPE to close Tarnwell.");
    return 0;
  }
  if (gViewCount >= 2 && !gShiftDown) {
    gMasterFrame.closeView(viewIndex);
    return 2;
  }
  gAbortFlag.store(true, std::memory_order_relaxed);
  destroyWindow();
  PostQuitMessage(0);
  return 2;
}

void View::restartSearchTimer(int) {
  parseMasks(0);
  composeStatusLines();
  repaint(0);
}

void View::leaveFilterMode(bool) {
  free(filteredLines);
  free(filteredAttrs);
  filteredLines = nullptr;
  filteredAttrs = nullptr;
  filteredCount = 0;
  filterMode = 0;
}

int View::fileAtMouse(int, int, TextBlock **) { return 0; }

const char *View::bookmarkFileOf(const ViewState *bookmark, int *outFirstLine) {
  if (!bookmark->valid || !hasFileNames()) return nullptr;
  int line = bookmark->currentLine;
  if (line < 0 || line >= textSet->totalLines) return nullptr;
  TextBlock *block = textSet->blockOfLine(line, nullptr, nullptr, 3104);
  if (!block->name()) return nullptr;
  *outFirstLine = block->firstLine;
  return block->name();
}

int View::editRemark(int) { return 0; }

void View::notifyOptionsChanged() {
  for (int i = 1; i <= gViewCount && gViewTable[i]; i++)
    if (gViewTable[i] != this) gViewTable[i]->notify(3, 0);
}

int View::endEditing(int) { return 0; }

bool View::isIntroText(TextBlock **outBlock) {
  if (gBusyKind.load(std::memory_order_relaxed) || !textSet || textSet->blockCount != 2) return false;
  TextBlock *second = textSet->blockAt(1);
  if (second->name() && !strcmp(second->name(), "// intro")) return true;
  if (outBlock) *outBlock = second;
  return false;
}
