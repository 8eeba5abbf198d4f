// Output paths are built in two forms at once, the long one and the 8.3 one of volumes that
// take only short names; the short form is the path that is used.
#include "archive/disk_output.h"

#include <sys/stat.h>
#include <sys/utime.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "archive/engine_port.h"
#include "archive/engine_time.h"
#include "archive/extra_field.h"
#include "archive/memory_file.h"
#include "archive/zip_engine.h"
#include "core/masks.h"
#include "core/strings.h"

namespace {

const int kMaxPath = 259;     // a longer file path is cut
const int kMaxDirPath = 257;  // a longer folder path is not created
const uint32_t kAttributeBits = 0x7F;
const uint32_t kDirAttributeBits = 0x6F;

const char *const kDeviceNames[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                    "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                    "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

void freeBuild(UnzipState *state) {
  free(state->buildPath);
  free(state->buildFatPath);
  state->buildPath = state->buildFatPath = nullptr;
  state->buildLength = state->buildFatLength = state->buildCapacity = 0;
}

// Appends text to one form of the path; false when it would not fit.
bool appendText(char *path, int32_t *length, int capacity, const char *text) {
  int add = static_cast<int>(strlen(text));
  if (*length + add >= capacity) return false;
  memcpy(path + *length, text, add + 1);
  *length += add;
  return true;
}

bool appendBoth(UnzipState *state, const char *longText, const char *fatText) {
  return appendText(state->buildPath, &state->buildLength, state->buildCapacity, longText) &&
         appendText(state->buildFatPath, &state->buildFatLength, state->buildCapacity, fatText);
}

// The 8.3 form of a component on a short-name volume, else the component itself.
const char *fatForm(UnzipState *state, const char *component, char *buffer) {
  if (!state->fatNamesOnly) return component;
  char *end = buffer;
  mapToFatName(component, &end);
  return buffer;
}

int setRoot(UnzipState *state, const char *path) {
  if (!path) {
    free(state->rootPath);
    state->rootPath = nullptr;
    state->rootLength = 0;
    return 0;
  }
  if (state->rootPath || !path[0]) return 0;
  char root[kFileNameSize + 4];
  strcopy(root, path, kFileNameSize);
  int length = static_cast<int>(strlen(root));
  bool separator = root[length - 1] == '/' || root[length - 1] == '\\';
  if (separator) root[--length] = 0;
  if (length == 2 && isalpha(static_cast<unsigned char>(root[0])) && root[1] == ':') {
    if (!separator) strcat(root, ".");
  } else if (length && GetFileAttributesA(root) == INVALID_FILE_ATTRIBUTES) {
    if (!state->createDirs) return kMapSkip;
    if (!CreateDirectoryA(root, nullptr)) {
      zipMessage(state, 1, "checkdir:  cannot create extraction directory: %s\n", root);
      return kMapErrorSkip;
    }
  }
  strcat(root, "/");
  state->rootPath = strdup(root);
  if (!state->rootPath) return kCheckdirNoMemory;
  state->rootLength = static_cast<int32_t>(strlen(root));
  return 0;
}

// The drive of a volume-label entry, from the full path, the root or the current folder.
int labelDriveLetter(UnzipState *state, char *letter) {
  if (state->userFullPath >= 2 && state->filename[1] == ':') {
    *letter = state->filename[0];
  } else if (state->rootPath && state->rootLength >= 2 && state->rootPath[1] == ':') {
    *letter = state->rootPath[0];
  } else {
    char current[MAX_PATH + 1];
    DWORD length = GetCurrentDirectoryA(sizeof current, current);
    if (!length || length > kFileNameSize) {
      zipMessage(state, 1, "checkdir warning: current dir path too long\n");
      return kMapTruncated;
    }
    *letter = current[0];
  }
  return 0;
}

int initBuild(UnzipState *state) {
  freeBuild(state);
  state->buildCapacity = 2 * (state->nameLength + state->rootLength) + kFileNameSize;
  state->buildPath = static_cast<char *>(calloc(1, state->buildCapacity));
  state->buildFatPath = static_cast<char *>(calloc(1, state->buildCapacity));
  if (!state->buildPath || !state->buildFatPath) {
    freeBuild(state);
    return kCheckdirNoMemory;
  }
  if (state->currentInfo->volumeLabel) {
    char letter = 0;
    if (int rc = labelDriveLetter(state, &letter)) {
      freeBuild(state);
      return rc;
    }
    int drive = isalpha(static_cast<unsigned char>(letter)) ? toupper(static_cast<unsigned char>(letter)) - 'A' + 1 : 0;
    int mode = state->options.volumeLabels;
    if (mode == 0 || !drive || (mode == 1 && !isFloppyDrive(drive))) {
      freeBuild(state);
      return kMapVolumeLabel;
    }
    state->labelDrive = drive;
  }
  char start[kFileNameSize + 4] = "";
  if (state->userFullPath)
    strcopy(start, state->filename, state->userFullPath + 1);
  else if (state->rootPath)
    strcopy(start, state->rootPath, sizeof start);
  appendBoth(state, start, start);
  state->fatNamesOnly = isVolumeOldFat(state, start[0] ? start : ".");
  return 0;
}

int appendDir(UnzipState *state, const char *component) {
  char fat[kFileNameSize + 4];
  if (!appendBoth(state, component, fatForm(state, component, fat))) return kMapTooLong;
  DWORD attributes = GetFileAttributesA(state->buildFatPath);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (!state->createDirs) {
      freeBuild(state);
      return kMapSkip;
    }
    if (state->buildLength > kMaxDirPath) {
      zipMessage(state, 1, "checkdir error:  path too long: %s\n", state->buildPath);
      return kMapTooLong;
    }
    if (!CreateDirectoryA(state->buildFatPath, nullptr)) {
      zipMessage(state, 1, "checkdir error:  cannot create %s\n                 unable to process %s.\n",
                 state->buildFatPath, state->filename);
      return kMapErrorSkip;
    }
    state->createdDir = 1;
  } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    zipMessage(state, 1, "checkdir error:  %s exists but is not directory\n                 unable to process %s.\n",
               state->buildFatPath, state->filename);
    return kMapErrorSkip;
  }
  return appendBoth(state, "/", "/") ? 0 : kMapTooLong;
}

// Both forms end at kMaxPath characters: the path must fit the entry's name buffer.
int appendName(UnzipState *state, const char *name) {
  char fat[kFileNameSize + 4];
  const char *fatName = state->currentInfo->volumeLabel ? name : fatForm(state, name, fat);
  if (!appendBoth(state, name, fatName)) return kMapTooLong;
  int rc = 0;
  if (state->buildLength > kMaxPath) {
    char whole[2 * kFileNameSize];
    strcopy(whole, state->buildPath, sizeof whole);
    state->buildPath[kMaxPath] = 0;
    state->buildLength = kMaxPath;
    zipMessage(state, 1, "checkdir warning:  path too long; truncating\n                   %s\n                -> %s\n",
               whole, state->buildPath);
    rc = kMapTruncated;
  }
  if (state->buildFatLength > kMaxPath) {
    state->buildFatPath[kMaxPath] = 0;
    state->buildFatLength = kMaxPath;
  }
  return rc;
}

int getPath(UnzipState *state, char *path) {
  if (!state->buildFatPath) return kMapErrorSkip;
  strcopy(path, state->buildFatPath, kFileNameSize);
  freeBuild(state);
  return 0;
}

bool isDeviceName(const char *component) {
  struct _stat64 info;
  if (_stat64(component, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFCHR) return true;
  int length = static_cast<int>(strcspn(component, "."));
  for (const char *device : kDeviceNames)
    if (static_cast<int>(strlen(device)) == length && !strnicmpText(component, device, length)) return true;
  return false;
}

bool setAttributes(UnzipState *state, const char *path, uint32_t attributes, const char *format) {
  if (SetFileAttributesA(path, attributes & kAttributeBits)) return true;
  zipMessage(state, 1, format, static_cast<int>(GetLastError()), path);
  return false;
}

// A directory entry's path: created (attributes set, the created-directory code) or there.
int mapDirectory(UnzipState *state, int result) {
  getPath(state, state->filename);
  char path[kFileNameSize];
  strcopy(path, state->filename, sizeof path);
  int length = static_cast<int>(strlen(path));
  if (length > 1 && path[length - 1] == '/') path[length - 1] = 0;
  uint32_t attributes = state->currentInfo->fileAttributes;
  const char *failure = "\nwarning (%d): could not set file attributes for %s\n";
  if (state->createdDir) {
    if (!state->options.quiet) zipMessage(state, 0, "   creating: %-22s\n", state->filename);
    if (attributes & kDirAttributeBits) setAttributes(state, path, attributes, failure);
    return result | kMapCreatedDir;
  }
  if (state->overwriteMode == 1 && (attributes & kDirAttributeBits)) setAttributes(state, path, attributes, failure);
  return result | kMapSkip;
}

// Cuts a version suffix ";digits" from the end of a name.
void cutVersion(char *name) {
  char *semicolon = strrchr(name, ';');
  if (!semicolon) return;
  for (const char *c = semicolon + 1; *c; c++)
    if (!isdigit(static_cast<unsigned char>(*c))) return;
  *semicolon = 0;
}

int labelVolume(UnzipState *state) {
  char root[4] = {static_cast<char>('A' + state->labelDrive - 1), ':', '\\', 0};
  if (!state->options.quiet) zipMessage(state, 0, "labelling %s %-22s\n", root, state->filename);
  if (!SetVolumeLabelA(root, state->filename)) {
    zipMessage(state, 1, "mapname:  error setting volume label\n");
    return kMapErrorSkip;
  }
  return kMapSkip;
}

// A character of an output name: the blank to '_' where asked, the characters that no
// Windows name holds to '_', control characters dropped (0).
char nameChar(unsigned char c, bool blanksToUnderscores) {
  if (c == ' ') return blanksToUnderscores ? '_' : ' ';
  if (strchr("\"*:<>?\\|", c)) return '_';
  return c < 32 ? 0 : static_cast<char>(c);
}

// Appends one folder component; a result of skip or worse ends the mapping.
int mapFolder(UnzipState *state, char *component, bool *droppedDotDot) {
  maskDeviceName(state, component);
  if (!component[0] || !strcmp(component, ".")) return 0;
  if (!strcmp(component, "..") && !state->options.allowDotDot) {
    *droppedDotDot = true;
    return 0;
  }
  return checkdir(state, component, kCheckdirAppendDir);
}

}  // namespace

int checkdir(UnzipState *state, const char *path, int function) {
  switch (function) {
    case kCheckdirRoot: return setRoot(state, path);
    case kCheckdirInit: return initBuild(state);
    case kCheckdirAppendDir: return appendDir(state, path);
    case kCheckdirAppendName: return appendName(state, path);
    case kCheckdirGetPath: return getPath(state, const_cast<char *>(path));
    case kCheckdirEnd:
      freeBuild(state);
      return setRoot(state, nullptr);
    default: return kMapInvalid;
  }
}

int mapname(UnzipState *state, int renamed) {
  state->createDirs = !state->options.freshen || renamed;
  state->createdDir = state->userFullPath = 0;
  char source[kFileNameSize];
  strcopy(source, state->filename, sizeof source);
  state->nameLength = static_cast<int32_t>(strlen(source));
  const char *walk = source;
  if (renamed) {
    for (char *c = source; *c; c++)
      if (*c == '\\') *c = '/';
    if (source[0] == '/')
      state->userFullPath = 1;
    else if (isalpha(static_cast<unsigned char>(source[0])) && source[1] == ':')
      state->userFullPath = source[2] == '/' ? 3 : 2;
    walk += state->userFullPath;
  } else if (state->options.junkPaths && strrchr(source, '/')) {
    walk = strrchr(source, '/') + 1;
    if (!walk[0]) return kMapSkip;  // a folder entry has nothing left to create
  }
  if (int rc = checkdir(state, nullptr, kCheckdirInit)) return rc;
  bool blanksToUnderscores = state->options.spacesToUnderscores || state->fatNamesOnly;
  bool droppedDotDot = false;
  char component[kFileNameSize + 2];
  int used = 0;
  for (const char *c = walk; *c; c++) {
    unsigned char ch = static_cast<unsigned char>(*c);
    if (ch == '/') {
      component[used] = 0;
      used = 0;
      int rc = mapFolder(state, component, &droppedDotDot);
      if ((rc & 0x7F00) >= kMapSkip) return rc;
      continue;
    }
    if (IsDBCSLeadByte(ch) && c[1] && used < kFileNameSize - 3) {
      component[used++] = *c++;
      component[used++] = *c;
      continue;
    }
    char mapped = nameChar(ch, blanksToUnderscores);
    if (mapped && used < kFileNameSize - 2) component[used++] = mapped;
  }
  component[used] = 0;
  // A last component of dots names no file; it must not climb out of the path either.
  if (!strcmp(component, ".") || (!strcmp(component, "..") && !state->options.allowDotDot)) {
    droppedDotDot = droppedDotDot || component[1] == '.';
    component[0] = 0;
  }
  int result = 0;
  if (droppedDotDot && !state->options.quiet) {
    zipMessage(state, 0, "warning:  skipped \"../\" path component(s) in %s\n", source);
    result = 1;
  }
  if (walk[0] && walk[strlen(walk) - 1] == '/') return mapDirectory(state, result);
  if (!state->options.keepVersions) cutVersion(component);
  maskDeviceName(state, component);
  if (!component[0]) {
    zipMessage(state, 1, "mapname:  conversion of %s failed\n", source);
    return kMapErrorSkip;
  }
  result |= checkdir(state, component, kCheckdirAppendName);
  getPath(state, state->filename);
  if (state->currentInfo->volumeLabel) return result | labelVolume(state);
  return result;
}

void maskDeviceName(UnzipState *, char *component) {
  if (!component[0] || !isDeviceName(component)) return;
  int length = static_cast<int>(strlen(component));
  if (length >= kFileNameSize) return;
  memmove(component + 1, component, length + 1);
  component[0] = '_';
}

void mapToFatName(const char *component, char **build) {
  char *start = *build, *out = start, *lastDot = nullptr;
  for (const char *c = component; *c; c++) {
    char ch = strchr("[]+,;=", *c) ? '_' : *c;
    if (ch == '.' && c == component) {
      if (!c[1]) break;
      if (c[1] == '.' && !c[2]) {
        *out++ = '.';
        *out++ = '.';
        break;
      }
      ch = '_';
    } else if (ch == '.') {
      ch = '_';
      lastDot = out;
    }
    *out++ = ch;
  }
  *out = 0;
  int length = static_cast<int>(out - start);
  if (!lastDot && strcmp(start, "..")) {
    char *underscore = strrchr(start, '_');
    if (underscore) {
      int base = static_cast<int>(underscore - start), extension = length - base - 1;
      if ((base < 8 ? base : 8) + (extension < 3 ? extension : 3) > 8) lastDot = underscore;
    }
    if (!lastDot && length > 8) {
      start[8] = 0;
      out = start + 8;
    }
  }
  if (lastDot) {
    *lastDot = '.';
    int extension = static_cast<int>(out - lastDot - 1);
    if (extension > 3) extension = 3;
    if (lastDot - start > 8) {
      memmove(start + 8, lastDot, extension + 1);
      lastDot = start + 8;
    }
    out = lastDot + 1 + extension;
    *out = 0;
    if (lastDot > start && lastDot[-1] == ' ') lastDot[-1] = '_';
  }
  *build = out;
}

bool isFloppyDrive(int drive) {
  char root[4] = {static_cast<char>('A' + drive - 1), ':', '\\', 0};
  return drive >= 1 && drive <= 26 && GetDriveTypeA(root) == DRIVE_REMOVABLE;
}

int setFileSize(FILE *file, int64_t size) {
  if (!isWinNt()) return 0;
  if (_fseeki64(file, size, SEEK_SET)) return -1;
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  bool done = handle != INVALID_HANDLE_VALUE && SetEndOfFile(handle);
  return _fseeki64(file, 0, SEEK_SET) == 0 && done ? 0 : -1;
}

int getEntryFileTimes(UnzipState *state, FILETIME *modTime, FILETIME *accessTime, FILETIME *createTime) {
  bool local = volumeUsesLocalTime(state, state->filename);
  int32_t times[3] = {0, 0, 0};
  uint32_t dosTime = state->localHeader.dateTime;
  int flags = zipScanExtraTime(state->extraField, state->extraLength, 0, dosTime, times, nullptr);
  if (flags & kExtraModTime) {
    FILETIME *targets[3] = {modTime, accessTime, createTime};
    for (int i = 0; i < 3; i++) {
      if (!(flags & (1 << i))) continue;
      if (local)
        unixTimeToLocalFatFileTime(times[i], targets[i], 0);
      else
        unixTimeToFileTime(times[i], targets[i]);
    }
    return flags & 7;
  }
  if (local) {
    FILETIME localTime;
    DosDateTimeToFileTime(static_cast<WORD>(dosTime >> 16), static_cast<WORD>(dosTime), &localTime);
    LocalFileTimeToFileTime(&localTime, modTime);
  } else {
    unixTimeToFileTime(dosToUnixTime(dosTime), modTime);
  }
  *accessTime = *modTime;
  return 3;
}

void zipCloseOutput(UnzipState *state) {
  if (state->outFile) zipreadClose(state, state->outFile);
  state->outFile = nullptr;
  if (state->options.toStdout) return;
  FILETIME modTime, accessTime, createTime;
  int timeFlags = getEntryFileTimes(state, &modTime, &accessTime, &createTime);
  HANDLE file = CreateFileA(state->filename, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  uint32_t attributes = state->currentInfo->fileAttributes;
  if (attributes & kAttributeBits & ~static_cast<uint32_t>(FILE_ATTRIBUTE_ARCHIVE))
    setAttributes(state, state->filename, attributes, "\nwarning (%d): could not set file attributes\n");
  const uint8_t *block = nullptr;
  uint32_t size = 0;
  if (findSecurityExtraField(state, state->extraField, state->extraLength, &block, &size) &&
      setSecurity(state, state->filename, attributes, block, size) == 79) {
    if (state->options.quiet) zipMessage(state, 1, "%-22s ", state->filename);
    zipMessage(state, 1, " compressed WinNT security data missing (%d bytes)%s", static_cast<int>(size) - 11,
               state->options.quiet ? "\n" : "");
  }
  if (file == INVALID_HANDLE_VALUE) {
    zipMessage(state, 1, "\nCreateFile() error %d when trying set file time\n", static_cast<int>(GetLastError()));
    return;
  }
  if (!SetFileTime(file, (timeFlags & 4) ? &createTime : nullptr, (timeFlags & 2) ? &accessTime : nullptr,
                   (timeFlags & 1) ? &modTime : nullptr))
    zipMessage(state, 0, "\nSetFileTime failed: %d\n", static_cast<int>(GetLastError()));
  CloseHandle(file);
}

int stampFile(const char *path, int32_t time) {
  struct __utimbuf64 times = {time, time};
  return _utime64(path, &times) == 0 ? 0 : -1;
}

int deferDirAttributes(UnzipState *state, DeferredDir **record) {
  *record = nullptr;
  if (!isWinNt()) return 0;
  const uint8_t *block = nullptr;
  uint32_t size = 0;
  if (!findSecurityExtraField(state, state->extraField, state->extraLength, &block, &size)) size = 0;
  size_t nameLength = strlen(state->filename);
  DeferredDir *dir = static_cast<DeferredDir *>(malloc(sizeof(DeferredDir) + size + nameLength + 1));
  if (!dir) return 4;
  dir->next = nullptr;
  dir->security = size ? reinterpret_cast<uint8_t *>(dir + 1) : nullptr;
  if (size) memcpy(dir->security, block, size);
  dir->name = reinterpret_cast<char *>(dir + 1) + size;
  memcpy(dir->name, state->filename, nameLength + 1);
  dir->timeFlags = static_cast<uint32_t>(getEntryFileTimes(state, &dir->modTime, &dir->accessTime, &dir->createTime));
  dir->attributes = state->currentInfo->fileAttributes;
  dir->securityLength = size;
  *record = dir;
  return 0;
}

int setDirAttributes(UnzipState *state, DeferredDir *dir) {
  if (!isWinNt()) return 0;
  int result = 0;
  HANDLE handle = CreateFileA(dir->name, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (dir->securityLength) {
    bool quiet = state->options.quiet;
    if (!quiet) zipMessage(state, 1, " set attrib: %-22s  ", dir->name);
    int rc = setSecurity(state, dir->name, dir->attributes, dir->security, dir->securityLength);
    if (rc == 79) {
      if (quiet) zipMessage(state, 1, "%-22s  ", dir->name);
      zipMessage(state, 1, " compressed WinNT security data missing (%d bytes)%s",
                 static_cast<int>(dir->securityLength) - 11, "\n");
    } else if (!quiet) {
      zipMessage(state, 0, "\n");
    }
    result = rc > 0 ? rc : 0;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    zipMessage(state, 1, "warning: CreateFile() error %d (set file times for %s)\n", static_cast<int>(GetLastError()),
               dir->name);
    return result ? result : 1;
  }
  if (!SetFileTime(handle, (dir->timeFlags & 4) ? &dir->createTime : nullptr,
                   (dir->timeFlags & 2) ? &dir->accessTime : nullptr, (dir->timeFlags & 1) ? &dir->modTime : nullptr)) {
    zipMessage(state, 0, "warning:  SetFileTime() for %s error %d\n", dir->name, static_cast<int>(GetLastError()));
    if (result < 1) result = 1;
  }
  CloseHandle(handle);
  return result;
}
