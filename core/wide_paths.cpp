/*
 * Converts path text between the narrow file code page and the wide form that Windows calls take,
 * and lets paths beyond the usual length limit work. Each file function below builds a WidePath
 * for the length of one call and passes its text on. A null text means the conversion failed with
 * the last error set, and the function answers with its own failure value. The opposite direction
 * has two forms: an exact one for names that will be used again and an escaped one that spells out
 * what is not plain ASCII.
 */
#include "core/wide_paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "core/chunked_io.h"

// Below this many characters a full path works in the plain form of every call (folder
// creation allows 12 characters less than MAX_PATH).
static const int kPlainLimit = MAX_PATH - 12;

UINT fileCodePage() { return AreFileApisANSI() ? CP_ACP : CP_OEMCP; }

// Code pages that refuse the no-best-fit flag; the round trip below catches any mapping there.
static bool takesNoBestFitFlag(UINT codePage) {
  // CP_ACP and CP_OEMCP are only placeholders, so the real page number is fetched before
  // comparing. With the flag set, the pages listed here would make WideCharToMultiByte fail.
  if (codePage == CP_ACP) codePage = GetACP();
  if (codePage == CP_OEMCP) codePage = GetOEMCP();
  return codePage != CP_UTF8 && codePage != CP_UTF7 && codePage != 54936 && codePage != 42 &&
         !(codePage >= 50220 && codePage <= 50229) && !(codePage >= 57002 && codePage <= 57011);
}

// Returns the length, 0 for an empty name, -2 when out is too small and -1 when the name has no
// exact narrow form. Negative units mean that wide ends with a null.
int wideToNameExact(const wchar_t *wide, int units, char *out, int size) {
  if (size <= 0) return -1;
  out[0] = 0;
  if (units < 0) units = static_cast<int>(wcslen(wide));
  if (!units) return 0;
  UINT codePage = fileCodePage();
  DWORD flags = takesNoBestFitFlag(codePage) ? WC_NO_BEST_FIT_CHARS : 0;
  // With an explicit unit count no terminator is written, so one byte is held back for it.
  int length = WideCharToMultiByte(codePage, flags, wide, units, out, size - 1, nullptr, nullptr);
  if (length <= 0) return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? -2 : -1;
  out[length] = 0;
  // Exact means that the text names the same characters again: a character that became the
  // default character or a look-alike does not come back.
  wchar_t back[MAX_PATH + 1];
  wchar_t *again = units < MAX_PATH ? back : static_cast<wchar_t *>(malloc((units + 1) * sizeof(wchar_t)));
  // A character missing from the code page may come back as "?", which differs from the original
  // and gives -1. A failed allocation also counts as not exact.
  bool exact = again && MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, out, length, again, units + 1) == units &&
               !wmemcmp(again, wide, units);
  if (again != back) free(again);
  if (exact) return length;
  out[0] = 0;
  return -1;
}

void escapeWideName(const wchar_t *wide, int units, char *out, int size) {
  if (size <= 0) return;
  if (units < 0) units = static_cast<int>(wcslen(wide));
  int used = 0;
  for (int i = 0; i < units; i++) {
    // The longest piece, "<U+10FFFF>", takes 11 bytes with its terminator.
    char piece[12];
    unsigned c = wide[i];
    // Two surrogates are joined into one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200,
    // printed as <U+1F600>. A surrogate without its partner is printed by its own value.
    bool pair = c >= 0xD800 && c < 0xDC00 && i + 1 < units && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000;
    if (pair) c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
    if (c >= 0x20 && c < 0x7F) {
      piece[0] = static_cast<char>(c);
      piece[1] = 0;
    } else {
      snprintf(piece, sizeof piece, "<U+%04X>", c);
    }
    int length = static_cast<int>(strlen(piece));
    // A piece goes in whole or not at all, and one byte stays free for the terminator. With size
    // 10, an 8-character escape still fits after one character but not after two.
    if (used + length >= size) break;
    memcpy(out + used, piece, length);
    used += length;
  }
  out[used] = 0;
}

static bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "\\?\" and "\\.\" paths go to the system as they are.
static bool hasDevicePrefix(const wchar_t *path) {
  return isSeparator(path[0]) && isSeparator(path[1]) && (path[2] == L'?' || path[2] == L'.') && isSeparator(path[3]);
}

// "C:\x" and "\\server\share" are full. "C:x" and "\x" are not, as they depend on the current
// folder or drive.
static bool isFullPath(const wchar_t *path) {
  bool drive = path[0] && path[1] == L':' && isSeparator(path[2]);
  return drive || (isSeparator(path[0]) && isSeparator(path[1]));
}

// The long form of a path: its full form (the prefix turns off the system's own
// normalisation) behind "\\?\", or "\\?\UNC\" for a share. Null when memory is short.
static wchar_t *longForm(const wchar_t *path) {
  // Asked with no buffer, the call returns the size with the terminator; the second call returns
  // the length without it. A length of needed or more therefore means that the path grew in
  // between, as after a change of the current folder.
  DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
  if (!needed) return nullptr;
  const int kPrefix = 8;  // "\\?\UNC\" at most
  wchar_t *text = static_cast<wchar_t *>(malloc((needed + kPrefix) * sizeof(wchar_t)));
  if (!text) return nullptr;
  // The full path is written 8 characters in, which leaves room to put either prefix in front of
  // it.
  DWORD length = GetFullPathNameW(path, needed, text + kPrefix, nullptr);
  if (!length || length >= needed) {
    free(text);
    return nullptr;
  }
  wchar_t *full = text + kPrefix;
  // The 7 characters of the share prefix overwrite the first of the two leading backslashes, and
  // the second one then follows "UNC". The text is moved to the start of the block because the
  // caller frees the returned pointer.
  if (isSeparator(full[0]) && isSeparator(full[1])) {
    // "\\server\share\..." becomes "\\?\UNC\server\share\...".
    memcpy(text + kPrefix - 6, L"\\\\?\\UNC", 7 * sizeof(wchar_t));
    return static_cast<wchar_t *>(memmove(text, text + kPrefix - 6, (length + 7) * sizeof(wchar_t)));
  }
  memcpy(text + kPrefix - 4, L"\\\\?\\", 4 * sizeof(wchar_t));
  return static_cast<wchar_t *>(memmove(text, text + kPrefix - 4, (length + 5) * sizeof(wchar_t)));
}

WidePath::WidePath(const char *path) : text(nullptr), isLong(false) {
  UINT codePage = fileCodePage();
  // The count includes the terminator, so the path has units - 1 characters. Bytes that are
  // invalid in the code page give 0 and leave text null.
  int units = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
  if (units <= 0) {
    SetLastError(ERROR_INVALID_NAME);
    return;
  }
  wchar_t *wide = units <= MAX_PATH + 1 ? shortText : static_cast<wchar_t *>(malloc(units * sizeof(wchar_t)));
  if (!wide) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return;
  }
  MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, path, -1, wide, units);
  // The limit is 260 - 12 = 248: a full path of 247 characters stays plain, one of 248 gets the
  // long form.
  bool plain = hasDevicePrefix(wide) || (units - 1 < kPlainLimit && isFullPath(wide));
  // A short relative path is measured by its full form: "a.txt" in a folder of 245 characters
  // needs 252 with the terminator and becomes long. If the measuring fails, its 0 keeps the path
  // plain and the later file call reports the error.
  if (!plain && units - 1 < kPlainLimit) plain = GetFullPathNameW(wide, 0, nullptr, nullptr) <= static_cast<DWORD>(kPlainLimit);
  if (plain) {
    text = wide;
    return;
  }
  text = longForm(wide);
  isLong = true;
  // longForm reads wide, so it is freed only afterwards. The last error is set after that.
  if (wide != shortText) free(wide);
  if (!text) SetLastError(ERROR_FILENAME_EXCED_RANGE);
}

WidePath::~WidePath() {
  // text is either the built-in buffer or a malloc block, which may be the long form or a lengthy
  // path with a device prefix.
  if (text != shortText) free(text);
}

FILE *openFile(const char *path, const char *mode) {
  WidePath wide(path);
  wchar_t wideMode[8];
  int i = 0;
  // Mode letters are plain ASCII, so widening each one is enough. At most 7 are taken.
  for (; mode[i] && i < 7; i++) wideMode[i] = static_cast<unsigned char>(mode[i]);
  wideMode[i] = 0;
  if (!wide.text) {
    errno = ENOENT;
    return nullptr;
  }
  return _wfopen(wide.text, wideMode);
}

HANDLE openFileHandle(const char *path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
  WidePath wide(path);
  if (!wide.text) return INVALID_HANDLE_VALUE;
  return CreateFileW(wide.text, access, share, nullptr, disposition, flags, nullptr);
}

DWORD pathAttributes(const char *path) {
  WidePath wide(path);
  return wide.text ? GetFileAttributesW(wide.text) : INVALID_FILE_ATTRIBUTES;
}

int statPath(const char *path, struct _stat64 *info) {
  WidePath wide(path);
  // Only the plain form goes to _wstat64. For a long path the same fields are filled from the
  // file's attribute data.
  if (wide.text && !wide.isLong) return _wstat64(wide.text, info);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!wide.text || !GetFileAttributesExW(wide.text, GetFileExInfoStandard, &data)) {
    errno = ENOENT;
    return -1;
  }
  memset(info, 0, sizeof *info);
  unsigned mode = data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? _S_IFDIR | _S_IEXEC : _S_IFREG;
  mode |= _S_IREAD | (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY ? 0 : _S_IWRITE);
  // The owner's bits are copied to group and others: a writable file becomes 0666, a read-only one
  // 0444 and a writable folder 0777.
  info->st_mode = static_cast<unsigned short>(mode | (mode & 0700) >> 3 | (mode & 0700) >> 6);
  info->st_nlink = 1;
  // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32.
  info->st_size = static_cast<int64_t>(static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
  info->st_mtime = fileTimeToTime64(data.ftLastWriteTime);
  info->st_atime = fileTimeToTime64(data.ftLastAccessTime);
  // On Windows st_ctime holds the creation time.
  info->st_ctime = fileTimeToTime64(data.ftCreationTime);
  return 0;
}

bool pathAttributeData(const char *path, WIN32_FILE_ATTRIBUTE_DATA *data) {
  WidePath wide(path);
  return wide.text && GetFileAttributesExW(wide.text, GetFileExInfoStandard, data);
}

bool setPathAttributes(const char *path, DWORD attributes) {
  WidePath wide(path);
  return wide.text && SetFileAttributesW(wide.text, attributes);
}

bool createFolder(const char *path) {
  WidePath wide(path);
  return wide.text && CreateDirectoryW(wide.text, nullptr);
}

bool removeFolder(const char *path) {
  WidePath wide(path);
  return wide.text && RemoveDirectoryW(wide.text);
}

bool deleteFile(const char *path) {
  WidePath wide(path);
  return wide.text && DeleteFileW(wide.text);
}

bool movePath(const char *from, const char *to, DWORD flags) {
  WidePath wideFrom(from), wideTo(to);
  // Either path may need the long form, so each has its own WidePath, and nothing is moved unless
  // both converted.
  return wideFrom.text && wideTo.text && MoveFileExW(wideFrom.text, wideTo.text, flags);
}
