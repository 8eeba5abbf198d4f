#pragma once
// The program's dealings with the Windows shell and its surroundings: special folders, its
// own path, the modes chosen by the executable's name and the archive registration state.
#include <cstdint>

struct ShellIntegration {
  char programFiles[260];

  // 0; 10 size below 260; 11 the shell cannot give the folder; 12 no file path; 13 no allocator.
  int specialFolderPath(int folderId, char *out, int size);
  // The Program Files folder (into the own buffer when out is null), empty on failure.
  const char *programFilesPath(char *out, int size);
  bool hasProgramFilesPath() { return programFilesPath(nullptr, 0)[0] != 0; }
};

extern ShellIntegration gShellIntegration;

bool isArchiveClassRegistered();
bool isExtensionRegistered(const char *extension);
// The program's full file name, or null after a logged failure.
const char *ownExePath();
// Portable mode and Linux mode by the executable's name.
void detectModeByExeName();
void detectModeByPath(const char *exePath);
