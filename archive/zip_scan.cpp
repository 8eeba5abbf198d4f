/*
 * Finds a zip archive's central directory and starts the job that the options ask for.
 * zipProcessSeekable takes the archive's length, searches back from its end for the end record,
 * shows the comment and hands over to processCentral. That refuses zip64, works out how far the
 * stored offsets are off, checks the directory's first signature and then extracts, lists or
 * collects time stamps. The header readers fill the shared state from the input just behind a
 * signature. Code that moves the file handle on its own must put it back at bufferStart +
 * bufferFill, where the buffered reading goes on.
 */
#include "archive/zip_scan.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "archive/crc32.h"
#include "archive/disk_output.h"
#include "archive/engine_input.h"
#include "archive/engine_port.h"
#include "archive/extract_loop.h"
#include "archive/memory_file.h"
#include "archive/zip_listing.h"
#include "archive/zip_log.h"

const uint8_t kCentralSignature[4] = {'P', 'K', 1, 2};
const uint8_t kLocalSignature[4] = {'P', 'K', 3, 4};
const uint8_t kEndSignature[4] = {'P', 'K', 5, 6};
static const uint8_t kZip64EndSignature[4] = {'P', 'K', 6, 6};
static const uint8_t kZip64LocatorSignature[4] = {'P', 'K', 6, 7};

// The record sizes include the 4-byte signature but not the comment. kCarry is one less than a
// signature, the most of it that can lie beyond a block edge when its first byte lies before that
// edge.
enum { kEndRecordSize = 22, kCarry = 3, kZip64EndSize = 56, kZip64LocatorSize = 20, kLongestComment = 65535 };

// Reads `count` bytes of the archive at `start` into the buffer; the bytes read.
static int32_t readBlockAt(UnzipState *state, int32_t start, int32_t count) {
  zipreadSeek(state, state->zipHandle, start, SEEK_SET);
  state->bufferStart = start;
  int32_t n = zipreadRead(state, state->inBuffer, 1, count, state->zipHandle);
  // A failed read leaves an empty buffer and not a negative fill, while the caller still sees the
  // raw result.
  state->bufferFill = n < 0 ? 0 : n;
  state->inPtr = state->inBuffer;
  state->inCount = state->bufferFill;
  return n;
}

// Scans the buffer backwards from `from` for the end signature; its offset or -1. The
// compare may reach into the carry-over bytes behind the block.
static int32_t scanForEnd(const UnzipState *state, int32_t from) {
  // Going backwards makes the last signature win. For an archive shorter than an end record `from`
  // is negative, so the loop does not run and the answer is -1.
  for (int32_t at = from; at >= 0; at--)
    if (state->inBuffer[at] == 'P' && memcmp(state->inBuffer + at, kEndSignature, 4) == 0)
      return at;
  return -1;
}

static void keepCarry(UnzipState *state) {
  // Blocks are read from the back of the archive to the front, so the start of this block adjoins
  // the end of the next one read. With these bytes behind it, a signature cut as "PK" and 5, 6 is
  // still found. inBuffer must therefore be longer than kInBufferSize.
  memcpy(state->inBuffer + kInBufferSize, state->inBuffer, kCarry);
}

static int readEndRecord(UnzipState *state, int32_t at) {
  state->inPtr = state->inBuffer + at;
  state->inCount = state->bufferFill - at;
  state->realEndOffset = state->bufferStart + at;
  uint8_t record[kEndRecordSize];
  // The record may begin in the last bytes of the block, so it is read through zipReadBuffer and
  // not taken straight from memory.
  if (zipReadBuffer(state, record, kEndRecordSize) != kEndRecordSize)
    return 51;
  EndRecord *end = &state->endRecord;
  end->thisDisk = readLe16(record + 4);
  end->centralDisk = readLe16(record + 6);
  end->entriesOnDisk = readLe16(record + 8);
  end->totalEntries = readLe16(record + 10);
  end->centralSize = readLe32(record + 12);
  end->centralOffset = readLe32(record + 16);
  end->commentLength = readLe16(record + 20);
  // Where the directory ends by the record's own account: offset 1000 and size 200 give 1200. The
  // sum is 64 bits wide, as 0xFFFFFFF0 plus 0x20 would otherwise wrap to 0x10.
  state->expectedEndOffset = (int64_t)end->centralOffset + end->centralSize;
  return 0;
}

int zipFindEndRecord(UnzipState *state, int32_t searchLength) {
  int32_t found = -1;
  // Clears old carry bytes, which could otherwise complete a signature that is not in this
  // archive.
  memset(state->inBuffer + kInBufferSize, 0, 4);
  if (state->zipLength <= kInBufferSize) {
    if (readBlockAt(state, 0, state->zipLength) == state->zipLength)
      found = scanForEnd(state, state->zipLength - kEndRecordSize);
  } else {
    // The odd-sized tail is read first, so the blocks before it start at multiples of
    // kInBufferSize and the last step back lands exactly on 0.
    int32_t tail = state->zipLength % kInBufferSize;
    bool failed = false;
    // A tail of 18 bytes or less can be left unread: an end record takes 22 bytes, so its
    // signature begins at least 4 bytes before that tail and lies whole in the block before. At 19
    // bytes the signature's last byte can fall into the tail, so the carry is needed.
    if (tail >= kEndRecordSize - kCarry) {
      if (readBlockAt(state, state->zipLength - tail, tail) == tail) {
        found = scanForEnd(state, tail - kEndRecordSize);
        keepCarry(state);
      } else {
        failed = true;
      }
    } else {
      state->bufferStart = state->zipLength - tail;
    }
    // Rounded up to whole blocks. If kInBufferSize were 8192, a search length of 66000 with a tail
    // of 100 would give 9 blocks.
    int32_t blocks = (searchLength - tail + kInBufferSize - 1) / kInBufferSize;
    for (; !failed && found < 0 && blocks > 0 && state->bufferStart > 0; blocks--) {
      if (readBlockAt(state, state->bufferStart - kInBufferSize, kInBufferSize) != kInBufferSize)
        break;
      // Starts at the block's very last byte; the compare takes the other three from the carry.
      found = scanForEnd(state, kInBufferSize - 1);
      keepCarry(state);
    }
  }
  if (found >= 0)
    return readEndRecord(state, found);
  if (state->options.quiet || state->options.listingToolMode)
    zipMessage(state, 0, "[%s]", state->zipName);
  zipMessage(state, 1,
             "  End-of-central-directory signature not found.  Either this file is not\n"
             "  a zipfile, or it constitutes one disk of a multi-part archive.  In the\n"
             "  latter case the central directory and zipfile comment will be found on\n"
             "  the last disk(s) of this archive.\n");
  return 2;
}

// Needs the input right behind the end record, where readEndRecord leaves it, because the comment
// follows there.
int zipShowComment(UnzipState *state) {
  if (state->endRecord.commentLength == 0)
    return 0;
  // From 1 up the comment is shown in any case, at 0 only when neither quiet nor time-stamping,
  // and below 0 not at all.
  bool show = state->options.showComment >= 1 ||
              (!state->options.showComment && !state->options.timestampOnly && !state->options.quiet);
  if (!show)
    return 0;
  if (zipReadString(state, state->endRecord.commentLength, kStringShow)) {
    zipMessage(state, 0, "\ncaution:  zipfile comment truncated\n");
    return 1;
  }
  return 0;
}

int zipGetCentralEntry(UnzipState *state) {
  // The fixed part of a central header is 46 bytes, and the caller has already read the 4 of the
  // signature. Offsets here are thus 4 less than in the zip format: the compressed size at 16 is
  // at 20 there.
  uint8_t raw[42];
  if (zipReadBuffer(state, raw, sizeof raw) != (int32_t)sizeof raw)
    return 51;
  CentralHeader *h = &state->centralHeader;
  h->versionMadeBy[0] = raw[0];
  h->versionMadeBy[1] = raw[1];
  h->versionNeeded[0] = raw[2];
  h->versionNeeded[1] = raw[3];
  h->flags = readLe16(raw + 4);
  h->method = readLe16(raw + 6);
  h->dateTime = readLe32(raw + 8);
  h->crc = readLe32(raw + 12);
  h->compressedSize = readLe32(raw + 16);
  h->uncompressedSize = readLe32(raw + 20);
  h->nameLength = readLe16(raw + 24);
  h->extraLength = readLe16(raw + 26);
  h->commentLength = readLe16(raw + 28);
  h->startDisk = readLe16(raw + 30);
  h->internalAttributes = readLe16(raw + 32);
  h->externalAttributes = readLe32(raw + 34);
  h->localOffset = readLe32(raw + 38);
  return 0;
}

// state->currentInfo must already point at the entry's record, which gets the facts derived from
// the header.
int zipReadCentralHeader(UnzipState *state) {
  int result = zipGetCentralEntry(state);
  if (result)
    return result;
  EntryInfo *info = state->currentInfo;
  const CentralHeader *h = &state->centralHeader;
  info->hostVersion = h->versionMadeBy[0];
  info->hostSystem = h->versionMadeBy[1] > 31 ? 31 : h->versionMadeBy[1];
  uint8_t host = info->hostSystem;
  bool upperCaseHost = host == 0 || host == 2 || host == 4 || host == 9 || host == 10 ||
                       host == 15 || host == 17;
  // 1 lowers names only from the hosts listed above, 2 and up from all hosts.
  info->lowercase =
      (state->options.lowercaseNames == 1 && upperCaseHost) || state->options.lowercaseNames >= 2;
  info->volumeLabel = 0;
  // Bit 0x08 is the DOS volume label attribute and is trusted to mean that only for these hosts.
  // The test comes after the lowercase choice because a label keeps its case whatever the option
  // says.
  if ((h->externalAttributes & 0x08) && (host == 0 || host == 5 || host == 6 || host == 11)) {
    info->volumeLabel = 1;
    info->lowercase = 0;
  }
  info->unixAttributes = h->externalAttributes > 0xFFFF;
  return 0;
}

int zipReadLocalHeader(UnzipState *state) {
  uint8_t raw[26];
  if (zipReadBuffer(state, raw, sizeof raw) != (int32_t)sizeof raw)
    return 51;
  LocalHeader *h = &state->localHeader;
  h->versionNeeded[0] = raw[0];
  h->versionNeeded[1] = raw[1];
  h->flags = readLe16(raw + 2);
  h->method = readLe16(raw + 4);
  h->dateTime = readLe32(raw + 6);
  h->crc = readLe32(raw + 10);
  h->compressedSize = readLe32(raw + 14);
  h->uncompressedSize = readLe32(raw + 18);
  h->nameLength = readLe16(raw + 22);
  h->extraLength = readLe16(raw + 24);
  // With bit 3 set, the CRC and sizes follow the data and the local header need not hold them. The
  // values kept in currentInfo replace them, so it must be filled before this call.
  if (h->flags & 8) {
    h->crc = state->currentInfo->entryCrc;
    h->compressedSize = state->currentInfo->compressedSize;
    h->uncompressedSize = state->currentInfo->uncompressedSize;
  }
  // Set after the replacement above, so that csize does not take a size the local header left out.
  state->csize = (int32_t)h->compressedSize;
  return 0;
}

// Finds the archive's length; 0, or the result of a missing archive.
static int findArchive(UnzipState *state, int lastChance) {
  if (state->inputBuffer) {
    state->zipLength = state->inputSize;
    return 0;
  }
  FileStatus *status = &state->fileStatus;
  bool missing = statWin32(state, state->zipName, status) != 0;
  bool folder = !missing && (status->mode & _S_IFDIR);
  // Lengths and positions are kept in 32 signed bits, so a file above 2147483647 bytes is turned
  // away with the same code as a missing one.
  if (missing || folder || status->size > INT32_MAX) {
    if (lastChance && state->options.quiet < 3)
      zipMessage(state, 1, "%s %s or\n        %s\n",
                 state->noEndRecord ? "cannot find zipfile directory in" : "cannot find either",
                 state->archivePattern, state->zipName);
    return folder ? 76 : 9;
  }
  state->zipLength = (int32_t)status->size;
  state->possiblyExecutable = (status->mode & _S_IEXEC) != 0;
  return 0;
}

// Keeps the higher of two results, so a later success cannot hide an earlier warning.
static int raise(int result, int value) { return value > result ? value : result; }

// Positions the input on the central directory; the result so far, or above 1 to stop.
static int locateCentral(UnzipState *state, int result) {
  EndRecord *end = &state->endRecord;
  int seek = zipSeek(state, (int32_t)end->centralOffset);
  if (seek == 3)
    return 3;
  uint8_t signature[4];
  bool found = !seek && zipReadBuffer(state, signature, 4) == 4 &&
               memcmp(signature, kCentralSignature, 4) == 0;
  if (found)
    return result;
  // The second try drops the correction, for an archive whose offsets are right but whose
  // directory length is not. Offset 1000, size 200 and an end record at 1190 give extraBytes -10;
  // the directory then turns up at 1000 and is reported as 10 bytes too long. extraBytes stays 0
  // after this.
  int64_t shift = state->extraBytes;
  state->extraBytes = 0;
  seek = zipSeek(state, (int32_t)end->centralOffset);
  found = !seek && zipReadBuffer(state, signature, 4) == 4 &&
          memcmp(signature, kCentralSignature, 4) == 0;
  if (!found) {
    if (seek != 3)
      zipMessage(state, 1,
                 "error [%s]:  start of central directory not found;\n"
                 "  zipfile corrupt.\n%s",
                 state->zipName, kBinaryTransferHint);
    return seek ? seek : 3;
  }
  zipMessage(state, 1,
             "error [%s]:  reported length of central directory is\n"
             "  %lld bytes too long.  Compensating...\n",
             state->zipName, (long long)-shift);
  // processCentral stops only above 2, so the job goes on after this message.
  return raise(result, 2);
}

bool zipAllEntriesRead(const UnzipState *state, uint32_t headers) {
  uint16_t total = state->endRecord.totalEntries;
  // The record counts in 16 bits, so the comparison does too: 65541 headers agree with a total of
  // 5. A total of 0xFFFF may also mean that the count did not fit, so any number from 65535 up is
  // accepted.
  return (uint16_t)headers == total || (total == 0xFFFF && headers >= 0xFFFF);
}

int zipRefuseZip64(UnzipState *state) {
  // Told once per archive, however many callers refuse it. The answer is 0, so the caller has to
  // supply its own result code.
  if (!state->zip64Told)
    zipLog(8, "zip64 archive, not read: %s", state->zipName);
  state->zip64Told = 1;
  return 0;
}

// Answers true when both sizes can be used as 32-bit values. state->extraField must hold this
// local header's extra field. On false the uncompressed size may already have been replaced.
bool zipLocalZip64Sizes(UnzipState *state) {
  LocalHeader *h = &state->localHeader;
  // The order matters: a zip64 field stores the uncompressed size first, and only sizes saturated
  // in the header are present. If just the compressed size is saturated, it takes the first 8
  // bytes.
  uint32_t *sizes[2] = {&h->uncompressedSize, &h->compressedSize};
  if (*sizes[0] != kSaturated && *sizes[1] != kSaturated)
    return true;
  const uint8_t *field = state->extraField;
  for (uint32_t at = 0; field && at + 4 <= state->extraLength;) {
    uint16_t id = readLe16(field + at), length = readLe16(field + at + 2);
    if (at + 4 + length > state->extraLength)
      return false;
    if (id == 1) {
      const uint8_t *value = field + at + 4;
      for (uint32_t *size : sizes) {
        if (*size != kSaturated)
          continue;
        // A value must lie whole inside its field and fit in 32 bits. One equal to the saturated
        // mark is refused too, as it would still look unresolved.
        if (value + 8 > field + at + 4 + length || readLe32(value + 4) || readLe32(value) == kSaturated)
          return false;
        *size = readLe32(value);
        value += 8;
      }
      // zipReadLocalHeader set csize from the saturated field, so it is renewed here.
      state->csize = (int32_t)h->compressedSize;
      return true;
    }
    at += 4 + length;
  }
  return false;
}

// Where the end records begin: a zip64 end record and its locator stand right before the
// 32-bit one when counts or offsets outgrew it. -1 when a locator points elsewhere.
static int64_t endRecordsStart(UnzipState *state) {
  int64_t at = state->realEndOffset - kZip64LocatorSize;
  // Fewer than 20 bytes in front leave no room for a locator, so this is a plain archive.
  if (at < 0)
    return state->realEndOffset;
  uint8_t raw[kZip64EndSize + kZip64LocatorSize];
  bool whole = at >= kZip64EndSize;
  // One read takes both records when there is room. With the end record at 1076 the locator would
  // be at 1056 and the zip64 end record at 1000, so 76 bytes are read from 1000, and 1000 is the
  // answer if both signatures match.
  int32_t from = (int32_t)(whole ? at - kZip64EndSize : at);
  int32_t wanted = whole ? (int32_t)sizeof raw : kZip64LocatorSize;
  zipreadSeek(state, state->zipHandle, from, SEEK_SET);
  int32_t n = zipreadRead(state, raw, 1, wanted, state->zipHandle);
  zipreadSeek(state, state->zipHandle, state->bufferStart + state->bufferFill, SEEK_SET);
  const uint8_t *locator = whole ? raw + kZip64EndSize : raw;
  if (n != wanted || memcmp(locator, kZip64LocatorSignature, 4) != 0)
    return state->realEndOffset;
  if (!whole || memcmp(raw, kZip64EndSignature, 4) != 0)
    return -1;
  return at - kZip64EndSize;
}

// Everything between finding the end record and running the loops.
static int processCentral(UnzipState *state) {
  EndRecord *end = &state->endRecord;
  int result = 0;
  // The 32-bit end record locates the directory unless one of its fields is saturated.
  int64_t endStart = endRecordsStart(state);
  if (endStart < 0 || end->centralOffset == kSaturated || end->centralSize == kSaturated ||
      end->thisDisk == 0xFFFF || end->centralDisk == 0xFFFF) {
    zipRefuseZip64(state);
    return 81;
  }
  if (state->options.listingToolMode) {
    if (end->centralDisk < end->thisDisk) {
      zipMessage(state, 0, "\n   [%s]:  this is not the disk where the central directory "
                 "begins\n", state->zipName);
      return 11;
    }
    if (end->centralDisk > end->thisDisk) {
      zipMessage(state, 0, "warning [%s]:  central directory disk number contradicts "
                 "this disk\n", state->zipName);
      result = 1;
    }
  } else if (end->thisDisk != 0) {
    zipMessage(state, 0,
               "warning [%s]:  zipfile claims to be the last disk of a multi-part archive;\n"
               "  processing it as if all parts had been joined in order\n",
               state->zipName);
    result = 1;
  }
  // How far the directory's real end lies from the recorded one: a recorded end of 1200 and end
  // records at 1500 give 300 extra bytes, and a negative value means missing bytes. Measuring to
  // endStart keeps zip64 end records from being counted as extra.
  state->extraBytes = endStart - state->expectedEndOffset;
  // Foreign bytes in front of the archive and behind it: a zip stored inside another file
  // (a tar, say), whose entries are not this file's.
  if (state->extraBytes > 0 && state->realEndOffset + kEndRecordSize + end->commentLength < state->zipLength)
    return 9;
  if (state->extraBytes < 0) {
    zipMessage(state, 1,
               "error [%s]:  missing %lld bytes in zipfile\n  (attempting to process "
               "anyway)\n",
               state->zipName, (long long)-state->extraBytes);
    result = 2;
  } else if (state->extraBytes > 0) {
    if (end->centralOffset != 0 || end->centralSize == 0) {
      zipMessage(state, 1,
                 "warning [%s]:  %lld extra byte%s at beginning or within zipfile\n"
                 "  (attempting to process anyway)\n",
                 state->zipName, (long long)state->extraBytes,
                 state->extraBytes == 1 ? "" : "s");
      result = 1;
    } else {
      zipMessage(state, 1,
                 "error [%s]:  NULL central directory offset\n  (attempting to process "
                 "anyway)\n",
                 state->zipName);
      // With a recorded offset of 0, extraBytes is the end position less the directory's size,
      // which is where the directory starts: size 200 and end 1200 give 1000. It is then cleared
      // so that it is not applied twice.
      end->centralOffset = (uint32_t)state->extraBytes;
      state->extraBytes = 0;
      result = 2;
    }
  }
  if (state->expectedEndOffset == 0 && end->centralSize == 0) {
    if (state->options.listingToolMode)
      zipMessage(state, 0, "%sEmpty zipfile.\n", state->options.quiet ? "" : "\n");
    else
      zipMessage(state, 1, "warning [%s]:  zipfile is empty\n", state->zipName);
    return result >= 2 ? result : 1;
  }
  result = locateCentral(state, result);
  if (result > 2)
    return result;
  // locateCentral has read past the first signature; this puts the input back on it for the loops.
  int seek = zipSeek(state, (int32_t)end->centralOffset);
  if (seek)
    return seek;
  if (state->validateOnly)
    return result;
  int loop;
  // Time-stamping comes before the other jobs. A verbose level lists only when neither testing nor
  // output to stdout is asked for.
  if (state->options.timestampOnly)
    loop = zipGetTimeStamp(state, &state->newestTime, &state->newestCount);
  else if (state->options.listVerbose == 0 || state->options.testOnly || state->options.toStdout)
    loop = zipExtractEntries(state);
  else
    loop = zipListEntries(state);
  return raise(result, loop);
}

// An end record that lies inside the comment of an earlier one, which reaches exactly to the
// archive's end, hides that earlier record and the directory it points to.
static void warnHiddenEndRecord(UnzipState *state) {
  // An end record that reaches the archive's end can begin at most 22 + 65535 = 65557 bytes before
  // it, so nothing earlier needs reading.
  int64_t from = state->zipLength - kEndRecordSize - kLongestComment;
  if (from < 0)
    from = 0;
  int32_t length = (int32_t)(state->realEndOffset - from);
  if (length < kEndRecordSize)
    return;
  uint8_t *window = (uint8_t *)malloc((size_t)length);
  // Without memory only the warning is lost; the job itself goes on.
  if (!window)
    return;
  zipreadSeek(state, state->zipHandle, (int32_t)from, SEEK_SET);
  bool read = zipreadRead(state, window, 1, (size_t)length, state->zipHandle) == length;
  // zipShowComment reads next through the shared buffer and relies on this position.
  zipreadSeek(state, state->zipHandle, state->bufferStart + state->bufferFill, SEEK_SET);
  for (int32_t at = length - kEndRecordSize; read && at >= 0; at--) {
    // In an archive of 522 bytes whose chosen record is at 500, a record at 400 with a comment
    // length of 100 also ends at 522 and is reported. The choice of record does not change.
    if (window[at] == 'P' && memcmp(window + at, kEndSignature, 4) == 0 &&
        from + at + kEndRecordSize + readLe16(window + at + 20) == state->zipLength) {
      zipLog(8, "end record inside the archive comment hides another, the entries may not be the archive's own: %s",
             state->zipName);
      break;
    }
  }
  free(window);
}

int zipProcessSeekable(UnzipState *state, int lastChance) {
  int result = findArchive(state, lastChance);
  if (result)
    return result;
  if (zipOpenInput(state))
    return 9;
  state->crcTable = getCrcTable();
  if (state->options.extractDir && state->extractFlag) {
    state->createDirs = !state->options.freshen;
    int prepared = checkdir(state, state->options.extractDir, 0);
    if (prepared > 512) {
      zipreadClose(state, state->zipHandle);
      return prepared == kCheckdirNoMemory ? 4 : 2;
    }
  }
  // The state may still hold the buffer position and offset correction of an earlier archive.
  state->bufferStart = 0;
  state->bufferFill = 0;
  state->inPtr = state->inBuffer;
  state->inCount = 0;
  state->extraBytes = 0;
  if (!state->options.listingToolMode && !state->options.quiet && !state->options.timestampOnly)
    zipMessage(state, 0, "Archive:  %s\n", zipFilterName(state->zipName, (char *)state->slide));
  // An end record with the longest comment takes 65557 bytes, so 66000 covers each position where
  // one that reaches the archive's end can begin.
  result = zipFindEndRecord(state, state->zipLength < 66000 ? state->zipLength : 66000);
  if (result) {
    zipreadClose(state, state->zipHandle);
    if (state->possiblyExecutable)
      zipMessage(state, 0, "note:  %s may be a plain executable, not an archive\n",
                 state->zipName);
    // Only the last attempt gives the real code. Earlier ones answer 9, as for a missing file, and
    // noEndRecord changes what findArchive says if the last attempt fails as well.
    if (lastChance)
      return result;
    state->noEndRecord = 1;
    return 9;
  }
  warnHiddenEndRecord(state);
  result = zipShowComment(state);
  // Asking for the comment outside the listing tool mode is a job of its own, so the directory is
  // then left alone.
  if (!(state->options.showComment >= 1 && !state->options.listingToolMode))
    result = raise(result, processCentral(state));
  zipreadClose(state, state->zipHandle);
  // The file is closed before its time is set by name. With a newestCount of 0 there is no time to
  // set, and a failed stamp raises only a clean result to 1.
  if (state->options.timestampOnly && !state->options.listingToolMode && state->newestCount > 0 &&
      stampFile(state->zipName, state->newestTime) != 0) {
    if (state->options.quiet < 3)
      zipMessage(state, 0, "warning:  cannot set time for %s\n", state->zipName);
    if (result == 0)
      result = 1;
  }
  return result;
}
