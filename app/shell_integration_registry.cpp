// The Explorer registration: the archive class, the extensions that point to it (with a
// backup of what they pointed to before) and the folder popup command.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/shell_integration.h"

namespace {

// Both the class key's name and the default value that marks an extension as this program's; with
// another text, extensions registered before would no longer be recognised.
const char kArchiveClass[] = "TarnwellArchive";
const char kBackupValue[] = "TarnwellBackupEntry";
const char kClassText[] = "Tarn Browsable Archive";
// Also the ownership mark of the folder popup: unregisterFolderPopup leaves the key alone when its
// default value differs from this text.
const char kVerbText[] = "Browse with Tarnwell";
const char kClassVerbKey[] = "TarnwellArchive\\shell\\open";
const char kClassCommandKey[] = "TarnwellArchive\\shell\\open\\command";
const char kFolderVerbKey[] = "Folder\\shell\\Tarn";
const char kFolderCommandKey[] = "Folder\\shell\\Tarn\\command";

// Unused places of a row are null, which ends the loop in registerExtensionGroup; a row holds at
// most 6 names.
const char *const kExtensionGroups[4][6] = {
    {".zip"}, {".jar", ".ear", ".war", ".aar"}, {".tar", ".gz", ".tgz", ".tbz2", ".bz2"}, {".xpi"}};

// A whole registry value with its type; data is null when the value does not exist. Two
// zero bytes follow the data, so a string value always ends.
struct RegistryValue {
  DWORD type = 0;
  DWORD size = 0;
  char *data = nullptr;

  // The first query gets type and size, the second the bytes. An existing but empty value still
  // has data, unlike a missing one; a failure of the second query counts as missing.
  RegistryValue(HKEY key, const char *name) {
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return;
    data = (char *)calloc(size + 2, 1);
    if (data && RegQueryValueExA(key, name, nullptr, &type, (BYTE *)data, &size) != ERROR_SUCCESS) {
      free(data);
      data = nullptr;
    }
  }
  ~RegistryValue() { free(data); }
  RegistryValue(const RegistryValue &) = delete;
  RegistryValue &operator=(const RegistryValue &) = delete;

  bool isText(const char *text) const {
    return data && (type == REG_SZ || type == REG_EXPAND_SZ) && !strcmp(data, text);
  }
  // Writes type and bytes as they were read, without the two added zeros, so a binary or
  // REG_EXPAND_SZ value comes back unchanged. Callers check data first.
  bool writeTo(HKEY key, const char *name) const {
    return RegSetValueExA(key, name, 0, type, (const BYTE *)data, size) == ERROR_SUCCESS;
  }
};

bool setText(HKEY key, const char *name, const char *text) {
  return RegSetValueExA(key, name, 0, REG_SZ, (const BYTE *)text, (DWORD)strlen(text) + 1) == ERROR_SUCCESS;
}

// Creates the key under HKEY_CLASSES_ROOT when needed and sets its default value.
bool setDefaultText(const char *path, const char *text) {
  HKEY key;
  // Missing parent keys are created as well, so a command key can be written before its verb key.
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  bool ok = setText(key, nullptr, text);
  RegCloseKey(key);
  return ok;
}

bool keyExists(const char *path) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

bool defaultIs(const char *path, const char *text) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  bool same = RegistryValue(key, nullptr).isText(text);
  RegCloseKey(key);
  return same;
}

int failure(const char *text, int status) {
  gShellIntegration.setMessage(text);
  return status;
}

// Deletes the keys in order; a key that still holds subkeys of others stays.
void deleteKeys(const char *const *paths, int count) {
  // RegDeleteKeyA refuses a key with subkeys, so callers list children before parents. Results are
  // ignored here; callers look afterwards whether the top key is gone.
  for (int i = 0; i < count; i++) RegDeleteKeyA(HKEY_CLASSES_ROOT, paths[i]);
}

// Gives the key its previous default value back, or takes this program's away; only the
// default value may be left, then *deleteKey says that the key can go.
int removeOwnDefault(HKEY key, const RegistryValue &backup, bool *deleteKey) {
  // A backup naming the own class is no earlier owner, and restoring it would register the
  // extension again. The old value is written before its backup is deleted, so a failed write
  // leaves the backup in place.
  if (backup.data && !backup.isText(kArchiveClass)) {
    if (!backup.writeTo(key, nullptr)) return failure("cannot change registry", 9);
    RegDeleteValueA(key, kBackupValue);
    return 0;
  }
  if (backup.data) RegDeleteValueA(key, kBackupValue);
  // Counted after the backup is gone. With the default value alone, values is 1 and the key can
  // go; with a Content Type beside it, values is 2 and only the default value is deleted.
  DWORD subkeys = 0, values = 0;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                       nullptr) != ERROR_SUCCESS)
    return failure("cannot change registry", 9);
  *deleteKey = !subkeys && values <= 1;
  if (!*deleteKey && RegDeleteValueA(key, nullptr) != ERROR_SUCCESS) return failure("cannot change registry", 9);
  return 0;
}

}  // namespace

bool isArchiveClassRegistered() { return keyExists(kClassVerbKey); }

bool isExtensionRegistered(const char *extension) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, extension, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  bool registered =
      RegistryValue(key, nullptr).isText(kArchiveClass) || RegistryValue(key, kBackupValue).isText(kArchiveClass);
  RegCloseKey(key);
  return registered;
}

int registerArchiveClass() {
  const char *exe = ownExePath();
  char command[MAX_PATH + 16];
  if (!exe) return failure("cannot find own executable path", 10);
  // A path of 260 characters becomes 267 with the quotes and the argument, plus the zero, and fits
  // the 276 bytes. The quotes keep a path with blanks in one piece.
  snprintf(command, sizeof command, "\"%s\" \"%%1\"", exe);
  if (!setDefaultText(kClassCommandKey, command) || !setDefaultText(kArchiveClass, kClassText) ||
      !setDefaultText(kClassVerbKey, kVerbText))
    return failure("cannot write registry", 10);
  return 0;
}

int unregisterArchiveClass() {
  static const char *const keys[] = {kClassCommandKey, kClassVerbKey, "TarnwellArchive\\shell", kArchiveClass};
  deleteKeys(keys, 4);
  return keyExists(kArchiveClass) ? failure("cannot change registry", 9) : 0;
}

int registerFolderPopup(const char *exePath) {
  char command[1014];
  // snprintf returns the length it wanted to write, so a result of 1014 or more means the command
  // was cut.
  if (snprintf(command, sizeof command, "\"%s\" \"%%L\"", exePath) >= (int)sizeof command)
    return failure("program path too long", 11);
  if (!setDefaultText(kFolderVerbKey, kVerbText) || !setDefaultText(kFolderCommandKey, command))
    return failure("cannot write registry", 11);
  return 0;
}

int unregisterFolderPopup() {
  if (!keyExists(kFolderVerbKey)) return 0;
  if (!defaultIs(kFolderVerbKey, kVerbText)) return failure("Folder\\shell\\Tarn is not this program's", 5);
  static const char *const keys[] = {kFolderCommandKey, kFolderVerbKey};
  deleteKeys(keys, 2);
  return keyExists(kFolderVerbKey) ? failure("cannot change registry", 9) : 0;
}

int registerExtension(const char *extension, bool onlyIfNew) {
  HKEY key;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CLASSES_ROOT, extension, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, &disposition) !=
      ERROR_SUCCESS)
    return failure("cannot write registry", 10);
  int status = 0;
  // The old default value is saved before it is overwritten, and a failed save stops the change.
  // When .zip already points to the own class nothing is saved, so registering twice keeps the
  // first backup. A key just created has nothing to save.
  if (disposition == REG_OPENED_EXISTING_KEY) {
    RegistryValue previous(key, nullptr);
    if (onlyIfNew)
      status = 5;
    else if (previous.data && !previous.isText(kArchiveClass) && !previous.writeTo(key, kBackupValue))
      status = failure("cannot write registry", 10);
  }
  if (!status && !setText(key, nullptr, kArchiveClass)) status = failure("cannot write registry", 10);
  RegCloseKey(key);
  return status;
}

int unregisterExtension(const char *extension) {
  HKEY key;
  LONG opened = RegOpenKeyExA(HKEY_CLASSES_ROOT, extension, 0, KEY_READ | KEY_WRITE, &key);
  if (opened == ERROR_FILE_NOT_FOUND) return 0;
  if (opened != ERROR_SUCCESS) return failure("cannot change registry", 9);
  int status = 0;
  bool deleteKey = false;
  {
    RegistryValue current(key, nullptr), backup(key, kBackupValue);
    // When another program has taken the extension over, its default value stays and only the old
    // backup is removed.
    if (current.isText(kArchiveClass))
      status = removeOwnDefault(key, backup, &deleteKey);
    else if (backup.data)
      RegDeleteValueA(key, kBackupValue);
  }
  // Closed before the deletion, because a deleted key stays until its last handle is closed.
  RegCloseKey(key);
  if (deleteKey && RegDeleteKeyA(HKEY_CLASSES_ROOT, extension) != ERROR_SUCCESS)
    status = failure("cannot change registry", 9);
  return status;
}

int registerExtensionGroup(int group, bool on) {
  if (group < 1 || group > 4) return 9;
  for (const char *extension : kExtensionGroups[group - 1]) {
    if (!extension) break;
    int status = on ? registerExtension(extension, false) : unregisterExtension(extension);
    // Stops at the first failure; extensions of the group handled before it keep their change.
    if (status) return status;
  }
  return 0;
}
