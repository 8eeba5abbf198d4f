/*
 * Puts a link file on the user's desktop unless the desktop already shows an item of that name.
 * createShortcut finds the desktop folder, has desktopHasItem walk the shell's view of the
 * desktop, and only then lets saveLink fill a shell link object and write it to disk. The shell
 * hands out names in several forms, which takeDisplayName brings into one plain buffer.
 */
#include "app/desktop_shortcut.h"

#include <shlobj.h>

#include <cstdio>
#include <cstring>

#include "log/message_log.h"
#include "app/shell_integration.h"

namespace {

// The text of a display name the shell handed out, freed where the shell allocated it.
void takeDisplayName(STRRET *name, LPCITEMIDLIST item, char *out, int size) {
  // Stays empty for a form not handled below, which displayName then reports as a failure.
  out[0] = 0;
  switch (name->uType) {
    case STRRET_WSTR:
      WideCharToMultiByte(CP_ACP, 0, name->pOleStr, -1, out, size, nullptr, nullptr);
      CoTaskMemFree(name->pOleStr);
      break;
    case STRRET_CSTR:
      snprintf(out, size, "%s", name->cStr);
      break;
    case STRRET_OFFSET:
      // This form carries no string of its own: the name lies inside the item id, uOffset bytes
      // from its start.
      snprintf(out, size, "%s", reinterpret_cast<const char *>(item) + name->uOffset);
      break;
  }
}

bool displayName(IShellFolder *folder, LPITEMIDLIST item, SHGDNF kind, char *out, int size) {
  STRRET name;
  if (folder->GetDisplayNameOf(item, kind, &name) != S_OK) return false;
  takeDisplayName(&name, item, out, size);
  return out[0] != 0;
}

// True when a non-folder item of the desktop shows the name and stands for a real object.
bool desktopHasItem(HWND owner, const char *linkName) {
  IShellFolder *desktop = nullptr;
  // A desktop that cannot be opened or listed counts as not having the item, so the shortcut is
  // still written.
  if (SHGetDesktopFolder(&desktop) != S_OK || !desktop) return false;
  IEnumIDList *items = nullptr;
  bool found = false;
  if (desktop->EnumObjects(owner, SHCONTF_NONFOLDERS, &items) == S_OK && items) {
    LPITEMIDLIST item = nullptr;
    while (!found && items->Next(1, &item, nullptr) == S_OK) {
      char name[MAX_PATH], parsing[MAX_PATH];
      // The name is compared as the shell shows it, without regard to case; the match counts only
      // if the item also yields a parsing name.
      found = displayName(desktop, item, SHGDN_INFOLDER, name, sizeof name) && !_stricmp(name, linkName) &&
              displayName(desktop, item, SHGDN_FORPARSING, parsing, sizeof parsing);
      // Each item id belongs to the caller and is freed before the next one overwrites the
      // pointer, the matching one included.
      CoTaskMemFree(item);
    }
    items->Release();
  }
  desktop->Release();
  return found;
}

int saveLink(const char *file, const char *target, const char *workingFolder, const char *arguments) {
  IShellLinkA *link = nullptr;
  if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                       reinterpret_cast<void **>(&link)) != S_OK ||
      !link)
    return 9;
  if (target) link->SetPath(target);
  link->SetDescription("");
  if (arguments) link->SetArguments(arguments);
  if (workingFolder) link->SetWorkingDirectory(workingFolder);
  IPersistFile *persist = nullptr;
  // Stays 10 unless the interface is there, the path converts and the save succeeds.
  int status = 10;
  if (link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&persist)) == S_OK && persist) {
    WCHAR wideFile[MAX_PATH];
    // IPersistFile takes wide paths only; the conversion answers 0 when the path does not fit into
    // MAX_PATH characters.
    if (MultiByteToWideChar(CP_ACP, 0, file, -1, wideFile, MAX_PATH) && persist->Save(wideFile, TRUE) == S_OK)
      status = 0;
    persist->Release();
  }
  link->Release();
  return status;
}

}  // namespace

int createShortcut(HWND owner, const char *target, const char *linkName, const char *workingFolder,
                   const char *arguments) {
  char desktopPath[MAX_PATH];
  int status = gShellIntegration.specialFolderPath(CSIDL_DESKTOPDIRECTORY, desktopPath, sizeof desktopPath);
  if (status) return logError(0, "cannot find the desktop folder (%d)", status) + 9;
  // Asked before saving, because Save would replace an existing file of that name.
  if (desktopHasItem(owner, linkName)) return 4;
  char file[MAX_PATH];
  // snprintf answers the length the whole path needs, so a value of sizeof file or more means it
  // was cut.
  if (snprintf(file, sizeof file, "%s\\%s.lnk", desktopPath, linkName) >= (int)sizeof file)
    return logError(0, "shortcut name too long: %s", linkName) + 10;
  return saveLink(file, target, workingFolder, arguments);
}
