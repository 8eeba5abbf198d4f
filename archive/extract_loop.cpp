#include "archive/extract_loop.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "archive/disk_output.h"
#include "archive/engine_input.h"
#include "archive/engine_output.h"
#include "archive/engine_port.h"
#include "archive/entry_owners.h"
#include "archive/explode.h"
#include "archive/extra_field.h"
#include "archive/inflate.h"
#include "archive/memory_file.h"
#include "archive/memory_output.h"
#include "archive/zip_listing.h"
#include "archive/zip_log.h"
#include "archive/zip_match.h"
#include "archive/zip_scan.h"
#include "core/strings.h"

static const char *const kMethodNames[13] = {
    "store",    "shrink",   "reduce", "reduce", "reduce", "reduce", "implode",
    "tokenize", "deflate",  "deflate64", "DCL implode", "", ""};

static int raise(int result, int value) { return value > result ? value : result; }

// Per-call state of the loop over the central directory.
struct ExtractLoop {
  uint8_t *matched;
  uint8_t *excludedMatched;
  uint32_t attempted;
  uint32_t refused;
  int result;
  int endReached;
  int missingEnd;
  int64_t savedExtraBytes;
};

bool walksPastDamage(const UnzipState *state) { return state->memoryOutput && state->deliverCallback; }

void failEntry(UnzipState *state, const char *reason) {
  if (!state->entryFailure)
    state->entryFailure = reason;
}

// Refuses the entry at hand (0). A walk reports the entries it passes over; a load or a
// listing stays silent, as the engine's own messages are.
__attribute__((format(gnu_printf, 2, 3))) static int refuseInWalk(UnzipState *state, const char *format, ...) {
  if (!walksPastDamage(state))
    return 0;
  char reason[100];
  va_list args;
  va_start(args, format);
  vsnprintf(reason, sizeof reason, format, args);
  va_end(args);
  zipSkipEntry(8, state->filename, state->zipName, "%s", reason);
  return 0;
}

int zipCheckEntry(UnzipState *state) {
  EntryInfo *info = state->currentInfo;
  const CentralHeader *h = &state->centralHeader;
  info->encrypted = h->flags & 1;
  info->dataDescriptor = (h->flags & 8) != 0;
  info->textFile = h->internalAttributes & 1;
  info->entryCrc = h->crc;
  info->compressedSize = h->compressedSize;
  info->uncompressedSize = h->uncompressedSize;
  info->textMode = state->options.textConversion == 0   ? 0
                   : state->options.textConversion == 1 ? info->textFile
                                                : 1;
  bool tell = !(state->options.testOnly && state->options.quiet) && (state->options.testOnly || state->options.quiet < 2);
  const char *name = zipFilterName(state->filename, (char *)state->slide);
  // An entry is judged by what it uses, not by the version it says it needs: tools write 4.5
  // for any entry streamed from a pipe.
  bool vms = h->versionNeeded[1] == 2;
  if (h->compressedSize == 0xFFFFFFFFu || h->uncompressedSize == 0xFFFFFFFFu ||
      h->localOffset == 0xFFFFFFFFu || h->startDisk == 0xFFFF)
    return zipRefuseZip64(state);
  if (h->flags & 0x20)
    return refuseInWalk(state, "patched data");
  if (vms && !state->options.testOnly && state->overwriteMode != 1) {
    zipMessage(state, 0, "\n%s:  stored in VMS format.  Extract anyway? (y/n) ", name);
    // The engine never reads the console: no answer refuses the entry.
    state->answer[0] = 0;
    return refuseInWalk(state, "stored in VMS format");
  }
  unsigned method = h->method;
  if ((method >= 1 && method <= 5) || method == 7 || method >= 10) {
    if (tell) {
      if (method <= 12)
        zipMessage(state, 0, "   skipping: %-22s  `%s' method not supported\n", name,
                   kMethodNames[method]);
      else
        zipMessage(state, 0, "   skipping: %-22s  unsupported compression method %u\n", name,
                   method);
    }
    return refuseInWalk(state, "unsupported compression method %u", method);
  }
  if (info->encrypted) {
    if (tell)
      zipMessage(state, 0, "   skipping: %-22s  encrypted (not supported)\n", name);
    return refuseInWalk(state, "encrypted");
  }
  free(info->centralName);
  info->centralName = strdup(state->filename);
  if (!info->centralName)
    zipMessage(state, 0, "%s:  warning, no memory for comparison with local header\n", name);
  mapAttributes(state);
  info->startDisk = h->startDisk;
  info->localOffset = h->localOffset;
  return 1;
}

// Decides whether the entry at hand is taken: select callback, or the patterns.
static bool entryChosen(UnzipState *state, ExtractLoop *loop) {
  if (state->processAll)
    return true;
  bool taken;
  const CentralHeader *h = &state->centralHeader;
  if (state->selectCallback) {
    taken = state->selectCallback(state->userItem, state->filename, 0x80000000u,
                                  h->uncompressedSize, 0, h->dateTime, 0,
                                  h->internalAttributes, h->externalAttributes) == 0;
  } else if (state->patternCount == 0) {
    taken = true;
  } else {
    taken = false;
    for (int i = 0; i < state->patternCount && !taken; i++)
      if (zipMatchName(state->filename, state->patterns[i], state->options.caseInsensitive)) {
        taken = true;
        loop->matched[i] = 1;
      }
  }
  for (int i = 0; taken && i < state->exclusionCount; i++)
    if (zipMatchName(state->filename, state->exclusions[i], state->options.caseInsensitive)) {
      loop->excludedMatched[i] = 1;
      taken = false;
    }
  return taken;
}

// Chooses up to a block of entries; the number chosen. Errors end the loop.
static uint32_t chooseBlock(UnzipState *state, ExtractLoop *loop, uint32_t *headersRead) {
  uint32_t count = 0;
  while (count < kEntryBlock) {
    state->currentInfo = &state->entryInfo[count];
    if (zipReadBuffer(state, state->signature, 4) != 4) {
      loop->result = 51;
      loop->endReached = 1;
      break;
    }
    if (memcmp(state->signature, kCentralSignature, 4) != 0) {
      if (zipAllEntriesRead(state, *headersRead)) {
        if (memcmp(state->signature, kEndSignature, 4) != 0)
          loop->missingEnd = 1;
      } else {
        zipMessage(state, 0,
                   "error:  expected central file header signature not found (file #%lu).\n%s",
                   (unsigned long)(*headersRead + 1), kBinaryTransferHint);
        loop->result = 3;
      }
      loop->endReached = 1;
      break;
    }
    ++*headersRead;
    int error = zipReadCentralHeader(state);
    if (error) {
      loop->result = error;
      loop->endReached = 1;
      break;
    }
    state->currentInfo->centralIndex = *headersRead - 1;
    const CentralHeader *h = &state->centralHeader;
    const char *failure = nullptr;
    const uint32_t lengths[3] = {h->nameLength, h->extraLength, h->commentLength};
    const int options[3] = {kStringFileName, kStringExtraField, kStringSkip};
    static const char *const failures[3] = {"%s:  bad filename length (%s)\n",
                                             "%s:  bad extra field length (%s)\n",
                                             "%s:  bad file comment length%s\n"};
    bool cut = false;
    for (int part = 0; part < 3 && !failure; part++) {
      error = zipReadString(state, lengths[part], options[part]);
      if (error > 1)
        failure = failures[part];
      cut = cut || (part == 0 && error == 1);
      loop->result = raise(loop->result, error);
    }
    if (failure) {
      zipMessage(state, 0, failure, state->filename, failure == failures[2] ? "" : "central");
      loop->endReached = 1;
      break;
    }
    // Sizes of 0xFFFFFFFF stand for zip64 ones, which are not read: such an entry is never
    // offered to a walk's selection as a size it does not have.
    bool zip64 = h->compressedSize == kSaturated || h->uncompressedSize == kSaturated;
    if (!(zip64 && state->selectCallback) && !entryChosen(state, loop))
      continue;
    if (cut)
      zipReportCutName(state);
    if (zip64) {
      zipEntryNotRead("zip64 entry, not read: %s within %s", state->filename, state->zipName);
      loop->refused++;
      continue;
    }
    if (zipCheckEntry(state))
      count++;
    else
      loop->refused++;
  }
  return count;
}

// Saves or restores where the central directory is read.
struct CentralPosition {
  int32_t bufferStart;
  int32_t inOffset;
  int32_t inCount;
};

static void restorePosition(UnzipState *state, const CentralPosition *at) {
  if (state->bufferStart != at->bufferStart) {
    zipreadSeek(state, state->zipHandle, at->bufferStart, SEEK_SET);
    int32_t n = zipreadRead(state, state->inBuffer, 1, kInBufferSize, state->zipHandle);
    state->bufferStart = at->bufferStart;
    state->bufferFill = n < 0 ? 0 : n;
  }
  state->inPtr = state->inBuffer + at->inOffset;
  state->inCount = at->inCount;
}

int zipExtractEntries(UnzipState *state) {
  ExtractLoop loop = {};
  zipReadCentralOwners(state);
  state->currentInfo = &state->entryInfo[0];
  int seek = zipSeek(state, (int32_t)state->endRecord.centralOffset);
  if (seek) {
    zipFreeCentralOwners(state);
    return seek;
  }
  state->backslashWarned = 0;
  loop.matched = (uint8_t *)calloc(state->patternCount + 1, 1);
  loop.excludedMatched = (uint8_t *)calloc(state->exclusionCount + 1, 1);
  if (!loop.matched || !loop.excludedMatched) {
    free(loop.matched);
    free(loop.excludedMatched);
    return 6;
  }
  uint32_t headersRead = 0;
  while (!loop.endReached) {
    uint32_t count = chooseBlock(state, &loop, &headersRead);
    CentralPosition at = {state->bufferStart, (int32_t)(state->inPtr - state->inBuffer),
                          state->inCount};
    int result = zipExtractEntryList(state, count, &loop.attempted, &loop.savedExtraBytes);
    loop.result = raise(loop.result, result);
    if (state->diskFull > 1 || loop.result >= 2) {
      free(loop.matched);
      free(loop.excludedMatched);
      zipFreeCentralOwners(state);
      return loop.result;
    }
    restorePosition(state, &at);
  }
  for (int i = 0; i < state->patternCount; i++)
    if (!loop.matched[i]) {
      if (state->memoryOutput || state->textOutput)
        countUnmatchedName(state);
      else
        zipMessage(state, 0, "caution: filename not matched:  %s\n", state->patterns[i]);
      if (loop.result <= 1)
        loop.result = 11;
    }
  for (int i = 0; i < state->exclusionCount; i++)
    if (!loop.excludedMatched[i])
      zipMessage(state, 0, "caution: excluded filename not matched:  %s\n",
                 state->exclusions[i]);
  free(loop.matched);
  free(loop.excludedMatched);
  zipFreeCentralOwners(state);
  if (loop.missingEnd) {
    zipMessage(state, 0,
               "\nnote:  didn't find end-of-central-dir signature at end of central dir.\n%s",
               kBinaryTransferHint);
    if (loop.result == 0)
      loop.result = 1;
  }
  if (state->options.testOnly && !state->options.quiet)
    zipMessage(state, 0, "%s %lu tested entr%s\n",
               loop.result >= 2 ? "errors in" : "no errors detected in",
               (unsigned long)loop.attempted, loop.attempted == 1 ? "y" : "ies");
  if (loop.attempted == 0 && loop.result <= 1)
    return loop.refused ? 81 : 11;
  if (loop.refused && loop.result <= 1)
    return 81;
  return loop.result;
}

static void badOffset(UnzipState *state, uint32_t number, const char *what) {
  zipMessage(state, 1, "file #%lu:  bad zipfile offset (%s):  %lld\n", (unsigned long)number,
             what, (long long)state->currentInfo->localOffset);
}

// Moves to the local header of the entry at hand and checks its signature; the result to
// set, and `found` when the input stands behind a local header signature.
static int seekLocalHeader(UnzipState *state, uint32_t number, int64_t *savedExtraBytes,
                           bool *found) {
  int result = 0;
  *found = false;
  const EntryInfo *info = state->currentInfo;
  for (int attempt = 0;; attempt++) {
    int64_t position = (int64_t)info->localOffset + state->extraBytes;
    bool canRecompensate = number == 1 && attempt == 0 &&
                           (state->extraBytes != 0 || *savedExtraBytes != 0);
    if (position < 0) {
      zipMessage(state, 1, "error [%s]:  attempt to seek before beginning of zipfile\n%s",
                 state->zipName, kBinaryTransferHint);
      if (!canRecompensate || state->extraBytes == 0)
        return 3;
      zipMessage(state, 1, "  (attempting to re-compensate)\n");
      *savedExtraBytes = state->extraBytes;
      state->extraBytes = 0;
      result = 2;
      continue;
    }
    if (zipSeek(state, (int32_t)info->localOffset)) {
      badOffset(state, number, "lseek");
      return 3;
    }
    if (zipReadBuffer(state, state->signature, 4) != 4) {
      badOffset(state, number, "EOF");
      return 3;
    }
    if (memcmp(state->signature, kLocalSignature, 4) == 0) {
      *found = true;
      return result;
    }
    badOffset(state, number, "local header sig");
    if (!canRecompensate)
      return 2;
    zipMessage(state, 1, "  (attempting to re-compensate)\n");
    int64_t swap = state->extraBytes;
    state->extraBytes = *savedExtraBytes;
    *savedExtraBytes = swap;
    result = 2;
  }
}

// The entry's name: the central directory's until the local header has been compared with it.
static const char *entryName(const UnzipState *state, const EntryInfo *info) {
  return info->centralName ? info->centralName : state->filename;
}

// An entry the list cannot extract: a walk reports it and goes on with a warning; a load
// keeps the failure's result.
static int entryFailed(UnzipState *state, const EntryInfo *info, int result, int failure,
                       const char *reason) {
  if (!walksPastDamage(state))
    return failure;
  zipSkipEntry(8, entryName(state, info), state->zipName, "%s", reason);
  return raise(result, 1);
}

int zipExtractEntryList(UnzipState *state, uint32_t count, uint32_t *attempted,
                        int64_t *savedExtraBytes) {
  static const char kBadLocal[] = "bad local header";
  bool walk = walksPastDamage(state);
  int result = 0;
  for (uint32_t i = 0; i < count; i++) {
    ++*attempted;
    state->currentInfo = &state->entryInfo[i];
    EntryInfo *info = state->currentInfo;
    state->entryFailure = nullptr;
    bool found;
    int sought = seekLocalHeader(state, *attempted, savedExtraBytes, &found);
    if (!found) {
      result = entryFailed(state, info, result, sought, kBadLocal);
      continue;
    }
    // A found header after re-compensation is a warning to a walk, which goes on past it.
    if (sought)
      result = walk ? raise(result, 1) : sought;
    int error = zipReadLocalHeader(state);
    if (error) {
      zipMessage(state, 1, "file #%lu:  bad local header\n", (unsigned long)*attempted);
      result = entryFailed(state, info, result, error, kBadLocal);
      continue;
    }
    error = zipReadString(state, state->localHeader.nameLength, kStringLocalFileName);
    if (error > 1) {
      zipMessage(state, 1, "%s:  bad filename length (%s)\n", state->filename, "local");
      result = entryFailed(state, info, result, raise(result, error), kBadLocal);
      continue;
    }
    result = raise(result, error);
    if (const char *owner = info->centralName ? zipLocalOwner(state, info->centralIndex, state->filename) : nullptr) {
      zipSkipEntry(8, info->centralName, state->zipName, "local header belongs to %s", owner);
      free(info->centralName);
      info->centralName = nullptr;
      result = raise(result, walk ? 1 : 2);
      continue;
    }
    if (info->centralName) {
      if (strcmp(info->centralName, state->filename) != 0) {
        zipMessage(state, 0,
                   "%s:  mismatching \"local\" filename (%s),\n         continuing with "
                   "\"central\" filename version\n",
                   info->centralName, state->filename);
        zipLog(8, "mismatching local name %s, loading as %s within %s", state->filename, info->centralName,
               state->zipName);
        strcopy(state->filename, info->centralName, kFileNameSize);
        result = raise(result, 1);
      }
      free(info->centralName);
      info->centralName = nullptr;
    }
    LocalHeader *local = &state->localHeader;
    error = zipReadString(state, local->extraLength, kStringExtraField);
    if (error > 1) {
      zipMessage(state, 1, "%s:  bad extra field length (%s)\n", state->filename, "local");
      result = entryFailed(state, info, result, raise(result, error), kBadLocal);
      continue;
    }
    result = raise(result, error);
    if (!zipLocalZip64Sizes(state)) {
      zipRefuseZip64(state);
      result = walk ? raise(result, 1) : raise(result, 2);
      continue;
    }
    uint32_t stored = local->compressedSize - (info->encrypted ? 12 : 0);
    if (local->method == 0 && stored != local->uncompressedSize) {
      zipMessage(state, 0,
                 "%s:  ucsize %lu <> csize %lu for STORED entry\n         continuing with "
                 "\"compressed\" size value\n",
                 state->filename, (unsigned long)local->uncompressedSize,
                 (unsigned long)stored);
      local->uncompressedSize = stored;
      result = raise(result, 1);
    }
    if (!state->options.testOnly && !state->options.toStdout && !state->memoryOutput && mapname(state, 0)) {
      result = raise(result, 2);
      continue;
    }
    if (state->statusFn && state->statusFn(state, 1, state->zipName, state->filename, nullptr))
      return 80;
    state->diskFull = 0;
    error = zipExtractMember(state);
    // An output refused without a reason is the deliver callback's stop: it ends the walk.
    if (error >= 2 && state->entryFailure && !state->diskFull) {
      result = entryFailed(state, info, result, raise(result, error), state->entryFailure);
      continue;
    }
    result = raise(result, error);
    if (state->diskFull > 1 || result >= 2)
      return result;
    if (state->statusFn &&
        state->statusFn(state, 3, state->zipName, state->filename, &local->uncompressedSize))
      return 80;
  }
  return result;
}

// Copies a stored entry's bytes through the output area.
static int copyStored(UnzipState *state) {
  chooseWindow(state);
  uint8_t *area = state->window;
  uint32_t size = state->windowSize;
  uint32_t used = 0;
  for (;;) {
    if (state->inCount <= 0) {
      int c = zipReadByte(state);
      if (c < 0)
        break;
      area[used++] = (uint8_t)c;
    } else {
      uint32_t piece = size - used;
      if ((uint32_t)state->inCount < piece)
        piece = (uint32_t)state->inCount;
      memcpy(area + used, state->inPtr, piece);
      state->inPtr += piece;
      state->inCount -= (int32_t)piece;
      used += piece;
    }
    if (used == size) {
      int result = zipFlushOutput(state, area, used, 0);
      if (result || state->diskFull)
        return result;
      used = 0;
    }
  }
  return zipFlushOutput(state, area, used, 0);
}

static void reportDecodeError(UnzipState *state, const char *what, const char *verb) {
  if (state->options.quiet)
    zipMessage(state, 1, "  error:  %s%s %s\n", what, verb, state->filename);
  else
    zipMessage(state, 1, "\n  error:  %s%s\n", what, verb);
}

// Turns a decoder result into the entry's result.
static int decoderResult(UnzipState *state, int decoded, const char *verb) {
  if (decoded == 0 || decoded >= 50)
    return decoded;
  if (decoded == 3) {
    reportDecodeError(state, "not enough memory to ", verb);
    failEntry(state, "not enough memory to decompress");
    return 6;
  }
  reportDecodeError(state, "invalid compressed data to ", verb);
  failEntry(state, "invalid compressed data");
  return 2;
}

static int explodeResult(UnzipState *state, int decoded) {
  if (decoded != 5)
    return decoderResult(state, decoded, "explode");
  uint32_t compressed = state->localHeader.compressedSize;
  bool over = state->usedCsize > 0 && (uint32_t)state->usedCsize > compressed;
  zipMessage(state, over ? 1 : 0,
             "%s  %s:  %ld bytes required to uncompress to %lu bytes;\n    %s      supposed "
             "to require %lu bytes%s%s%s\n",
             over ? "\n  error:" : "\n  warning:", state->filename, (long)state->usedCsize,
             (unsigned long)state->localHeader.uncompressedSize, over ? "    " : "  ",
             (unsigned long)compressed, "", "", "");
  if (over)
    failEntry(state, "invalid compressed data");
  return over ? 2 : 1;
}

// Fewer or more decoded bytes than declared mean the data are not the entry's content.
static int checkDecodedSize(UnzipState *state, const char *verb) {
  if (state->decodedCount == state->localHeader.uncompressedSize)
    return 0;
  reportDecodeError(state, "invalid compressed data to ", verb);
  failEntry(state, "size differs from its header");
  return 2;
}

static bool methodKnown(unsigned method) { return method == 0 || method == 6 || method == 8 || method == 9; }

int zipExtractMember(UnzipState *state) {
  // The local header may name another method than the central directory: refused before
  // any output is opened, so nothing stands in for the entry's content.
  if (!methodKnown(state->localHeader.method)) {
    zipMessage(state, 0, "%s:  unknown compression method\n", state->filename);
    failEntry(state, "unsupported compression method");
    return walksPastDamage(state) ? 2 : 1;
  }
  state->crc = 0;
  state->newFile = 1;
  state->decodedCount = 0;
  state->usedCsize = 0;
  const char *name = zipFilterName(state->filename, (char *)state->slide);
  if (state->options.testOnly) {
    if (!state->options.quiet)
      zipMessage(state, 0, "%8sing: %-22s  %s%s", "test", name, "", "");
  } else if (state->options.toStdout && !state->memoryOutput) {
    state->outFile = stdout;
  } else if (zipOpenOutput(state)) {
    return 50;
  }
  deferLeftoverInput(state);
  int result;
  const char *verb;
  bool chatty = !state->options.quiet && !state->options.testOnly;
  switch (state->localHeader.method) {
  case 0:
    verb = "extract";
    if (chatty) {
      const char *kind = "";
      if (state->options.textConversion == 1)
        kind = state->localHeader.uncompressedSize == 0 ? "[empty] "
               : state->currentInfo->textFile           ? "[text]  "
                                                        : "[binary]";
      zipMessage(state, 0, "%8sing: %-22s  %s%s", "extract", name, kind,
                 state->options.toStdout ? "\r\n" : "");
    }
    result = copyStored(state);
    break;
  case 6:
    verb = "explode";
    if (chatty)
      zipMessage(state, 0, "%8sing: %-22s  %s%s", "explod", name, "", "");
    result = explodeResult(state, explodeEntry(state));
    break;
  default: // 8 and 9
    verb = "inflate";
    if (chatty)
      zipMessage(state, 0, "%8sing: %-22s  %s%s", "inflat", name, "", "");
    result = decoderResult(state, inflateEntry(state, state->localHeader.method == 9), verb);
    break;
  }
  if (result < 2)
    result = raise(result, checkDecodedSize(state, verb));
  if (!state->options.testOnly) {
    if (state->memoryOutput)
      closeMemFile(state);
    else if (!state->options.toStdout)
      zipCloseOutput(state);
  }
  if (state->diskFull) {
    if (state->diskFull > 1)
      zipMessage(state, 0, "warning:  %s is probably truncated\n", state->filename);
    result = state->diskFull > 1 ? 50 : raise(result, 1);
  }
  if (result < 2 && state->crc != state->localHeader.crc) {
    if (state->options.quiet)
      zipMessage(state, 1, "%-22s ", state->filename);
    zipMessage(state, 1, " bad CRC %08lx  (should be %08lx)\n", (unsigned long)state->crc,
               (unsigned long)state->localHeader.crc);
    failEntry(state, "bad CRC");
    result = 2;
  } else if (result < 2 && state->options.testOnly) {
    if (state->extraField)
      result = raise(result, zipTestExtraField(state, state->extraField, state->extraLength));
    else if (!state->options.quiet)
      zipMessage(state, 0, " OK\n");
  }
  // A failed entry is never handed on as content.
  if (result >= 2 && state->memoryOutput)
    discardMemFile(state);
  undeferInput(state);
  return result;
}
