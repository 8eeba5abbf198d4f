// Filled by the linker, before any code runs, so the ground and its tests find every slot set.
#include "settings/shell_hooks.h"

#include "app/loader_threads.h"
#include "app/shell_integration.h"
#include "view/view_buttons.h"

ShellHooks gShellHooks = {
    ownExePath,
    [](char *out, int size) { return gShellIntegration.programFilesPath(out, size); },
    [](int folderId, char *out, int size) { return gShellIntegration.specialFolderPath(folderId, out, size); },
    isArchiveClassRegistered,
    isExtensionRegistered,
    isLoadRunning,
    setInfoPageAddress,
};
