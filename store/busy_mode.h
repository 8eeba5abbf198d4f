#pragma once
// Busy mode: while a load or reload runs only the loading view takes input, and the text
// store's lookups by name and by pointer answer nothing.
#include <atomic>
#include <cstdint>

struct View;

extern std::atomic<int32_t> gBusyKind;  // 0 none, 1 load, 2 reload
extern std::atomic<View *> gBusyView;
extern std::atomic<uint8_t> gBusyFlag;

void setBusy(int kind, View *view, int flag);
void clearBusy();
