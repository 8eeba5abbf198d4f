#pragma once
// The program's dealings with the Windows shell and its surroundings: special folders, its
// own path, the modes chosen by the executable's name, the Explorer registration of archive
// types and the folder popup command, the desktop icon, shell-open and the keypad filter of
// the message loop.
#include <windows.h>

#include <cstdint>

const int kShellMessageSize = 190;

struct ShellIntegration {
  char programFiles[260];
  char message[kShellMessageSize];  // for the setup dialog
  uint8_t messageSet;
  uint32_t comctlVersion, shellVersion;  // major << 16 | minor

  // 0; 10 size below 260; 11 the shell cannot give the folder; 12 no file path; 13 no allocator.
  int specialFolderPath(int folderId, char *out, int size);
  // The Program Files folder (into the own buffer when out is null), empty on failure.
  const char *programFilesPath(char *out, int size);
  bool hasProgramFilesPath() { return programFilesPath(nullptr, 0)[0] != 0; }
  void setMessage(const char *text);
  // The message when one was set (then cleared), else null.
  const char *takeMessage();
  void clearMessage() { messageSet = 0; }
};

extern ShellIntegration gShellIntegration;

// The program's full file name, or null after a logged failure.
const char *ownExePath();
// Portable mode and Linux mode by the executable's name.
void detectModeByExeName();
void detectModeByPath(const char *exePath);
// major << 16 | minor of the library's DllGetVersion, 0 without one.
uint32_t dllVersion(const char *library);
// Stores the versions of comctl32 and shell32, and logs them in trace mode.
void logShellDllVersions();

// The message loop's translation step: keypad digits stay untranslated while a user command
// binds a keypad key. True when the message was translated.
bool translateMessageKeepKeypad(const MSG *message);

// Only web addresses (http, https) and the program's own folders are opened; nothing named
// by loaded text is run. 0 opened, 9 refused or failed (logged).
int shellOpen(const char *target);
bool shellOpenAllowed(const char *target);

// Asks the user, then writes the desktop shortcut "Tarnwell" to the executable: 1 declined,
// else the status of createShortcut (4 exists, 9 or 10 failed: both told in a box).
int createDesktopIcon(HWND owner);

// Called with the root folder of each folder load; its answer is ignored.
int workspaceHook(const char *folder);

// Registration in Explorer, under HKEY_CLASSES_ROOT. Unregistering takes away only what is
// this program's and gives an extension its previous value back whole. Failures leave a
// message for the setup dialog.
bool isArchiveClassRegistered();
bool isExtensionRegistered(const char *extension);
// 0, or 10 when the class could not be written.
int registerArchiveClass();
// 0 gone (or never there), 9 a key could not be deleted.
int unregisterArchiveClass();
// 0, or 11 when a key or value could not be written.
int registerFolderPopup(const char *exePath);
// 0 gone (or never there), 5 the verb key belongs to another program, 9 cannot delete.
int unregisterFolderPopup();
// 0; 5 the key existed and only a new one was wanted; 10 cannot write.
int registerExtension(const char *extension, bool onlyIfNew);
// 0 the extension no longer points to this program, 9 cannot change it.
int unregisterExtension(const char *extension);
// Group 1 zip, 2 jar family, 3 tar family, 4 xpi: 0, 9 for another group, else the first
// failure of an extension.
int registerExtensionGroup(int group, bool on);
