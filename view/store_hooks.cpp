// Filled by the linker, before any code runs, so the store and its tests find every slot set.
#include "store/store_hooks.h"

#include "view/loading_screen.h"
#include "view/view.h"

StoreHooks gStoreHooks = {showLoadProgress, pumpMessages};
