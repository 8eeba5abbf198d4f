#include "app/shell_integration.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>

#include "app/config_file.h"
#include "app/message_log.h"
#include "core/init_order.h"
#include "core/strings.h"

TARN_APP_GLOBAL ShellIntegration gShellIntegration;

static const char kArchiveClass[] = "TarnwellArchive";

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
  char found[MAX_PATH];
  if (specialFolderPath(CSIDL_PROGRAM_FILES, found, sizeof found)) found[0] = 0;
  strcopy(target, found, targetSize);
  return target;
}

bool isArchiveClassRegistered() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "TarnwellArchive\\shell\\open", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

static bool valueIsArchiveClass(HKEY key, const char *name) {
  char value[101] = "";
  DWORD size = 100, type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE *>(value), &size) != ERROR_SUCCESS)
    return false;
  value[size < 100 ? size : 100] = 0;
  return !strcmp(value, kArchiveClass);
}

bool isExtensionRegistered(const char *extension) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, extension, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  bool registered = valueIsArchiveClass(key, nullptr) || valueIsArchiveClass(key, "TarnwellBackupEntry");
  RegCloseKey(key);
  return registered;
}

const char *ownExePath() {
  static char path[262];
  DWORD length = GetModuleFileNameA(nullptr, path, 261);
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
  if (!strcmp(name, "\\twzip") || !strcmp(name, "\\twzip-linux.exe") || !strcmp(name, "\\twziplx.exe")) {
    gConfigFile.linuxMode = 1;
    setColonNegation();
    logMessage("linux mode by binary name");
  }
}

void detectModeByExeName() { detectModeByPath(ownExePath()); }
