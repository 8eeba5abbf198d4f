#pragma once
// What the text store asks of the views above it while a load runs: slots the view layer
// fills (view/store_hooks.cpp), the way the library reaches its host.
class Coi;

struct StoreHooks {
  // Shows the load's progress in the loading view.
  void (*showLoadProgress)(Coi *item, unsigned long files, unsigned long lines, unsigned long megabytes, int skipped,
                           const char *skippedExts);
  // Handles the waiting window messages, so the GUI stays alive during a load.
  void (*pumpMessages)();
};

extern StoreHooks gStoreHooks;
