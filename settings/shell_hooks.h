#pragma once
// What the settings and the text store ask of the program shell and the views above them:
// slots the shell fills (app/shell_hooks.cpp), the way the library reaches its host.
struct ShellHooks {
  const char *(*ownExePath)();
  // The Program Files folder into out, empty on failure.
  const char *(*programFilesPath)(char *out, int size);
  // 0; otherwise the folder is not known (see ShellIntegration::specialFolderPath).
  int (*specialFolderPath)(int folderId, char *out, int size);
  bool (*isArchiveClassRegistered)();
  bool (*isExtensionRegistered)(const char *extension);
  bool (*isLoadRunning)();
  // "infopage": 0, or 9 when the address is refused (the old one stays).
  int (*setInfoPageAddress)(const char *address);
};

extern ShellHooks gShellHooks;
