/*
 * Keeps the busy kind, its view and its flag in three separate atomics; each is read whole, but
 * the three are no single snapshot.
 */
#include "store/busy_mode.h"

std::atomic<int32_t> gBusyKind;
std::atomic<View *> gBusyView;
std::atomic<uint8_t> gBusyFlag;

void setBusy(int kind, View *view, int flag) {
  gBusyView.store(view, std::memory_order_relaxed);
  gBusyFlag.store((uint8_t)flag, std::memory_order_relaxed);
  gBusyKind.store(kind, std::memory_order_relaxed);
}

void clearBusy() {
  gBusyKind.store(0, std::memory_order_relaxed);
  gBusyFlag.store(0, std::memory_order_relaxed);
  gBusyView.store(nullptr, std::memory_order_relaxed);
}
