// The keys that reach the masks, in the least form until the key bindings arrive: typed
// characters and Delete go to the mask being edited, every key through the view's key ring.
#include <windows.h>

#include "interact/mask_input.h"
#include "interact/message_handler.h"
#include "view/view.h"

LRESULT View::onKeyInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      gLastKeyCode = (int32_t)wParam;
      if (wParam == VK_DELETE) {
        noteKeyTime(kDeleteKey);
        onFindKey(kDeleteKey);
      } else if (wParam == VK_INSERT) {
        noteKeyTime(VK_INSERT);
      }
      return 0;
    case WM_CHAR:
      onCharacter((int)(unsigned char)wParam);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_MENU) gAltDown = 1;
      break;
    case WM_SYSKEYUP:
      break;
    default:
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Ctrl with a letter or the blank belongs to the key bindings; TAB to the switch between the
// masks.
void View::onCharacter(int c) {
  noteKeyTime((signed char)c);
  if (gCtrlDown && (c <= 26 || c == ' ')) return;
  if (c == 13) {
    bool changed = state.hOffset || findAutoResetShown;
    if (state.hOffset)
      state.hOffset = 0;
    else
      findAutoResetShown = 0;
    if (changed) recomposeAndRepaint(24102);
  }
  if (c == '\t') return;
  onFindKey(c);
}
