#include "archive/tar_reader.h"

#include <sys/stat.h>
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "archive/archive_kind.h"
#include "archive/load_limit.h"
#include "archive/memory_file.h"
#include "archive/zip_engine.h"
#include "archive/zip_log.h"
#include "core/strings.h"
#include "core/wide_paths.h"

namespace {

enum {
  kBlock = 512,
  kLongestName = 4096,
  kNameBlocks = (kLongestName + 1 + kBlock - 1) / kBlock,
  kNameBuffer = kNameBlocks * kBlock + 1,
  kLargestExtendedHeader = 1 << 20,
  kSpare = 1000, // room behind a loaded entry's content
  kStreamStart = 50000,
  kStreamRoom = 100
};

enum HeaderState { kData = 0, kHeader = 1, kLongNameRead = 2 };
enum { kBroken = 2 };

const uint32_t kTarFlags = 0x80000001u;
const uint32_t kFileAttr = 0x80000000u;
const uint32_t kFolderAttr = 0x40000000u;

// A loaded entry's buffer size must stay a 32-bit value on every build.
const int64_t kLargestEntry = 0x7FFFFFFF - kSpare;

struct TarLoop {
  const char *archive;
  UnzipState *state;
  const char *entryPath;
  FILE *handle;
  char name[kNameBuffer];
  char nextName[kNameBuffer]; // from an extended header, for the entry that follows it
  bool nextNamed;
  bool nextNamedSparse;       // the name came from a sparse record, which outranks "path"
  char nextLink[kNameBuffer]; // a link target from a long link name or an extended header
  bool nextLinked;
  int64_t nextSize;           // a size from an extended header, -1 when none
  bool nextSparse;            // sparse records: the entry that follows is a sparse file
  const char *skipNext;       // why the entry that follows cannot be named: it is skipped
  uint8_t block[kBlock];
  int headerState;
  int mode;
  int64_t remaining;
  uint8_t *held;
  int64_t capacity;
  int64_t fill;
  bool stop;
  int result;
  int64_t time;
  int64_t offset;      // bytes of the archive read so far
  int64_t blockStart;  // where the block read last begins
  char damage[600];    // what broke the archive, for its one report
};

} // namespace

static bool tooLarge(int64_t size) { return size > gMaxLoadSize || size > kLargestEntry; }

static int callEntry(ArchiveEntryCallback callback, TarLoop *t, int64_t size, uint32_t attr2) {
  return callback(t->state->userItem, t->name, kTarFlags, (uint32_t)size,
                  (uint32_t)((uint64_t)size >> 32), (uint32_t)t->time,
                  (uint32_t)((uint64_t)t->time >> 32), 0, attr2);
}

static int deliver(TarLoop *t, int64_t size, uint32_t attr2, uint8_t *buffer) {
  return t->state->deliverCallback(t->state->userItem, t->name, kTarFlags, (uint32_t)size,
                                   (uint32_t)((uint64_t)size >> 32), (uint32_t)t->time,
                                   (uint32_t)((uint64_t)t->time >> 32), 0, attr2, buffer);
}

static void dropHeld(TarLoop *t) {
  free(t->held);
  t->held = nullptr;
  t->capacity = t->fill = 0;
}

int64_t parseOctal(const char *text, int width) {
  int64_t value = 0;
  for (int i = 0; i < width && text[i]; i++) {
    if (text[i] == ' ')
      continue;
    if (text[i] < '0' || text[i] > '7')
      return -1;
    value = value * 8 + (text[i] - '0');
  }
  return value;
}

int64_t parseNumber(const char *text, int width) {
  const uint8_t *bytes = (const uint8_t *)text;
  if (!(bytes[0] & 0x80))
    return parseOctal(text, width);
  // Base 256, big-endian, for values that do not fit the octal digits; 0xFF marks a negative one.
  if (bytes[0] == 0xFF)
    return -1;
  uint64_t value = bytes[0] & 0x7F;
  for (int i = 1; i < width; i++) {
    if (value >> 55)
      return -1;
    value = value << 8 | bytes[i];
  }
  return (int64_t)value;
}

int getArchiveFileStat(const char *name, bool *folder, bool *readable, bool *writable,
                       int64_t *modTime, int64_t *secondTime) {
  struct _stat64 status;
  if (statPath(name, &status) != 0)
    return -1;
  *folder = (status.st_mode & _S_IFDIR) != 0;
  *readable = (status.st_mode & _S_IREAD) != 0;
  *writable = (status.st_mode & _S_IWRITE) != 0;
  *modTime = status.st_mtime;
  *secondTime = status.st_ctime;
  return 0;
}

// Reads the next block; false when the input failed.
static bool readBlock(TarLoop *t, void *destination, int32_t *count) {
  *count = zipreadRead(t->state, destination, 1, kBlock, t->handle);
  t->blockStart = t->offset;
  if (*count > 0)
    t->offset += *count;
  return *count >= 0;
}

// The archive is broken from the block read last on: reading ends there with one report.
__attribute__((format(gnu_printf, 2, 3))) static void breakArchive(TarLoop *t, const char *format, ...) {
  if (t->mode == kBroken)
    return;
  t->mode = kBroken;
  va_list args;
  va_start(args, format);
  vsnprintf(t->damage, sizeof t->damage, format, args);
  va_end(args);
}

static void breakAtHeader(TarLoop *t) { breakArchive(t, "bad header"); }

static void breakInEntry(TarLoop *t) { breakArchive(t, "cut off inside %s", t->name); }

// Decides whether a file entry of the extract mode is taken.
static bool takeEntry(TarLoop *t, int64_t size) {
  if (ArchiveEntryCallback select = t->state->selectCallback) {
    int answer = callEntry(select, t, size, kFileAttr);
    if (answer >= 2) {
      t->stop = true;
      t->result = 1;
    }
    return answer == 0;
  }
  return t->entryPath && strcmp(t->entryPath, t->name) == 0;
}

static void startFile(TarLoop *t, int64_t size) {
  t->remaining = size;
  if (size < 0) {
    breakAtHeader(t);
    return;
  }
  t->headerState = kData;
  if (t->mode == kTarList) {
    if (t->state->listCallback && callEntry(t->state->listCallback, t, size, kFileAttr) >= 2)
      t->stop = true;
    return;
  }
  dropHeld(t);
  if (!takeEntry(t, size))
    return;
  if (tooLarge(size)) {
    zipSkipEntry(8, t->name, t->archive, "object too large");
    return;
  }
  t->held = (uint8_t *)calloc((size_t)size + kSpare, 1);
  if (!t->held) {
    zipLog(9, "out of memory (%lld): %s within %s", (long long)size, t->name, t->archive);
    return;
  }
  t->capacity = size;
}

static void folderEntry(TarLoop *t) {
  if (t->mode == kTarList) {
    if (t->state->listCallback && callEntry(t->state->listCallback, t, 0, kFolderAttr) >= 2)
      t->stop = true;
  } else if (t->state->deliverCallback && deliver(t, 0, kFolderAttr, nullptr)) {
    t->stop = true;
  }
}

// One whole block into `into`; false when reading ended (a short block breaks the entry).
static bool readWholeBlock(TarLoop *t, uint8_t *into) {
  int32_t count;
  if (!readBlock(t, into, &count)) {
    zipLog(9, "tar read failed (2): %s", t->archive);
    t->result = 9;
    t->stop = true;
    return false;
  }
  if (count != kBlock) {
    breakInEntry(t);
    return false;
  }
  return true;
}

// Reads the data of an entry that is not loaded itself (long names, extended headers) into
// `into`, or passes over it when `into` is null; false when reading ended.
static bool readData(TarLoop *t, int64_t size, void *into) {
  for (int64_t done = 0; done < size; done += kBlock)
    if (!readWholeBlock(t, into ? (uint8_t *)into + done : t->block)) return false;
  return true;
}

static void skipData(TarLoop *t, int64_t size) { readData(t, size, nullptr); }

// Reads the blocks that hold the name of the next entry.
static void readLongName(TarLoop *t, int64_t size) {
  if (size < 0) {
    breakAtHeader(t);
    return;
  }
  if (size > kLongestName + 1) {
    if (readData(t, size, nullptr))
      t->skipNext = "name longer than 4096 bytes";
    return;
  }
  int64_t blocks = (size + kBlock - 1) / kBlock;
  if (!readData(t, size, t->name))
    return;
  t->name[blocks * kBlock] = 0;
  if (size == 0 || t->name[blocks * kBlock - 1] != 0 || (int64_t)strlen(t->name) > size) {
    breakArchive(t, "bad long name");
    return;
  }
  t->remaining = 0;
  t->headerState = kLongNameRead;
}

// Reads the target of the link that follows (a GNU long link name).
static void readLinkName(TarLoop *t, int64_t size) {
  if (size < 0) {
    breakAtHeader(t);
    return;
  }
  if (size > kLongestName + 1) {
    if (readData(t, size, nullptr)) {
      strcopy(t->nextLink, "(target longer than 4096 bytes)", kNameBuffer);
      t->nextLinked = true;
    }
    return;
  }
  if (!readData(t, size, t->nextLink))
    return;
  t->nextLink[size] = 0;
  t->nextLinked = true;
}

// A name of UTF-8 text in the code page of the other names, when every character has its exact
// form there; otherwise (also for bytes that are not UTF-8) the bytes are kept as they are,
// never turned into a look-alike of another name.
static void utf8ToCodePage(const char *text, char *name) {
  wchar_t wide[kLongestName + 1];
  int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, wide, kLongestName + 1);
  if (length <= 0 || wideToNameExact(wide, -1, name, kNameBuffer) < 0)
    strcopy(name, text, kNameBuffer);
}

// A decimal record value: digits only, no overflow; -1 otherwise.
static int64_t paxNumber(const char *value, int64_t length) {
  if (length <= 0 || length > 18)
    return -1;
  int64_t number = 0;
  for (int64_t i = 0; i < length; i++) {
    if (value[i] < '0' || value[i] > '9')
      return -1;
    number = number * 10 + (value[i] - '0');
  }
  return number;
}

static void badPaxRecord(TarLoop *t, int64_t at) {
  zipLog(8, "bad extended header record at byte %lld, skipped: %s", (long long)at, t->archive);
}

static bool isKey(const char *key, int64_t length, const char *name) {
  return length == (int64_t)strlen(name) && memcmp(key, name, (size_t)length) == 0;
}

// One record's value for the entry that follows: its name, size, link target or sparse data.
static void usePaxRecord(TarLoop *t, const char *key, int64_t keyLength, const char *value, int64_t valueLength,
                         int64_t at) {
  bool sparseName = isKey(key, keyLength, "GNU.sparse.name");
  if (keyLength > 11 && memcmp(key, "GNU.sparse.", 11) == 0)
    t->nextSparse = true;
  if (isKey(key, keyLength, "size")) {
    int64_t size = paxNumber(value, valueLength);
    if (size < 0)
      badPaxRecord(t, at);
    else
      t->nextSize = size;
  } else if (sparseName || (isKey(key, keyLength, "path") && !t->nextNamedSparse)) {
    if (valueLength > kLongestName) {
      t->skipNext = "name longer than 4096 bytes";
      t->nextNamed = false;
      return;
    }
    char text[kLongestName + 1];
    memcpy(text, value, (size_t)valueLength);
    text[valueLength] = 0;
    utf8ToCodePage(text, t->nextName);
    t->nextNamed = text[0] != 0;
    t->nextNamedSparse = sparseName;
  } else if (isKey(key, keyLength, "linkpath")) {
    char text[kLongestName + 1];
    int64_t kept = valueLength < kLongestName ? valueLength : (int64_t)kLongestName;
    memcpy(text, value, (size_t)kept);
    text[kept] = 0;
    utf8ToCodePage(text, t->nextLink);
    t->nextLinked = true;
  }
}

// Reads the records of a pax extended header ("<length> <key>=<value>\n"). A record whose
// length cannot be trusted ends the reading of the header, one without a key and value is
// passed over; each with one warning.
static void readPaxRecords(TarLoop *t, const char *data, int64_t size, int64_t start) {
  int64_t at = 0;
  while (at < size) {
    int64_t length = 0;
    int digits = 0;
    while (at + digits < size && data[at + digits] >= '0' && data[at + digits] <= '9' && length <= size) {
      length = length * 10 + (data[at + digits] - '0');
      digits++;
    }
    // The shortest record is "<length> k=\n".
    if (!digits || at + digits >= size || data[at + digits] != ' ' || length < digits + 4 || length > size - at ||
        data[at + length - 1] != '\n') {
      badPaxRecord(t, start + at);
      return;
    }
    const char *key = data + at + digits + 1, *end = data + at + length - 1;
    const char *equals = (const char *)memchr(key, '=', (size_t)(end - key));
    if (!equals || equals == key)
      badPaxRecord(t, start + at);
    else
      usePaxRecord(t, key, equals - key, equals + 1, end - equals - 1, start + at);
    at += length;
  }
}

// A pax extended header for the entry that follows; a global one is passed over.
static void readExtendedHeader(TarLoop *t, char type, int64_t size) {
  if (type == 'g') {
    skipData(t, size);
    return;
  }
  if (size > kLargestExtendedHeader) {
    if (readData(t, size, nullptr))
      t->skipNext = "extended header too large";
    return;
  }
  char *data = (char *)calloc((size_t)((size + kBlock - 1) / kBlock * kBlock) + 1, 1);
  if (!data) {
    zipLog(9, "out of memory (%lld): %s within %s", (long long)size, t->name, t->archive);
    t->result = 9;
    t->stop = true;
    return;
  }
  int64_t start = t->offset;
  if (readData(t, size, data))
    readPaxRecords(t, data, size, start);
  free(data);
}

static bool isExtendedHeader(char type) { return type == 'x' || type == 'g' || type == 'X'; }

// Extended headers, and entries that are no files or folders; a listing lists them as they
// are, a walk names each such entry in one line.
static void otherEntry(TarLoop *t, char type, int64_t size) {
  if (size < 0) {
    breakAtHeader(t);
    return;
  }
  if (t->mode == kTarList && t->state->listCallback &&
      callEntry(t->state->listCallback, t, size, 0) >= 2) {
    t->stop = true;
    return;
  }
  if (isExtendedHeader(type)) {
    readExtendedHeader(t, type, size);
    return;
  }
  if (t->mode != kTarList) {
    if (type == '1' || type == '2')
      zipEntryNotRead("link, not read: %s\\\\%s -> %s", t->archive, t->name, t->nextLink);
    else
      zipEntryNotRead("entry of type '%c', not read: %s\\\\%s", type, t->archive, t->name);
  }
  skipData(t, size);
}

// The extension blocks of an old GNU sparse header: each says in its last byte but seven
// whether another follows. False when reading ended.
static bool skipSparseExtensions(TarLoop *t) {
  for (bool more = t->block[482] != 0; more;) {
    if (!readWholeBlock(t, t->block)) return false;
    more = t->block[504] != 0;
  }
  return true;
}

// A sparse file holds its data condensed, behind a map of where it belongs: the data are
// not the file's bytes, so the entry is stepped over whole.
static void sparseEntry(TarLoop *t, bool oldHeader, int64_t size) {
  if (size < 0) {
    breakAtHeader(t);
    return;
  }
  if (t->mode == kTarList && t->state->listCallback && callEntry(t->state->listCallback, t, size, 0) >= 2) {
    t->stop = true;
    return;
  }
  if (t->mode != kTarList)
    zipEntryNotRead("sparse file, not read: %s\\\\%s", t->archive, t->name);
  if (!oldHeader || skipSparseExtensions(t))
    skipData(t, size);
}

// The name field, behind the prefix field of a POSIX ustar header.
static void headerName(TarLoop *t, const char *field) {
  char name[101];
  memcpy(name, field, 100);
  name[100] = 0;
  if (memcmp(field + 257, "ustar", 6) == 0 && field[345]) {
    char prefix[156];
    memcpy(prefix, field + 345, 155);
    prefix[155] = 0;
    snprintf(t->name, kNameBuffer, "%s/%s", prefix, name);
  } else {
    strcopy(t->name, name, kNameBuffer);
  }
}

// An entry whose whole name could not be read: it is passed over, data and all.
static void skipUnnamed(TarLoop *t, char type, int64_t size) {
  zipSkipEntry(8, t->name, t->archive, "%s", t->skipNext);
  t->skipNext = nullptr;
  if (size < 0)
    breakAtHeader(t);
  else if (type != '5')
    skipData(t, size);
}

// What extended headers said about the entry whose header is at hand, used up by it.
static void applyExtended(TarLoop *t, const char *field, int64_t *size, bool *sparse) {
  if (t->nextNamed)
    strcopy(t->name, t->nextName, kNameBuffer);
  if (!t->nextLinked) {
    char link[101];
    memcpy(link, field + 157, 100);
    link[100] = 0;
    strcopy(t->nextLink, link, kNameBuffer);
  }
  if (t->nextSize >= 0 && *size >= 0)
    *size = t->nextSize;
  *sparse = t->nextSparse;
  t->nextNamed = t->nextNamedSparse = t->nextLinked = t->nextSparse = false;
  t->nextSize = -1;
}

// A header that is not all zeros but names nothing: damage, reported, and passed over.
static void namelessEntry(TarLoop *t, char type, int64_t size) {
  zipLog(8, "entry without a name at byte %lld, skipped: %s", (long long)t->blockStart, t->archive);
  if (size < 0)
    breakAtHeader(t);
  else if (type != '5')
    skipData(t, size);
}

// A header block; false when the archive ends here.
static bool readHeader(TarLoop *t) {
  const char *field = (const char *)t->block;
  int64_t size = parseNumber(field + 124, 12);
  t->time = parseNumber(field + 136, 12);
  if (parseOctal(field + 100, 8) == -1 || t->time == -1) {
    breakAtHeader(t);
    return true;
  }
  char type = field[156];
  // A long link name is the target of a link, which is not loaded: never the entry's name.
  if (type == 'K') {
    readLinkName(t, size);
    return true;
  }
  if (t->headerState == kHeader) {
    headerName(t, field);
  } else if (strncmp(field, t->name, 99) != 0) {
    zipLog(9, "bad long name found within %s", t->archive);
    t->result = 9;
    return false;
  } else {
    t->headerState = kHeader;
  }
  // Extended headers carry what they say for the entry that follows.
  bool sparse = false;
  if (type != 'L' && !isExtendedHeader(type)) {
    applyExtended(t, field, &size, &sparse);
    if (t->skipNext) {
      skipUnnamed(t, type, size);
      return true;
    }
    if (!t->name[0]) {
      namelessEntry(t, type, size);
      return true;
    }
  }
  switch (type) {
  case 0:
  case '0':
    if (sparse)
      sparseEntry(t, false, size);
    else
      startFile(t, size);
    break;
  case 'S':
    sparseEntry(t, true, size);
    break;
  case '5':
    folderEntry(t);
    break;
  case 'L':
    readLongName(t, size);
    break;
  default:
    otherEntry(t, type, size);
  }
  return true;
}

static bool isZeroBlock(const uint8_t *block) {
  for (int i = 0; i < kBlock; i++)
    if (block[i])
      return false;
  return true;
}

static void appendData(TarLoop *t) {
  int64_t n = t->remaining < kBlock ? t->remaining : (int64_t)kBlock;
  if (t->held) {
    if (t->capacity - t->fill < n) {
      zipLog(9, "buffer error while loading: %s within %s", t->name, t->archive);
      dropHeld(t);
    } else {
      memcpy(t->held + t->fill, t->block, (size_t)n);
      t->fill += n;
    }
  }
  t->remaining -= n;
}

static void finishEntry(TarLoop *t) {
  t->headerState = kHeader;
  if (!t->held)
    return;
  if (t->fill != t->capacity) {
    zipLog(9, "buffer error after loading: %s within %s", t->name, t->archive);
    dropHeld(t);
  } else if (t->entryPath) {
    t->stop = true;
  } else if (t->state->deliverCallback) {
    deliver(t, t->capacity, 0, t->held);
    t->held = nullptr;
    t->capacity = t->fill = 0;
  } else {
    zipLog(9, "int. error #121228: %s", t->archive);
    dropHeld(t);
  }
}

static void readArchive(TarLoop *t) {
  while (!t->stop) {
    int32_t count;
    if (!readBlock(t, t->block, &count)) {
      zipLog(9, "tar read failed (2): %s", t->archive);
      t->result = 9;
      return;
    }
    if (t->headerState != kData) {
      // Without the closing zero blocks the archive ends after its last entry: all is there.
      if (count == 0) {
        zipLog(9, "unexpected end of file (%d): %s\n", t->headerState, t->archive);
        return;
      }
      if (count != kBlock)
        breakArchive(t, "cut off inside a header");
      else if (isZeroBlock(t->block) || !readHeader(t))
        return;
    } else if (count < kBlock && count < t->remaining) {
      breakInEntry(t);
    } else {
      appendData(t);
    }
    if (t->mode == kBroken) {
      zipLog(9, "broken archive, loading ended at byte %lld (%s): %s", (long long)t->blockStart, t->damage,
             t->archive);
      t->result = 1;
      return;
    }
    if (t->headerState == kData && t->remaining == 0)
      finishEntry(t);
  }
}

// The name of the one entry of a single stream: the last part of the archive name without
// its last extension, or with ".dat" when none is left.
static void streamEntryName(const char *archive, char *name) {
  const char *start = strrchr(archive, '\\');
  if (!start)
    start = strrchr(archive, '/');
  if (!start)
    start = strrchr(archive, ':');
  strcopy(name, start ? start + 1 : archive, 503);
  if (char *dot = strrchr(name, '.'))
    *dot = 0;
  if (!strchr(name, '.') && strlen(name) < 502)
    strcat(name, ".dat");
}

// Reads the whole input into a growing buffer; the result.
static int readStream(TarLoop *t) {
  t->handle = zipreadOpen(t->state, t->archive, "rb");
  if (!t->handle)
    return 9;
  int64_t capacity = kStreamStart, length = 0;
  uint8_t *buffer = (uint8_t *)malloc((size_t)capacity + kStreamRoom);
  int result = 0;
  for (;;) {
    if (!buffer) {
      zipLog(9, "out of memory");
      result = 9;
      break;
    }
    if (length + kBlock + kStreamRoom > capacity) {
      if (tooLarge(capacity * 2)) {
        zipLog(8, "content too large, stopping read: %s within %s", t->name, t->archive);
        result = 9;
        break;
      }
      capacity *= 2;
      uint8_t *larger = (uint8_t *)malloc((size_t)capacity + kStreamRoom);
      if (larger)
        memcpy(larger, buffer, (size_t)length);
      free(buffer);
      buffer = larger;
      continue;
    }
    int32_t count = zipreadRead(t->state, buffer + length, 1, kBlock, t->handle);
    if (count < 0) {
      zipLog(9, "tar read failed (1): %s", t->archive);
      result = 9;
      break;
    }
    if (count == 0)
      break;
    length += count;
  }
  zipreadClose(t->state, t->handle);
  if (result == 0) {
    t->held = (uint8_t *)calloc((size_t)length + kStreamRoom, 1);
    if (t->held) {
      memcpy(t->held, buffer, (size_t)length);
      t->capacity = length;
    } else {
      zipLog(9, "out of memory");
      result = 9;
    }
  }
  free(buffer);
  return result;
}

// Any other name: the whole input is one entry.
static int readSingleStream(TarLoop *t) {
  UnzipState *state = t->state;
  bool folder, readable, writable;
  int64_t created;
  if (state->inputBuffer)
    t->time = (int64_t)(((uint64_t)state->inputTimeHigh << 32) | state->inputTimeLow);
  else if (getArchiveFileStat(t->archive, &folder, &readable, &writable, &t->time, &created))
    t->time = 0;
  streamEntryName(t->archive, t->name);
  if (t->mode == kTarList) {
    if (state->listCallback)
      callEntry(state->listCallback, t, 0, kFileAttr);
    return 0;
  }
  if (state->selectCallback) {
    int answer = callEntry(state->selectCallback, t, 0, kFileAttr);
    if (answer)
      return answer >= 2 ? 1 : 0;
  }
  int result = readStream(t);
  if (result == 0 && state->deliverCallback) {
    deliver(t, t->capacity, 0, t->held);
    t->held = nullptr;
  }
  return result;
}

int tarReadLoop(const char *archiveName, int mode, UnzipState *state, const char *entryPath,
                uint8_t **outBuffer, uint32_t *outSize, int64_t *outTime) {
  bool tar, gzip, bzip2;
  archiveKind(archiveName, &tar, &gzip, &bzip2);
  if (gzip || bzip2) {
    zipLog(8, "compressed archive, not read: %s", archiveName);
    return 9;
  }
  TarLoop loop = {};
  TarLoop *t = &loop;
  t->archive = archiveName;
  t->state = state;
  t->entryPath = entryPath;
  t->headerState = kHeader;
  t->mode = mode;
  t->nextSize = -1;
  if (!tar) {
    t->result = readSingleStream(t);
  } else if ((t->handle = zipreadOpen(state, archiveName, "rb")) == nullptr) {
    t->result = 9;
  } else {
    readArchive(t);
    zipreadClose(state, t->handle);
  }
  int result = t->result;
  if (result == 0 && entryPath) {
    *outBuffer = t->held;
    *outSize = t->held ? (uint32_t)t->capacity : 0;
    *outTime = t->time;
  } else {
    free(t->held);
  }
  return result;
}

int readTar(const char *archiveName, int mode, ArchiveEntryCallback first,
            ArchiveDeliverCallback deliverCallback, void *userItem, const uint8_t *inputBuffer,
            uint32_t inputSize, uint32_t timeLow, uint32_t timeHigh, const char *entryPath,
            uint8_t **outBuffer, uint32_t *outSize, int64_t *outTime) {
  UnzipState *state = (UnzipState *)calloc(1, sizeof(UnzipState));
  if (!state) {
    zipLog(9, "out of memory");
    return 9;
  }
  if (mode == kTarList)
    state->listCallback = first;
  else
    state->selectCallback = first;
  state->deliverCallback = deliverCallback;
  state->userItem = userItem;
  state->inputBuffer = inputBuffer;
  state->inputSize = (int32_t)inputSize;
  state->inputTimeLow = timeLow;
  state->inputTimeHigh = timeHigh;
  int result = tarReadLoop(archiveName ? archiveName : "", mode, state, entryPath, outBuffer,
                           outSize, outTime);
  free(state->memBuffer);
  memset(static_cast<void *>(state), 0, sizeof *state);
  free(state);
  return result;
}
