#include "app/loader_threads.h"

std::atomic<uint8_t> gDirLoadBusy;
std::atomic<uint8_t> gFileLoadBusy;

bool isLoadRunning() {
  return gDirLoadBusy.load(std::memory_order_relaxed) || gFileLoadBusy.load(std::memory_order_relaxed);
}
