/*
 * Defines the slots through which a host hooks in, each empty at start, and the stop flag, which
 * starts false.
 */
#include "core/host_callbacks.h"

HostMessageCallback gHostMessageCallback = nullptr;
FileFilterCallback gFileFilterCallback = nullptr;
WholeFileLoader gWholeFileLoader = nullptr;
LineSink gLineSink = nullptr;
ProgressCallback gProgressCallback = nullptr;
HostYesNoCallback gHostYesNoCallback = nullptr;
ItemHook gItemHook = nullptr;
HostPrintCallback gHostPrintCallback = nullptr;

std::atomic<bool> gAbortFlag(false);
