#pragma once
// The busy flags of the two loader threads, which the GUI thread polls.
#include <atomic>
#include <cstdint>

extern std::atomic<uint8_t> gDirLoadBusy;
extern std::atomic<uint8_t> gFileLoadBusy;

// True while either loader thread runs.
bool isLoadRunning();
