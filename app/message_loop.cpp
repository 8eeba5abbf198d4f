#include "app/message_loop.h"

#include "app/shell_integration.h"
#include "interact/find_dialog.h"

void dispatchWindowMessage(MSG *message) {
  if (isFindDialogMessage(message)) return;
  translateMessageKeepKeypad(message);
  DispatchMessageA(message);
}

void dispatchPendingMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The quit belongs to the main loop, which is waiting for this load to end.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    dispatchWindowMessage(&message);
  }
}

int runMessageLoop() {
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) dispatchWindowMessage(&message);
  return static_cast<int>(message.wParam);
}
