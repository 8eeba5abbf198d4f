// How many messages of each view are in progress: a handler that pumps messages (a load's
// waiting loop, a dialog, a message box) lets its view and others receive messages meanwhile,
// and the program's exit waits until no other view is inside its handler.
#include <windows.h>

#include "log/message_log.h"
#include "interact/message_handler.h"
#include "view/view.h"

KeyMap gWorkers;

namespace {

const int kWaitSteps = 30;
const int kWaitStepMs = 100;

}  // namespace

MessageNestingGuard::MessageNestingGuard(const View *view) : key((int64_t)(intptr_t)view) {
  intptr_t count = (intptr_t)gWorkers.getNum(key);
  gWorkers.putNum(key, (void *)(count + 1));
}

MessageNestingGuard::~MessageNestingGuard() {
  intptr_t count = (intptr_t)gWorkers.getNum(key);
  if (count <= 0) {
    logError(0, "int. #2156606");
  } else if (count == 1) {
    gWorkers.removeNum(key);
  } else {
    gWorkers.putNum(key, (void *)(count - 1));
  }
}

int waitWhileBusy(View *view, const char *word) {
  for (int step = 0; gWorkers.size() > 1; step++) {
    if (step == kWaitSteps) {
      view->showMessage("#busy timeout error", true, false);
      logError(0, "busy timeout reached (%lu)", (unsigned long)gWorkers.size());
      logError(0, "... %s cancelled.", word);
      return 1;
    }
    Sleep(kWaitStepMs);
  }
  return 0;
}
