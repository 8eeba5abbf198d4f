// The disk side of the content cache: the cache folder, the file name of a URL, saving a
// download and loading it back, redirect files for URLs that were redirected.
//
// A cache file name is the escaped host and path of its URL, so that different URLs never
// share a file and no name can leave the cache folder: only letters, digits, '+', '-', '.'
// and '_' stay as they are. Upper-case letters are escaped as well (Windows names ignore
// case), and so is a '.' at either end of a name ("..", trailing dots). A path that holds an
// archive extension followed by more text keeps all of it, escaped, and gets '~' (escaped
// everywhere else) and the extension appended, so the file is still read as an archive.
#include "core/disk_cache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/chunked_io.h"
#include "core/coi.h"
#include "core/content_cache.h"
#include "core/file_helpers.h"
#include "core/file_status.h"
#include "core/host_callbacks.h"
#include "core/init_order.h"
#include "core/general_options.h"
#include "core/masks.h"
#include "core/md5.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"
#include "core/wide_paths.h"

// Turns download URLs into file paths below one cache folder, writes and reads those files, and
// derives readable local file names from URLs or from cache files. All paths start at the folder
// in gDiskCacheSettings, which is worked out on first use unless setPath() gave one. Saving and
// loading both go through diskFileName(); a null from it means the name is not cached, which
// saving reports as success and loading as nothing found. Content is kept under the item's own
// name, and a small redirect file leads there from the requested name when the two differ. Saving
// and loading do not consult the enabled flag; diskCacheEnabled() reports it.
PXK_LIB_GLOBAL DiskCacheSettings gDiskCacheSettings;

static const char kCacheFolder[] = "00-pxk-cache";
static const char kRedirectMark[] = "[pxk-cache-redirect]";
static const int kFolderSize = 512;
static const int kNameSize = 512;

// Returns the folder without a trailing separator, or an empty string when there is none, so
// callers test the first character and not for null. Once set, the folder is kept and later
// changes of TEMP have no effect.
const char *DiskCacheSettings::dir() {
  if (folder[0]) return folder;
  const char *temp = getenv("TEMP");
  if (!temp) temp = getenv("TMP");
  if (!temp) {
    enabledFlag = 0;
    static bool noted = false;
    if (!noted && isVerboseOutputAllowed()) printNote("cannot cache to disk: no TEMP variable found.\n");
    noted = true;
    return folder;
  }
  if (snprintf(folder, kFolderSize, "%s%c%s", temp, '\\', kCacheFolder) >= kFolderSize) {
    // snprintf has left a cut path here. Without clearing it, the next call would take it for a
    // valid folder and return it.
    folder[0] = 0;
    printError("cache path too long: %s", temp);
  }
  return folder;
}

// A path that already ends in the cache folder's name is taken as it is, otherwise the name is
// appended: "D:\tmp\" gives "D:\tmp\00-pxk-cache". The appended part takes 13 characters, so the
// base may have at most 498 to leave room for the null. On failure the previous folder stays in
// force.
int DiskCacheSettings::setPath(const char *path) {
  char copy[kFolderSize];
  strcopy(copy, path, sizeof copy);
  if (endsWith(copy, "\\00-pxk-cache")) {
    strcopy(folder, copy, kFolderSize);
    return 0;
  }
  int length = static_cast<int>(strlen(copy));
  if (length && (copy[length - 1] == '/' || copy[length - 1] == '\\')) copy[--length] = 0;
  if (length + 1 + static_cast<int>(strlen(kCacheFolder)) >= kFolderSize) return printError("cache path too long: %s", path) + 9;
  snprintf(folder, kFolderSize, "%s\\%s", copy, kCacheFolder);
  return 0;
}

bool isDownloadName(const char *name) { return !strncmp(name, "http://", 7) || !strncmp(name, "ftp://", 6); }

const char *diskCacheDir() { return gDiskCacheSettings.dir(); }
int setDiskCachePath(const char *path) { return gDiskCacheSettings.setPath(path); }
void setDiskCacheEnabled(uint8_t on) { gDiskCacheSettings.setEnabled(on); }
bool diskCacheEnabled() { return gDiskCacheSettings.enabled(); }

namespace {

// The position counts within the whole host or the whole path, not within one path segment. So
// ".." becomes "%2E%2E" while the dot of "a.b" stays. Dots inside a longer path may stay because
// its slashes are escaped, which makes the path a single file name.
bool keptAsIs(const char *text, int at, int length) {
  char c = text[at];
  if (c == '.') return at > 0 && at < length - 1;
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '_';
}

// Appends the escaped text to out[*used]; false when it does not fit below limit.
bool appendEscaped(char *out, int *used, int limit, const char *text, int length) {
  for (int i = 0; i < length; i++) {
    bool plain = keptAsIs(text, i, length);
    if (*used + (plain ? 1 : 3) > limit) return false;
    if (plain)
      out[(*used)++] = text[i];
    else
      *used += snprintf(out + *used, 4, "%%%02X", static_cast<unsigned char>(text[i]));
  }
  out[*used] = 0;
  return true;
}

// The archive extension that begins at the first '.' where one does (and no entry path
// follows it), or null.
const char *archiveExtensionIn(const char *path) {
  for (const char *dot = strchr(path, '.'); dot; dot = strchr(dot + 1, '.')) {
    for (int i = 0; const char *extension = archiveExtension(i); i++) {
      int length = static_cast<int>(strlen(extension));
      if (strnicmpText(dot, extension, length)) continue;
      const char *after = dot + length;
      // A doubled separator after the extension starts the path of an entry inside the archive, so
      // this match does not count.
      if (!strncmp(after, "\\\\", 2) || !strncmp(after, "//", 2)) continue;
      return extension;
    }
  }
  return nullptr;
}

// Notes of a lookup that found nothing; the host shows notes in its trace mode only.
void noteMissingFile(const char *name, const char *path) {
  if (!gHostMessageCallback && !gOptions.verbose) return;
  printNote("file content not in disk cache:\n");
  printNote("lookup name: %s\n", name);
  printNote("cache file name: %s\n", path);
}

char *loadCacheFile(const char *path, int64_t *size) {
  if (isVerboseOutputAllowed()) printNote("using cache file %s\n", path);
  char *content = loadFileWithSize(path, size);
  if (!content) printNote("failed to load cache file: %s\n", path);
  return content;
}

// Writes one cache file; 0, or 5 after a warning.
int writeCacheFile(const char *path, const char *bytes, int64_t length, const char *openFailure,
                   const char *shortWrite) {
  if (createParentDirs(path)) return printWarning("cannot create caching dir for: %s", path) + 5;
  FILE *file = openFile(path, "wb");
  if (!file) return printWarning(openFailure, path) + 5;
  int64_t written = writeChunked(bytes, length, file, 0, 0, nullptr);
  // Buffered bytes may reach the disk only at fclose, so a full disk can show up here although
  // every write was accepted.
  bool closed = fclose(file) == 0;
  if (written != length || !closed) return printWarning(shortWrite, path) + 5;
  return 0;
}

}  // namespace

// For host "h" and path "d/a.txt" the result ends in "\http\h\d%2Fa.txt": scheme and host are
// folders, the rest is one file name. *prefixLength is the length up to and including the
// separator after the scheme, and it is set even when a later step returns null. A name without a
// '/' after a non-empty host gives null without a warning.
char *ContentCache::diskFileName(const char *name, char *buffer, int size, int *prefixLength) {
  const char *scheme = !strncmp(name, "http://", 7) ? "http" : !strncmp(name, "ftp://", 6) ? "ftp" : nullptr;
  if (!scheme) return nullptr;
  const char *folder = diskCacheDir();
  if (!folder[0]) return nullptr;
  if (size < 100) {
    static bool warned = false;
    if (!warned) printWarning("cannot cache to disk: name buffer too small.\n");
    warned = true;
    return nullptr;
  }
  // The folder gets at most size - 11 characters, so "\http\" and its null still fit and used is
  // the true length. A folder that had to be cut leaves used above size - 10, so the host no
  // longer fits and the call ends with the warning.
  strcopy(buffer, folder, size - 10);
  int used = static_cast<int>(strlen(buffer));
  used += snprintf(buffer + used, size - used, "\\%s\\", scheme);
  if (prefixLength) *prefixLength = used;
  const char *host = name + strlen(scheme) + 3;
  const char *slash = strchr(host, '/');
  if (!slash || slash == host) return nullptr;
  const char *path = slash + 1;
  if (!appendEscaped(buffer, &used, size - 10, host, static_cast<int>(slash - host))) {
    printWarning("cannot cache to disk, name too long: %s\n", name);
    return nullptr;
  }
  buffer[used++] = '\\';
  buffer[used] = 0;
  const char *extension = archiveExtensionIn(path);
  bool fits = appendEscaped(buffer, &used, size - 11, path, static_cast<int>(strlen(path)));
  // If the table has ".zip", "a.zip?x=1" becomes "a.zip%3Fx%3D1~.zip". Upper case gets the suffix
  // too, since "A.ZIP" is escaped to "%41.%5A%49%50", which no longer ends in the extension.
  if (fits && extension && !endsWith(buffer, extension)) {
    fits = used + 1 + static_cast<int>(strlen(extension)) <= size - 11;
    if (fits) snprintf(buffer + used, size - used, "~%s", extension);
  }
  if (!fits) {
    printWarning("cannot cache to disk, name too long: %s\n", name);
    return nullptr;
  }
  return buffer;
}

int ContentCache::saveToDisk(const char *name, Coi *item, const char *) {
  char *content;
  int64_t length;
  if (!item->hasContent() || item->loadContent(&content, &length)) return printError("int. 35291439") + 9;
  char path[kNameSize];
  if (!diskFileName(item->name(), path, sizeof path, nullptr)) return 0;
  if (isVerboseOutputAllowed()) printNote("saving %s\n", path);
  int rc = writeCacheFile(path, content, length, "cannot write cache file: %s",
                          "failed to write cache file, probably disk full: %s");
  // The content is written first, so a failed write leaves no new redirect to a file that is not
  // there. Without a redirect the two names are equal and the work is done.
  if (rc || !strcmp(name, item->name())) return rc;
  if (!diskFileName(name, path, sizeof path, nullptr)) return 0;
  char redirect[kNameSize + 64];
  int redirectLength = snprintf(redirect, sizeof redirect, "%s\n%s\n", kRedirectMark, item->name());
  if (redirectLength >= static_cast<int>(sizeof redirect)) return printWarning("cannot write cache meta file: %s", path) + 5;
  return writeCacheFile(path, redirect, redirectLength, "cannot write cache meta file: %s",
                        "cannot write cache meta file: %s");
}

Coi *ContentCache::loadFromDisk(const char *name) {
  char path[kNameSize];
  if (!diskFileName(name, path, sizeof path, nullptr)) return nullptr;
  int64_t size = getFileSize(path);
  if (size < 0) {
    noteMissingFile(name, path);
    return nullptr;
  }
  if (size > gMemLimit) {
    printNote("cache file too large, cannot load: %s\n", path);
    return nullptr;
  }
  char *content = loadCacheFile(path, &size);
  if (!content) return nullptr;
  // A redirect is followed once: the target's content is used as it is, even if it begins with the
  // mark, so redirect files cannot form a loop.
  if (startsWith(content, kRedirectMark)) {
    const char *target = content + strlen(kRedirectMark);
    target += strspn(target, "\r\n");
    char targetName[kNameSize];
    // The target is copied out because it points into content, which is freed before the second
    // load.
    strcopy(targetName, target, sizeof targetName);
    cutLineEnd(targetName);
    free(content);
    if (!isDownloadName(targetName) || !diskFileName(targetName, path, sizeof path, nullptr)) return nullptr;
    content = loadCacheFile(path, &size);
    if (!content) return nullptr;
  }
  // The item is named after the cache file that was read, while put() below registers it under the
  // requested URL. From setContent() on, content belongs to the item, so the failure path destroys
  // only the item.
  Coi *item = new (std::nothrow) Coi(path, nullptr);
  if (!item) {
    free(content);
    printError("out of memory: coi.ctr.1");
    return nullptr;
  }
  item->setContent(content, size, 0);
  if (put(name, item, "dcache", true)) {
    Coi::destroy(item);
    return nullptr;
  }
  // This reference is for the caller and is taken only after put() succeeded.
  item->incref("cget2");
  return item;
}

void md5Halves(const char *text, uint64_t *first, uint64_t *second) {
  PXKMD5 md5;
  md5.update(text, static_cast<int64_t>(strlen(text)));
  readBE64Pair(md5.digest(), first, second);
}

namespace {

bool isLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool isNameChar(char c) { return isLetterOrDigit(c) || c == '+' || c == '-' || c == '_'; }

// The URL of a name: the text after its scheme, or a disk-cache file name turned back.
bool urlText(const char *name, char *url, int size) {
  if (isDownloadName(name)) {
    strcopy(url, strstr(name, "://") + 3, size);
    return true;
  }
  const char *folder = diskCacheDir();
  int folderLength = static_cast<int>(strlen(folder));
  if (!folderLength || strnicmpText(name, folder, folderLength)) return false;
  const char *rest = name + folderLength;
  if (*rest == '\\' || *rest == '/') rest++;
  if (startsWithNoCase(rest, "http/") || startsWithNoCase(rest, "http\\"))
    rest += 5;
  else if (startsWithNoCase(rest, "ftp/") || startsWithNoCase(rest, "ftp\\"))
    rest += 4;
  int used = 0;
  for (; *rest && used < size - 1; rest++) {
    if (!strncmp(rest, "%2F", 3)) {
      url[used++] = '/';
      rest += 2;
    } else {
      url[used++] = *rest == '\\' ? '/' : *rest;
    }
  }
  url[used] = 0;
  return true;
}

// The extension of a local name: its own, else one for its content type.
void localExtension(const char *text, const char *contentType, char *extension, int size) {
  const char *dot = strrchr(text, '.');
  if (dot) {
    int length = 1;
    while (isLetterOrDigit(dot[length])) length++;
    strcopy(extension, dot, length + 1 < size ? length + 1 : size);
  } else {
    // "html" is tested before "text" because "text/html" contains both.
    strcopy(extension,
            !contentType                      ? ".dat"
            : strstr(contentType, "html")     ? ".html"
            : strstr(contentType, "text")     ? ".txt"
                                              : ".dat",
            size);
  }
  // The limit of 7 includes the dot: ".torrent" has 8 characters and becomes ".dat".
  if (strlen(extension) > 7) strcopy(extension, ".dat", size);
}

}  // namespace

// For "h/d/a b.txt", flags 0 give "a-b.txt", 1 gives "d-a-b.txt", 2 gives "d\a-b.txt" and 6 gives
// "h\d\a-b.txt". Bit 2 has no effect without bit 0 or 1.
char *urlToLocalName(const char *name, const char *contentType, char *buffer, int size, int flags, bool *indexName) {
  int usable = size - 10;
  if (usable <= 100) {
    printError("int. #9529106");
    return nullptr;
  }
  char url[4096];
  if (!urlText(name, url, sizeof url)) return nullptr;
  if (indexName) *indexName = false;
  const char *text = url;
  if (!(flags & 3)) {
    const char *slash = strrchr(url, '/');
    if (slash) text = slash + 1;
  } else if (!(flags & 4)) {
    const char *slash = strchr(url, '/');
    text = slash ? slash + 1 : "";
  }
  if (!*text || text[strlen(text) - 1] == '/') {
    char copyText[4096];
    // text points into url, so the longer name is built in a second buffer before it replaces url.
    snprintf(copyText, sizeof copyText, "%sindex.html", text);
    strcopy(url, copyText, sizeof url);
    text = url;
    if (indexName) *indexName = true;
  }
  int used = 0;
  bool inRun = false;
  for (const char *cursor = text; *cursor && used < usable; cursor++) {
    char c = *cursor;
    bool other = !isNameChar(c) && c != '.' && !(c == '/' && (flags & 2));
    if (!other)
      buffer[used++] = c == '/' ? '\\' : c;
    else if (!inRun)
      buffer[used++] = '-';
    // A run of replaced characters yields one '-', so "a?&b" becomes "a-b".
    inRun = other;
  }
  buffer[used] = 0;
  char extension[16];
  localExtension(text, contentType, extension, sizeof extension);
  int extensionLength = static_cast<int>(strlen(extension));
  // "a.php?id=3" has become "a.php-id-3" and gets ".php" again, so the local file keeps its type.
  // If the extension does not fit, the name stays without it.
  if (!endsWith(buffer, extension) && used + extensionLength < usable) strcopy(buffer + used, extension, extensionLength + 1);
  return buffer;
}
