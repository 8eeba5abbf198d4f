/*
 * Feeds archive bytes to the decoders and header readers through one block buffer: inPtr and
 * inCount describe the unread bytes, bufferStart and bufferFill the block they lie in. zipSeek
 * loads a block by file position, and zipReadBuffer and zipReadByte carry on into the following
 * ones. While an entry is decoded, deferLeftoverInput hides the buffered bytes behind its
 * compressed data; undeferInput has to bring them back before later headers are read.
 * zipReadString uses the same position for names, comments and extra fields.
 */
#include "archive/engine_input.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <io.h>
#include <sys/stat.h>

#include "archive/memory_file.h"
#include "archive/memory_output.h"
#include "archive/zip_log.h"
#include "core/strings.h"

const char *const kBinaryTransferHint =
    "  (check that the zipfile was transferred or created without line-end translation\n"
    "  and that the zip engine was built properly)\n";

// Steps with CharNextA, so the trail byte of a double-byte character is never returned as a
// character of its own. An empty text or a count of 0 gives text itself.
const char *lastCharPtr(const char *text, int count) {
  const char *last = text;
  for (const char *p = text; p < text + count && *p; p = CharNextA(p))
    last = p;
  return last;
}

int zipOpenInput(UnzipState *state) {
  state->zipHandle = zipreadOpen(state, state->zipName, "rb");
  if (state->zipHandle)
    return 0;
  zipMessage(state, 0x401, "error:  cannot open zipfile [ %s ]\n        %s\n", state->zipName,
             strerror(errno));
  return 1;
}

int zipOpenOutput(UnzipState *state) {
  if (state->memoryOutput)
    return openMemFile(state) ? 0 : 1;
  struct _stat64 status;
  // A file that already exists is removed first. Its read-only attribute has to be cleared before
  // that, because remove fails on such files.
  if (_stat64(state->filename, &status) == 0) {
    if (!(status.st_mode & _S_IWRITE))
      _chmod(state->filename, _S_IREAD | _S_IWRITE);
    if (remove(state->filename) != 0) {
      zipMessage(state, 0x401, "error:  cannot delete old %s\n", state->filename);
      return 1;
    }
  }
  state->outFile = zipreadOpen(state, state->filename, "wb");
  if (!state->outFile) {
    zipMessage(state, 0x401, "error:  cannot create %s\n", state->filename);
    return 1;
  }
  return 0;
}

// Reads the next whole block into the buffer; the read's count, 0 at the end.
static int32_t readNextBlock(UnzipState *state) {
  int32_t n = zipreadRead(state, state->inBuffer, 1, kInBufferSize, state->zipHandle);
  if (n <= 0)
    return n;
  // The start moves by a full block whatever the read returned, which keeps it a multiple of the
  // block size as zipSeek expects. On an error or at the end nothing in the state changes.
  state->bufferStart += kInBufferSize;
  state->bufferFill = n;
  state->inPtr = state->inBuffer;
  state->inCount = n;
  return n;
}

// Copies across block borders and returns fewer bytes than asked at the end of the file. A read
// error gives 0 even when some bytes were already copied, so callers compare the result with the
// count they wanted.
int32_t zipReadBuffer(UnzipState *state, uint8_t *destination, int32_t count) {
  int32_t done = 0;
  while (done < count) {
    if (state->inCount <= 0) {
      int32_t n = readNextBlock(state);
      if (n < 0) {
        zipMessage(state, 0x401, "error:  zipfile read error\n");
        return 0;
      }
      if (n == 0)
        return done;
    }
    int32_t piece = count - done < state->inCount ? count - done : state->inCount;
    memcpy(destination + done, state->inPtr, piece);
    state->inPtr += piece;
    state->inCount -= piece;
    done += piece;
  }
  return done;
}

// Slow path of zipNextByte, entered after inCount has dropped below 0. Every failing exit sets
// inCount back to 0, so the next fetch comes here again instead of reading behind the buffer.
int zipReadByte(UnzipState *state) {
  // In memory extraction the whole input is already in the buffer, so there is no block to load.
  if (state->memoryExtract) {
    state->inCount = 0;
    return -1;
  }
  if (state->csize <= 0) {
    state->csize--;
    state->inCount = 0;
    return -1;
  }
  if (state->inCount <= 0) {
    // A read error is treated as the end of the data: the entry then fails its checks.
    if (readNextBlock(state) <= 0) {
      state->inCount = 0;
      return -1;
    }
    // The new block may reach past the entry, so its bytes are charged against csize and the
    // surplus is hidden before one is handed out.
    deferLeftoverInput(state);
  }
  if (state->inCount <= 0) {
    state->inCount = 0;
    return -1;
  }
  state->inCount--;
  return *state->inPtr++;
}

// Limits inCount to the entry's data; afterwards csize counts only the compressed bytes not yet
// buffered. With 8192 bytes buffered and csize 100, inCount becomes 100, leftoverCount 8092 and
// csize 0.
void deferLeftoverInput(UnzipState *state) {
  int32_t due = state->csize < 0 ? 0 : state->csize;
  if (state->inCount > due) {
    state->leftoverPtr = state->inPtr + due;
    state->leftoverCount = state->inCount - due;
    state->inCount = due;
  } else {
    state->leftoverCount = 0;
  }
  state->csize -= state->inCount;
}

// Reverses deferLeftoverInput. If the decoder in that example used 60 of its 100 bytes, csize
// returns to 40, inCount becomes 8092 + 40 = 8132 and inPtr moves to 40 bytes before leftoverPtr.
void undeferInput(UnzipState *state) {
  if (state->inCount > 0)
    state->csize += state->inCount;
  // Fetches past the entry's end consumed nothing: a negative count hides no buffered bytes.
  int32_t unread = state->csize < 0 ? 0 : state->csize;
  if (state->leftoverCount > 0) {
    state->inCount = state->leftoverCount + unread;
    state->inPtr = state->leftoverPtr - unread;
    state->leftoverCount = 0;
  } else if (state->inCount < 0) {
    state->inCount = 0;
  }
}

// Takes an offset within the archive and adds extraBytes to get the file position. Returns 0, 3
// for a position outside the 32-bit range, or 51 when the file ends before it.
int zipSeek(UnzipState *state, int32_t offset) {
  int64_t request = (int64_t)offset + state->extraBytes;
  if (request < 0 || request > INT32_MAX) {
    zipMessage(state, 1, "error [%s]:  attempt to seek before beginning of zipfile\n%s",
               state->zipName, kBinaryTransferHint);
    return 3;
  }
  // Reads start on block borders: position 20000 gives block 16384 and offset 3616. If that block
  // is already buffered and long enough, the file is not touched.
  int32_t blockStart = (int32_t)(request - request % kInBufferSize);
  int32_t inBlock = (int32_t)(request - blockStart);
  if (blockStart != state->bufferStart || inBlock >= state->bufferFill) {
    zipreadSeek(state, state->zipHandle, blockStart, SEEK_SET);
    state->bufferStart = zipreadTell(state, state->zipHandle);
    int32_t n = zipreadRead(state, state->inBuffer, 1, kInBufferSize, state->zipHandle);
    // A failed read leaves a fill of 0, so the next seek cannot mistake the old buffer contents
    // for this block.
    state->bufferFill = n < 0 ? 0 : n;
    if (n <= inBlock) {
      state->inCount = 0;
      return 51;
    }
  }
  state->inPtr = state->inBuffer + inBlock;
  state->inCount = state->bufferFill - inBlock;
  return 0;
}

static int skipBytes(UnzipState *state, uint32_t length) {
  // The file position of inPtr, less extraBytes because zipSeek adds it again. Going through
  // zipSeek means a long skip does not read the blocks in between.
  int64_t target = (int64_t)state->bufferStart - state->extraBytes +
                   (state->inPtr - state->inBuffer) + length;
  if (target > INT32_MAX)
    return 51;
  return zipSeek(state, (int32_t)target);
}

// Names and comments are stored in the maker's OEM code page where the host is FAT, HPFS
// or an NTFS maker of version 5.0.
static bool storedAsOem(const UnzipState *state, bool localName) {
  const EntryInfo *info = state->currentInfo;
  switch (info->hostSystem) {
  case 0: {
    // These maker versions are exceptions: their local names, and their entries with
    // unixAttributes set, are left unconverted.
    bool unixMaker = info->hostVersion == 25 || info->hostVersion == 26 || info->hostVersion == 40;
    return !(unixMaker && (localName || info->unixAttributes));
  }
  case 6:
    return true;
  case 11:
    return info->hostVersion == 50;
  default:
    return false;
  }
}

static int showText(UnzipState *state, uint32_t length, bool convert) {
  uint8_t *text = state->outBuffer;
  char *page = (char *)state->slide;
  while (length > 0) {
    uint32_t piece = length < (uint32_t)kOutBufferSize ? length : (uint32_t)kOutBufferSize;
    if (zipReadBuffer(state, text, (int32_t)piece) != (int32_t)piece)
      return 51;
    length -= piece;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < piece; i++)
      if (text[i] != '\r')
        text[kept++] = text[i];
    // A full piece without carriage returns puts this zero at index kOutBufferSize, so the buffer
    // needs one byte more than that.
    text[kept] = 0;
    if (convert) {
      // The text ends up in the OEM code page either way; text stored as OEM passes through ANSI
      // first so that the second call does not convert it twice.
      if (storedAsOem(state, false))
        OemToCharA((char *)text, (char *)text);
      CharToOemA((char *)text, (char *)text);
    }
    uint32_t used = 0;
    for (uint32_t i = 0; i < kept; i++) {
      bool pageEnd = text[i] == 0x13;
      // An escape byte is shown as ^[ so that archive text cannot send control sequences to the
      // terminal.
      if (text[i] == 0x1B) {
        page[used++] = '^';
        page[used++] = '[';
      } else if (!pageEnd) {
        page[used++] = (char)text[i];
      }
      // Stopping two bytes early leaves room for a two-character escape and the closing zero.
      if (pageEnd || used >= kSlideSize - 2) {
        page[used] = 0;
        state->messageFn(state, page, used, 0);
        used = 0;
        if (pageEnd && state->extractFlag && state->pauseFn)
          state->pauseFn(state, "--- Press `Q' to quit, or any other key to continue ---", 0);
      }
    }
    page[used] = 0;
    if (used)
      state->messageFn(state, page, used, 0);
  }
  // An empty message with flag 0x40 makes zipPrintMessage end an unfinished line.
  state->messageText[0] = 0;
  state->messageFn(state, state->messageText, 0, 0x40);
  return 0;
}

static int readFileName(UnzipState *state, uint32_t length, bool localName) {
  int result = 0;
  uint32_t wanted = length;
  if (length >= kFileNameSize) {
    zipMessage(state, 0x401, "warning:  filename too long--truncating.\n");
    // With the 259-byte limit, a name of 300 bytes is read up to 259 and the other 41 are skipped
    // below, so the input still stands at the next field.
    wanted = kFileNameSize - 1;
    result = 1;
  }
  if (zipReadBuffer(state, (uint8_t *)state->filename, (int32_t)wanted) != (int32_t)wanted) {
    state->filename[0] = 0;
    return 51;
  }
  state->filename[wanted] = 0;
  if (storedAsOem(state, localName))
    OemToCharA(state->filename, state->filename);
  if (state->currentInfo->lowercase)
    for (char *p = state->filename; *p; p = CharNextA(p))
      if (CharNextA(p) == p + 1 && *p >= 'A' && *p <= 'Z')
        *p = (char)(*p - 'A' + 'a');
  // Closes up the 8.3 dot in a volume label: ABCDEFGH.IJK becomes ABCDEFGHIJK.
  if (state->currentInfo->volumeLabel && wanted > 8 && state->filename[8] == '.')
    memmove(state->filename + 8, state->filename + 9, strlen(state->filename + 9) + 1);
  if (result) {
    zipMessage(state, 0x401, "[ %s ]\n", state->filename);
    int skipped = skipBytes(state, length - wanted);
    if (skipped)
      return skipped;
  }
  return result;
}

void zipReportCutName(const UnzipState *state) {
  if (!state->quietNames)
    zipLog(8, "name cut to %d bytes: %s within %s", kFileNameSize - 1, state->filename, state->zipName);
}

static int readExtraField(UnzipState *state, uint32_t length) {
  free(state->extraField);
  state->extraField = (uint8_t *)malloc(length);
  state->extraLength = 0;
  if (!state->extraField) {
    zipMessage(state, 0x401, "warning:  extra field too long (%d).  Ignoring...\n", (int)length);
    // The field is passed over, so running out of memory costs its contents but not the position
    // of the next header.
    return skipBytes(state, length);
  }
  if (zipReadBuffer(state, state->extraField, (int32_t)length) != (int32_t)length) {
    free(state->extraField);
    state->extraField = nullptr;
    return 51;
  }
  state->extraLength = (uint16_t)length;
  return 0;
}

// Returns 0, 1 for a cut name, or the code of a failed read or seek. A length of 0 still clears
// the old name or extra field, so nothing from the previous entry is left behind.
int zipReadString(UnzipState *state, uint32_t length, int option) {
  if (length == 0) {
    if (option == kStringFileName || option == kStringLocalFileName)
      state->filename[0] = 0;
    if (option == kStringExtraField) {
      free(state->extraField);
      state->extraField = nullptr;
      state->extraLength = 0;
    }
    return 0;
  }
  switch (option) {
  case kStringSkip:
    return skipBytes(state, length);
  case kStringShow:
  case kStringShowConverted:
    return showText(state, length, option == kStringShowConverted);
  case kStringFileName:
  case kStringLocalFileName:
    return readFileName(state, length, option == kStringLocalFileName);
  case kStringExtraField:
    return readExtraField(state, length);
  default:
    return 0;
  }
}
