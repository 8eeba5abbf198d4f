/*
 * Carries one zip job from start to finish: it builds a zeroed state, installs the caller's
 * callbacks, works through the archives that a name or wildcard pattern yields, and folds their
 * codes into one result. Extraction and listing share this path and differ in the flags and name
 * patterns they set before zipProcessArchives. The state owns the work buffers, which are released
 * once the archives are done. The buffer of an unpacked entry is kept out of that release, so that
 * it can still pass to the caller's out-record or to the deliver callback.
 */
#include "archive/zip_engine.h"

#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "archive/disk_output.h"
#include "archive/engine_messages.h"
#include "archive/engine_port.h"
#include "archive/entry_owners.h"
#include "archive/inflate.h"
#include "archive/memory_output.h"
#include "archive/zip_match.h"
#include "archive/zip_scan.h"
#include "core/strings.h"

UnzipState *gNewestUnzipState;

static const char *const kAllEntries[] = {"*", nullptr};
static const char *const kNoPatterns[] = {nullptr};

// vsnprintf returns the length the full text would have had, so a long message reports more than
// was stored. The length is therefore cut to 2,046, the characters that fit before the NUL in the
// 2,047 bytes offered. A formatting error is passed on as length 0.
int zipMessage(UnzipState *state, int flags, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int length = vsnprintf(state->messageText, sizeof state->messageText - 1, format, args);
  va_end(args);
  if (length < 0)
    length = 0;
  if (length > (int)sizeof state->messageText - 2)
    length = (int)sizeof state->messageText - 2;
  return state->messageFn(state, state->messageText, (uint32_t)length, flags);
}

// calloc leaves pointers, counts and flags at zero, so only fields that start with another value
// are set here. The message, input and password functions get defaults, which
// installUnzipCallbacks may replace.
UnzipState *zipGlobalsNew() {
  UnzipState *state = (UnzipState *)calloc(1, sizeof(UnzipState));
  if (!state)
    return nullptr;
  state->options.listFormat = -1;
  state->archivePattern = "";
  state->patterns = kAllEntries;
  state->exclusions = kNoPatterns;
  state->currentInfo = &state->entryInfo[0];
  state->atLineStart = 1;
  state->messageFn = zipPrintMessage;
  state->inputFn = zipNoInput;
  state->pauseFn = nullptr;
  state->passwordFn = zipNoPassword;
  gNewestUnzipState = state;
  return state;
}

// The pointers freed here are also nulled, because zipProcessArchives calls this at its end and
// freeState calls it once more. memBuffer is left alone: it may hold the entry that unzipToMemory
// has yet to hand on.
void zipFreeBuffers(UnzipState *state) {
  freeFixedTables(state);
  checkdir(state, nullptr, kCheckdirEnd);
  free(state->password);
  state->password = nullptr;
  free(state->extraField);
  state->extraField = nullptr;
  state->extraLength = 0;
  free(state->outBuffer2);
  state->outBuffer2 = nullptr;
  free(state->outBuffer);
  state->outBuffer = nullptr;
  free(state->inBuffer);
  state->inBuffer = nullptr;
  for (EntryInfo &info : state->entryInfo) {
    free(info.centralName);
    info.centralName = nullptr;
  }
  zipFreeCentralOwners(state);
}

static void freeState(UnzipState *state) {
  zipFreeBuffers(state);
  // A newer run may have taken over the global, and its pointer must survive the end of this one.
  if (gNewestUnzipState == state)
    gNewestUnzipState = nullptr;
  free(state);
}

// True when the caller's record reaches to the end of `field`.
#define RECORD_COVERS(init, field)                                                           \
  ((size_t)(init)->recordLength >= offsetof(UnzipInit, field) + sizeof((init)->field))

// The message function is the one callback demanded: a record too short for it, or a null in its
// place, gives 0. The next four are optional, and one that is null or beyond recordLength keeps
// the value from zipGlobalsNew.
int installUnzipCallbacks(UnzipState *state, const UnzipInit *init) {
  if (!RECORD_COVERS(init, messageFn) || !init->messageFn)
    return 0;
  state->messageFn = init->messageFn;
  if (RECORD_COVERS(init, inputFn) && init->inputFn)
    state->inputFn = init->inputFn;
  if (RECORD_COVERS(init, pauseFn) && init->pauseFn)
    state->pauseFn = init->pauseFn;
  if (RECORD_COVERS(init, passwordFn) && init->passwordFn)
    state->passwordFn = init->passwordFn;
  if (RECORD_COVERS(init, statusFn) && init->statusFn)
    state->statusFn = init->statusFn;
  state->listCallback = init->listCallback;
  state->userItem = init->userItem;
  state->inputBuffer = init->inputBuffer;
  state->inputSize = init->inputSize;
  state->inputPos = 0;
  state->inputTimeLow = init->inputTimeLow;
  state->inputTimeHigh = init->inputTimeHigh;
  state->selectCallback = init->selectCallback;
  state->deliverCallback = init->deliverCallback;
  return 1;
}

// Creates a run's state with the caller's options and call record; null when refused.
static UnzipState *startRun(const UnzipOptions *options, const UnzipInit *init, int *result) {
  UnzipState *state = zipGlobalsNew();
  if (!state) {
    *result = 4;
    return nullptr;
  }
  // The options not copied here keep their start values, whatever the caller set. quiet is set
  // again by both unzipToMemory and unzipList.
  state->options.passwordArg = options->passwordArg;
  state->options.textConversion = options->textConversion;
  state->options.caseInsensitive = options->caseInsensitive;
  state->options.quiet = options->quiet;
  if (!installUnzipCallbacks(state, init)) {
    freeState(state);
    *result = 3;
    return nullptr;
  }
  return state;
}

// With an out-record, results 0 and 1 leave the caller owning the buffer, to be given back through
// releaseMemFileOut. From 2 up the buffer is freed here. When startRun fails, out is not touched.
int runUnzipExtract(const char *archiveName, const char *pattern, const UnzipOptions *options,
                    const UnzipInit *init, MemFileOut *out) {
  int result;
  UnzipState *state = startRun(options, init, &result);
  if (!state)
    return result;
  state->memoryOutput = 1;
  result = unzipToMemory(state, archiveName, pattern, out);
  freeState(state);
  if (result >= 2 && out && out->buffer) {
    free(out->buffer);
    out->buffer = nullptr;
  }
  return result;
}

int runUnzipList(const char *archiveName, const UnzipOptions *options, const UnzipInit *init) {
  int result;
  UnzipState *state = startRun(options, init, &result);
  if (!state)
    return result;
  state->memoryOutput = 0;
  result = unzipList(state, archiveName);
  freeState(state);
  return result;
}

int unzipToMemory(UnzipState *state, const char *archiveName, const char *pattern,
                  MemFileOut *out) {
  state->processAll = 0;
  state->extractFlag = 1;
  state->options.quiet = 2;
  state->archivePattern = archiveName;
  // The list is part of the state, but the pattern text is borrowed and must outlive the run.
  state->patternList[0] = pattern;
  state->patternList[1] = nullptr;
  state->patterns = state->patternList;
  state->patternCount = 1;
  int result = zipProcessArchives(state);
  if (out) {
    out->size = state->memSize;
    out->buffer = state->memBuffer;
    // The out-record owns the buffer now, so the state must forget it.
    state->memBuffer = nullptr;
    state->memSize = 0;
    return result;
  }
  if (!state->deliverCallback) {
    fprintf(stderr, "cannot flush zip\n");
    discardMemFile(state);
    return 50;
  }
  // No size and no buffer means that nothing waits for delivery. An empty entry that does have a
  // buffer still goes out.
  if (state->memSize == 0 && !state->memBuffer)
    return result;
  return deliverMemFile(state) ? 50 : result;
}

int unzipList(UnzipState *state, const char *archiveName) {
  strcopy(state->filename, archiveName, 251);
  state->processAll = 1;
  state->extractFlag = 0;
  // 1 selects the short table; the columns for method, ratio and CRC appear from 2 up.
  state->options.listVerbose = 1;
  state->options.quiet = 0;
  state->archivePattern = archiveName;
  state->patterns = kNoPatterns;
  state->patternCount = 0;
  return zipProcessArchives(state);
}

void countUnmatchedName(UnzipState *state) { state->unmatchedCount++; }

static const char *plural(unsigned count) { return count == 1 ? "" : "s"; }

// The totals after a wildcard archive pattern.
static void reportTotals(UnzipState *state, unsigned good, unsigned warned, unsigned failed,
                         unsigned noZip, unsigned folders) {
  unsigned processed = good + warned + failed;
  // A lone success is not announced. With good 1 and warned 1, processed is 2 and the line reads
  // "1 archive successfully processed."
  if (good && (processed > 1 || noZip || folders || good > 1))
    zipMessage(state, 0, "%d archive%s successfully processed.\n", good, plural(good));
  if (warned)
    zipMessage(state, 0, "%d archive%s had warnings but no fatal errors.\n", warned,
               plural(warned));
  if (failed)
    zipMessage(state, 0, "%d archive%s had fatal errors.\n", failed, plural(failed));
  if (noZip)
    zipMessage(state, 0, "%d file%s had no zipfile directory.\n", noZip, plural(noZip));
  if (folders == 1)
    zipMessage(state, 0, "1 \"zipfile\" was a directory.\n");
  else if (folders)
    zipMessage(state, 0, "%d \"zipfiles\" were directories.\n", folders);
  if (processed + noZip == 0 && folders == 0)
    zipMessage(state, 0, "No zipfiles found.\n");
}

int zipProcessArchives(UnzipState *state) {
  state->inBuffer = (uint8_t *)malloc(kInBufferSize + 4);
  state->outBuffer = (uint8_t *)malloc(kOutBufferSize + 1);
  if (!state->inBuffer || !state->outBuffer) {
    zipMessage(state, 1, "error:  cannot allocate engine buffers\n");
    // One of the two allocations may have succeeded and has to be released.
    zipFreeBuffers(state);
    return 4;
  }
  // Local-time conversions of the whole process follow the system's zone from now on.
  _putenv("TZ=");
  _tzset();
  state->overwriteMode = state->options.overwriteNone ? 2 : state->options.overwriteAll ? 1 : 0;

  unsigned good = 0, warned = 0, failed = 0, noZip = 0, folders = 0;
  int result = 0;
  bool lastWasWild = false;
  const char *name;
  while ((name = findNextWildcardMatch(state, state->archivePattern)) != nullptr) {
    state->zipName = name;
    lastWasWild = zipIsWild(name);
    if (good + warned + failed && !state->options.quiet)
      zipMessage(state, 0, "\n");
    int one = zipProcessSeekable(state, 0);
    if (one == 0)
      good++;
    else if (one == 1)
      warned++;
    else if (one == 9)
      noZip++;
    else if (one == 76)
      folders++;
    else
      failed++;
    // The highest code wins: archives that give 0, 9 and 1 yield 9. A folder (76) is counted but
    // leaves the result alone.
    if (one != 76 && one > result)
      result = one;
  }
  bool wild = zipIsWild(state->archivePattern);
  // A single plain name that was a folder or gave 9 gets a second try with the suffix added, so
  // "backup" is tried as "backup.zip". The eight spare bytes make room for the suffix and its NUL.
  if (good + warned + failed == 0 && noZip + folders == 1 && !wild) {
    char withSuffix[kFileNameSize + 8];
    strcopy(withSuffix, state->archivePattern, kFileNameSize);
    strcat(withSuffix, ".zip");
    state->zipName = withSuffix;
    int last = zipProcessSeekable(state, 1);
    // withSuffix ends with this block, so the state must not keep pointing at it.
    state->zipName = state->archivePattern;
    // The second try replaces the earlier result; a folder found now counts as a missing archive
    // (9).
    result = last == 76 ? 9 : last < 1 ? 0 : last;
  } else if (wild && lastWasWild) {
    // The last name handed out still contained a wildcard, which is taken to mean that the pattern
    // matched no file.
    zipMessage(state, 1, "cannot find any matches for the archive pattern \"%s\".\n",
               state->archivePattern);
    result = 0;
  }
  if (wild && state->options.quiet < 3)
    reportTotals(state, good, warned, failed, noZip, folders);
  zipFreeBuffers(state);
  return result;
}

// Callers share one static record, which is refilled on each call and must not be freed.
const ZipVersionRecord *zipVersionInfo() {
  static ZipVersionRecord record;
  zipVersionInfoCopy(&record);
  return &record;
}

void zipVersionInfoCopy(ZipVersionRecord *record) {
  *record = ZipVersionRecord{36, 0, "", "28 February 2005", nullptr, {5, 5, 2}, {2, 4, 2},
                             {5, 5, 2}, {5, 5, 2}};
}

// out must not be null, but its buffer may be; a repeated call finds null and frees nothing.
void releaseMemFileOut(MemFileOut *out) {
  free(out->buffer);
  out->buffer = nullptr;
  out->size = 0;
}
