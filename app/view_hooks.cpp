// Filled by the linker, before any code runs, so the views and their tests find every slot set.
#include "view/view_hooks.h"

#include "app/load_commands.h"
#include "app/loader_threads.h"
#include "app/session_save.h"
#include "app/setup_dialog.h"
#include "app/shell_integration.h"
#include "interact/bookmark_set_file.h"

ViewHooks gViewHooks = {isLoadRunning,     shellOpen,         shellOpenAllowed,  createDesktopIcon,   isSetupDialogOpen,
                        existingBookmarkSets, bookmarkSetsInUse, chooseFile, chooseSaveFile, saveSession,
                        saveAtSessionEnd};
