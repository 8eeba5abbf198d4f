/*
 * Lists an archive, loads one entry from it or walks its entries with callbacks, sending tar names
 * to the tar reader and the rest to the zip engine. Each zip job builds a fresh option and
 * callback block, runs the engine once and maps its result for the caller. For a single entry,
 * opensub only stores the names; the first read() extracts the entry whole through loadEntry, and
 * later calls copy pieces of that buffer until it is used up. A buffer given to setInput goes
 * along with each job.
 */
#include "archive/zip_reader.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "archive/archive_kind.h"
#include "archive/load_limit.h"
#include "archive/memory_file.h"
#include "archive/tar_reader.h"
#include "archive/zip_engine.h"
#include "archive/zip_log.h"

// The engine's texts are not shown; the readers report through zipLog.
static int zipSilentMessage(UnzipState *, const char *, uint32_t, int) { return 0; }

static int zipInputStub(UnzipState *, char *, int *, int) {
  printf("2\n");
  return 0;
}

static int zipPauseStub(UnzipState *, const char *, int) { return printf("3\n"); }

static int zipPasswordStub(UnzipState *, int *, char *, int, const char *, const char *) {
  printf("4\n");
  return -2;
}

static int zipStatusStub(UnzipState *, int, const char *, const char *, void *) { return 0; }

static char *copyText(const char *text) { return text ? strdup(text) : nullptr; }

// All bytes zero stands for no names, no buffer and no input. This works only while the struct
// holds plain fields: a member with a constructor of its own would be wiped after it ran.
ZipReader::ZipReader() { memset(static_cast<void *>(this), 0, sizeof *this); }

ZipReader::~ZipReader() {
  free(archiveName);
  free(entryPath);
  free(entryBuffer);
  memset(static_cast<void *>(this), 0, sizeof *this);
}

// The buffer is not copied and the destructor does not free it, so it must stay valid until the
// last job that uses it has ended. The time is split into halves: 0x0000000100000002 gives low 2
// and high 1.
void ZipReader::setInput(const void *buffer, int64_t size, int64_t time) {
  inputBuffer = (const uint8_t *)buffer;
  inputSize = (uint32_t)size;
  inputTimeLow = (uint32_t)time;
  inputTimeHigh = (uint32_t)((uint64_t)time >> 32);
  if (gZipreadTrace > 0)
    printf("zipread: setInput %lu bytes, %p\n", (unsigned long)inputSize, buffer);
}

static UnzipInit makeInit(const ZipReader *reader, ArchiveEntryCallback listCallback,
                          ArchiveEntryCallback selectCallback,
                          ArchiveDeliverCallback deliverCallback, void *userItem) {
  // Zeroed first, so a callback that a job does not pass is null in the block.
  UnzipInit init = {};
  init.recordLength = sizeof(UnzipInit);
  init.messageFn = zipSilentMessage;
  init.inputFn = zipInputStub;
  init.pauseFn = zipPauseStub;
  init.passwordFn = zipPasswordStub;
  init.statusFn = zipStatusStub;
  init.listCallback = listCallback;
  init.userItem = userItem;
  init.inputBuffer = reader->inputBuffer;
  init.inputSize = (int32_t)reader->inputSize;
  init.inputTimeLow = reader->inputTimeLow;
  init.inputTimeHigh = reader->inputTimeHigh;
  init.selectCallback = selectCallback;
  init.deliverCallback = deliverCallback;
  return init;
}

// The engine needs a name for its messages; a nameless held archive is "dummy.zip". Null
// when there is neither a name nor a held archive.
static const char *zipJobName(const ZipReader *reader, const char *archive) {
  return archive ? archive : reader->inputSize ? "dummy.zip" : nullptr;
}

int ZipReader::list(const char *archive, ArchiveEntryCallback listCallback, void *userItem) {
  if (archive && isTarFamilyName(archive))
    return readTar(archive, kTarList, listCallback, nullptr, userItem, inputBuffer, inputSize,
                   inputTimeLow, inputTimeHigh, nullptr, nullptr, nullptr, nullptr);
  const char *name = zipJobName(this, archive);
  if (!name)
    return 9;
  UnzipOptions options = {};
  UnzipInit init = makeInit(this, listCallback, nullptr, nullptr, userItem);
  int result = runUnzipList(name, &options, &init);
  // A result of 1 reaches the caller here, while process() turns it into 0.
  return result < 1 ? 0 : result;
}

// Nothing is opened here, so a missing archive or entry shows only at the first read() or
// loadEntry(). The old copies are freed before the arguments are looked at, so neither argument
// may point at this reader's own archiveName or entryPath.
int ZipReader::opensub(const char *archive, const char *path) {
  free(archiveName);
  free(entryPath);
  free(entryBuffer);
  // Cleared before the early returns below; otherwise the destructor would free the old pointers a
  // second time.
  archiveName = entryPath = nullptr;
  entryBuffer = nullptr;
  if (!archive || !path)
    return 9;
  archiveName = copyText(archive);
  entryPath = copyText(path);
  if (!archiveName || !entryPath)
    return 9;
  for (char *p = entryPath; *p; p++)
    if (*p == '\\')
      *p = '/';
  entrySize = 0;
  readCursor = nullptr;
  done = 0;
  failure = 0;
  if (gZipreadTrace > 0)
    printf("opensub: %s within %s\n", entryPath, archiveName);
  return 0;
}

// The engine matches the entry path as a wildcard pattern; escaping its wildcard characters
// makes it select exactly the entry of that name. Null when out of memory.
static char *literalPattern(const char *path) {
  // At worst each byte gets a backslash, hence twice the length plus the zero. "a[1].txt" becomes
  // "a\[1].txt"; the ']' needs no escape because it is special only after an open '['.
  char *pattern = (char *)malloc(2 * strlen(path) + 1);
  if (!pattern)
    return nullptr;
  char *out = pattern;
  while (*path) {
    if (strchr("*?[\\", *path))
      *out++ = '\\';
    // A double-byte character is copied whole. Its second byte can have the value of a wildcard or
    // a backslash, and an escape put in front of it would split the character.
    const char *next = CharNextA(path);
    if (next == path)
      next = path + 1;
    while (path < next)
      *out++ = *path++;
  }
  *out = 0;
  return pattern;
}

int ZipReader::loadEntry(uint8_t **buffer, uint32_t *size, int64_t *time) {
  if (!archiveName || !entryPath)
    return 0;
  // The tar reader writes the outputs only when it succeeds.
  if (isTarFamilyName(archiveName))
    return readTar(archiveName, kTarExtract, nullptr, nullptr, nullptr, inputBuffer, inputSize,
                   inputTimeLow, inputTimeHigh, entryPath, buffer, size, time);
  char *pattern = literalPattern(entryPath);
  if (!pattern)
    return 4;
  UnzipOptions options = {};
  UnzipInit init = makeInit(this, nullptr, nullptr, nullptr, nullptr);
  MemFileOut out = {};
  int result = runUnzipExtract(archiveName, pattern, &options, &init, &out);
  free(pattern);
  // A result of 1 still counts as loaded, and the buffer then belongs to the caller. From 2 up the
  // outputs keep their old values.
  if (result >= 2)
    return result;
  *buffer = out.buffer;
  *size = out.size;
  return 0;
}

int ZipReader::read(char *out, int32_t maxBytes) {
  // This flag tells a finished entry from one not yet loaded: in both cases entryBuffer is null,
  // and without the flag a call after the end would extract the entry again.
  if (done)
    return 0;
  if (!entryBuffer) {
    if (!archiveName || !entryPath)
      return 0;
    uint32_t size = 0;
    int64_t time = 0;
    int result = loadEntry(&entryBuffer, &size, &time);
    if (result || !entryBuffer) {
      // Nothing was extracted: a failure, never a byte count.
      failure = result ? result : 1;
      done = 1;
      return -1;
    }
    entrySize = size;
    readCursor = entryBuffer;
  }
  // The end takes one more call: 10 bytes read 4 at a time give 4, 4, 2 and then 0, and that last
  // call frees the buffer.
  int64_t remaining = entryBuffer + entrySize - readCursor;
  if (remaining <= 0) {
    releaseBuffer();
    return 0;
  }
  int32_t n = maxBytes < remaining ? maxBytes : (int32_t)remaining;
  // A maxBytes of 0 or less also answers 0 but does not finish the entry; a later call goes on
  // from the same place.
  if (n <= 0)
    return 0;
  memcpy(out, readCursor, n);
  readCursor += n;
  return n;
}

void ZipReader::releaseBuffer() {
  free(entryBuffer);
  entryBuffer = nullptr;
  entrySize = 0;
  readCursor = nullptr;
  done = 1;
}

// A zip walk passes over an entry too large to load and goes on with the next one; the
// engine itself would end the whole walk at that entry.
struct ZipWalk {
  const char *archive;
  ArchiveEntryCallback select;
  ArchiveDeliverCallback deliver;
  void *userItem;
};

static int selectWithinLimit(void *user, const char *name, uint32_t flags, uint32_t sizeLow,
                             uint32_t sizeHigh, uint32_t timeLow, uint32_t timeHigh,
                             uint32_t attr1, uint32_t attr2) {
  const ZipWalk *walk = (const ZipWalk *)user;
  // The caller chooses first, so an entry it turns down itself is neither reported nor counted as
  // too large.
  if (walk->select) {
    int answer = walk->select(walk->userItem, name, flags, sizeLow, sizeHigh, timeLow, timeHigh,
                              attr1, attr2);
    if (answer)
      return answer;
  }
  if ((int64_t)((uint64_t)sizeHigh << 32 | sizeLow) > gMaxLoadSize) {
    zipSkipEntry(8, name, walk->archive, "object too large");
    return 1;
  }
  return 0;
}

// The engine's user pointer is the ZipWalk, so the caller's own item has to be put back before its
// callback runs.
static int deliverToCaller(void *user, const char *name, uint32_t flags, uint32_t sizeLow,
                           uint32_t sizeHigh, uint32_t timeLow, uint32_t timeHigh, uint32_t attr1,
                           uint32_t attr2, uint8_t *buffer) {
  const ZipWalk *walk = (const ZipWalk *)user;
  return walk->deliver(walk->userItem, name, flags, sizeLow, sizeHigh, timeLow, timeHigh, attr1,
                       attr2, buffer);
}

int ZipReader::process(const char *archive, ArchiveEntryCallback selectCallback,
                       ArchiveDeliverCallback deliverCallback, void *userItem) {
  if (archive && isTarFamilyName(archive))
    return readTar(archive, kTarExtract, selectCallback, deliverCallback, userItem, inputBuffer,
                   inputSize, inputTimeLow, inputTimeHigh, nullptr, nullptr, nullptr, nullptr);
  const char *name = zipJobName(this, archive);
  if (!name)
    return 9;
  ZipWalk walk = {name, selectCallback, deliverCallback, userItem};
  UnzipOptions options = {};
  // `walk` lives on this stack frame and serves both wrappers, so it is valid only until this call
  // returns. Without a deliver callback the engine gets null and not the wrapper, which would call
  // through a null pointer.
  UnzipInit init = makeInit(this, nullptr, selectWithinLimit,
                            deliverCallback ? deliverToCaller : nullptr, &walk);
  int result = runUnzipExtract(name, "*", &options, &init, nullptr);
  return result <= 1 ? 0 : result;
}
