/*
 * Finds the program's own path and the shell's folders, picks modes from that path, and opens or
 * creates things through the shell. ownExePath feeds the mode detection, the folder check behind
 * shellOpen and the desktop icon. Library versions and a message to be taken once are kept in
 * gShellIntegration, while detected modes go into gVerbose and gConfigFile. Failures come back as
 * null, an empty text, zero or a status.
 */
#include "app/shell_integration.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstring>

#include "settings/config_file.h"
#include "app/desktop_shortcut.h"
#include "log/message_log.h"
#include "core/init_order.h"
#include "core/strings.h"
#include "core/tree_walker.h"

TARN_APP_GLOBAL ShellIntegration gShellIntegration;

// SHGetPathFromIDListA takes no size and may write MAX_PATH characters, hence the check first. The
// shell allocated the ID list, so its own allocator must free it.
int ShellIntegration::specialFolderPath(int folderId, char *out, int size) {
  if (size < MAX_PATH) return 10;
  LPITEMIDLIST location = nullptr;
  if (SHGetSpecialFolderLocation(nullptr, folderId, &location) != S_OK || !location) return 11;
  bool ok = SHGetPathFromIDListA(location, out);
  IMalloc *allocator = nullptr;
  if (SHGetMalloc(&allocator) != S_OK || !allocator) return 13;
  allocator->Free(location);
  allocator->Release();
  return ok ? 0 : 12;
}

const char *ShellIntegration::programFilesPath(char *out, int size) {
  char *target = out ? out : programFiles;
  int targetSize = out ? size : (int)sizeof programFiles;
  // specialFolderPath refuses less than MAX_PATH, so this buffer lets callers pass a smaller one.
  char found[MAX_PATH];
  if (specialFolderPath(CSIDL_PROGRAM_FILES, found, sizeof found)) found[0] = 0;
  strcopy(target, found, targetSize);
  return target;
}

void ShellIntegration::setMessage(const char *text) {
  strcopy(message, text, sizeof message);
  messageSet = 1;
}

const char *ShellIntegration::takeMessage() {
  if (!messageSet) return nullptr;
  messageSet = 0;
  // The pointer shows the member buffer, which the next setMessage overwrites.
  return message;
}

const char *ownExePath() {
  static char path[262];
  DWORD length = GetModuleFileNameA(nullptr, path, 261);
  // A cut path returns the size given, 261, so the longest path answered has 260 characters. The
  // static buffer is shared by later calls.
  if (!length || length >= 261) {
    logMessage("cannot find own executable path (%ld)", (long)GetLastError());
    return nullptr;
  }
  return path;
}

void detectModeByPath(const char *exePath) {
  if (!exePath) return;
  if (strstr(exePath, "TarnZipPortable.exe")) {
    gVerbose.portable = 1;
    logMessage("using PortableApps mode.");
    return;
  }
  const char *name = strrchr(exePath, '\\');
  if (!name) return;
  // The backslash is still in front: C:\bin\twziplx.exe is compared as \twziplx.exe, case
  // included.
  if (!strcmp(name, "\\twzip") || !strcmp(name, "\\twzip-linux.exe") || !strcmp(name, "\\twziplx.exe")) {
    gConfigFile.linuxMode = 1;
    setColonNegation();
    logMessage("linux mode by binary name");
  }
}

void detectModeByExeName() { detectModeByPath(ownExePath()); }

uint32_t dllVersion(const char *library) {
  HMODULE module = LoadLibraryA(library);
  if (!module) return 0;
  typedef HRESULT(CALLBACK * GetVersionFunction)(DLLVERSIONINFO *);
  FARPROC entry = GetProcAddress(module, "DllGetVersion");
  DLLVERSIONINFO info = {};
  info.cbSize = sizeof info;
  uint32_t version = 0;
  // Version 6.10 gives 0x6000A. FreeLibrary must wait until the call is done, since entry points
  // into the library.
  if (entry && SUCCEEDED(((GetVersionFunction)(void (*)(void))entry)(&info)))
    version = info.dwMajorVersion << 16 | (info.dwMinorVersion & 0xFFFF);
  FreeLibrary(module);
  return version;
}

void logShellDllVersions() {
  gShellIntegration.comctlVersion = dllVersion("comctl32.dll");
  gShellIntegration.shellVersion = dllVersion("shell32.dll");
  if (!gVerbose.trace) return;
  logMessage("comctl32 = %lxh", (unsigned long)gShellIntegration.comctlVersion);
  logMessage("shell32 = %lxh", (unsigned long)gShellIntegration.shellVersion);
}

// TranslateMessage would post a character message for the digit as well, so the key would also
// arrive as typed text.
bool translateMessageKeepKeypad(const MSG *message) {
  bool keyMessage = message->message == WM_KEYDOWN || message->message == WM_KEYUP;
  if (keyMessage && gConfigFile.keypadUsed && message->wParam >= VK_NUMPAD0 && message->wParam <= VK_NUMPAD9)
    return false;
  return TranslateMessage(message) != 0;
}

namespace {

bool isWebAddress(const char *target) {
  if (_strnicmp(target, "http://", 7) && _strnicmp(target, "https://", 8)) return false;
  // Read as unsigned, bytes above 0x7F pass; as signed char they would compare below the blank and
  // be refused.
  for (const unsigned char *p = (const unsigned char *)target; *p; p++)
    if (*p <= ' ' || *p == '"' || *p == 0x7F) return false;
  return true;
}

// The folder part of a file name, without its last backslash.
void folderOf(const char *file, char *out, int size) {
  strcopy(out, file, size);
  // C:\Tools\tarn.exe gives C:\Tools; a name without a backslash gives an empty text, which
  // sameFolder never matches.
  char *slash = strrchr(out, '\\');
  *(slash ? slash : out) = 0;
}

bool sameFolder(const char *a, const char *b) {
  size_t la = strlen(a), lb = strlen(b);
  while (la && a[la - 1] == '\\') la--;
  while (lb && b[lb - 1] == '\\') lb--;
  return la && la == lb && !_strnicmp(a, b, la);
}

bool isOwnFolder(const char *target) {
  if (!isDirectory(target)) return false;
  char folder[kConfigPathSize];
  const char *exe = ownExePath();
  if (exe) {
    folderOf(exe, folder, sizeof folder);
    if (sameFolder(target, folder)) return true;
  }
  // The configuration file's folder counts as own too, even when the executable's path is unknown.
  folderOf(gConfigFile.path, folder, sizeof folder);
  return sameFolder(target, folder);
}

}  // namespace

bool shellOpenAllowed(const char *target) { return target && (isWebAddress(target) || isOwnFolder(target)); }

int shellOpen(const char *target) {
  if (!shellOpenAllowed(target))
    return logError(0, "not opened, neither a web address nor an own folder: %.120s", target ? target : "") + 9;
  // ShellExecuteA reports success by a value above 32, not by zero.
  INT_PTR result = (INT_PTR)ShellExecuteA(nullptr, "open", target, nullptr, nullptr, SW_SHOWNORMAL);
  if (result <= 32) return logError(0, "cannot open %.120s (%ld)", target, (long)result) + 9;
  return 0;
}

int createDesktopIcon(HWND owner) {
  if (showConfigBox(
          "Make sure that tarn.exe is located in a folder\nother than the desktop, otherwise you will end up\n"
          "with two icons.\n\nDo you want to create an icon now?\n",
          "Tarnwell Desktop Icon Creation", MB_YESNO) != IDYES)
    return 1;
  const char *exe = ownExePath();
  // Still 9 when the own path is unknown, which brings the failure box below.
  int status = 9;
  if (exe) {
    char folder[MAX_PATH];
    folderOf(exe, folder, sizeof folder);
    status = createShortcut(owner, exe, "Tarnwell", folder, nullptr);
  }
  if (status >= 1 && status <= 5) showConfigBox("shortcut icon already exists.", "info", MB_OK);
  if (status > 5) showConfigBox("shortcut icon creation failed.", "error", MB_OK);
  return status;
}

int workspaceHook(const char *folder) {
  if (gVerbose.trace) logMessage("workspace: %s", folder ? folder : "");
  return 0;
}
