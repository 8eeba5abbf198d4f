/*
 * Reads a zip archive's central directory from front to back and does one job for each chosen
 * entry: list it, take its time stamp, or call a visitor. walkCentral holds the loop, the name
 * filter and the final result code, while the jobs are callbacks working on the header, name and
 * extra field it has just read into the state. Input is read strictly forward, so a callback has
 * to consume the entry's comment before it returns. The input must already stand at the first
 * central header when a walk begins.
 */
#include "archive/zip_listing.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "archive/engine_input.h"
#include "archive/engine_time.h"
#include "archive/extra_field.h"
#include "archive/zip_match.h"
#include "archive/zip_scan.h"

// Control characters become a caret and a letter: a tab (9) turns into ^I, since 9 + 64 is 73. The
// unsigned cast keeps bytes from 128 up from looking negative and being treated the same way. The
// limit leaves room for a two-character pair and the NUL in a buffer of kSlideSize bytes; longer
// names are cut.
char *zipFilterName(const char *name, char *buffer) {
  char *out = buffer;
  for (; *name && out < buffer + kSlideSize - 3; name++) {
    unsigned char c = (unsigned char)*name;
    if (c < 32) {
      *out++ = '^';
      *out++ = (char)(c + 64);
    } else {
      *out++ = (char)c;
    }
  }
  *out = 0;
  CharToOemA(buffer, buffer);
  return buffer;
}

// The text is built in the slide, so whatever that held is lost.
void zipPrintFilteredName(UnzipState *state) {
  char *text = zipFilterName(state->filename, (char *)state->slide);
  state->messageFn(state, text, (uint32_t)strlen(text), 0);
  state->messageFn(state, "\n", 1, 0);
}

// A closing slash marks a folder. A closing backslash does so only for host system 0 and a name
// without any slash: "docs\" is a folder there, "a/docs\" is not.
int zipEntryIsDir(UnzipState *state) {
  size_t length = strlen(state->filename);
  if (length == 0)
    return 0;
  char last = state->filename[length - 1];
  if (last == '/')
    return 1;
  return state->currentInfo->hostSystem == 0 && !strchr(state->filename, '/') && last == '\\';
}

// The saving in tenths of a percent, rounded, and negative when the data grew: 1,000 bytes packed
// into 250 give 750, and 100 packed into 112 give -120.
int zipRatio(uint32_t uncompressed, uint32_t compressed) {
  uint32_t u = uncompressed, c = compressed;
  if (u == 0)
    return 0;
  if (u <= 2000000) {
    if (c <= u)
      return (int)(((u - c) * 1000 + u / 2) / u);
    return -(int)(((c - u) * 1000 + u / 2) / u);
  }
  // Multiplying a large difference by 1,000 could pass 32 bits, so the divisor is scaled down
  // instead: 4,000,000 and 1,000,000 give 3,002,000 / 4,000 = 750.
  if (c <= u)
    return (int)((u + u / 2000 - c) / (u / 1000));
  return -(int)((c + u / 2000 - u) / (u / 1000));
}

// One matching pattern is enough to take a name, and one matching exclusion drops it again.
// Without patterns, exclusions are not looked at.
static bool listed(UnzipState *state) {
  if (state->processAll || state->patternCount == 0)
    return true;
  bool taken = false;
  for (int i = 0; i < state->patternCount && !taken; i++)
    taken = zipMatchName(state->filename, state->patterns[i], state->options.caseInsensitive);
  for (int i = 0; taken && i < state->exclusionCount; i++)
    taken = !zipMatchName(state->filename, state->exclusions[i], state->options.caseInsensitive);
  return taken;
}

// Walks the central directory and calls `visit` for each chosen entry; the result.
template <typename Visit> static int walkCentral(UnzipState *state, Visit visit) {
  EntryInfo info = {};
  state->currentInfo = &info;
  int result = 0;
  uint32_t headers = 0;
  uint32_t chosen = 0;
  for (;;) {
    if (zipReadBuffer(state, state->signature, 4) != 4)
      return 51;
    if (memcmp(state->signature, kCentralSignature, 4) != 0)
      break;
    headers++;
    int error = zipReadCentralHeader(state);
    if (error)
      return error;
    const CentralHeader *h = &state->centralHeader;
    error = zipReadString(state, h->nameLength, kStringFileName);
    if (error > 1)
      return error;
    // Code 1 from the name read means a shortened name: the walk goes on, but its result becomes
    // at least a warning. The report is made only for chosen entries.
    bool cut = error == 1;
    if (cut)
      result = 1;
    error = zipReadString(state, h->extraLength, kStringExtraField);
    if (error > 1)
      return error;
    if (listed(state)) {
      if (cut)
        zipReportCutName(state);
      chosen++;
      error = visit();
    } else {
      // An entry passed over still has its comment read, or the next signature would be taken from
      // the comment's bytes.
      error = zipReadString(state, h->commentLength, kStringSkip);
    }
    if (error > 1)
      return error;
  }
  // The loop ended on a foreign signature, which is an error unless the header count fits. After
  // three good headers the message names file #4.
  if (!zipAllEntriesRead(state, headers)) {
    zipMessage(state, 0, "error:  expected central file header signature not found (file #%lu).\n%s",
               (unsigned long)(headers + 1), kBinaryTransferHint);
    return 3;
  }
  // These are still the four bytes that ended the loop; nothing more is read.
  if (memcmp(state->signature, kEndSignature, 4) != 0) {
    zipMessage(state, 0,
               "\nnote:  didn't find end-of-central-dir signature at end of central dir.\n");
    result = 1;
  }
  // Nothing chosen outranks a warning, so 11 replaces 1 as well as 0.
  if (chosen == 0 && result <= 1)
    return 11;
  return result;
}

// For callers with a plain function and a user pointer; visit must read or skip the comment, and a
// return above 1 ends the walk with that code.
int zipScanCentral(UnzipState *state, int (*visit)(UnzipState *state, void *user), void *user) {
  return walkCentral(state, [state, visit, user]() { return visit(state, user); });
}

static const char *plural(unsigned long count) { return count == 1 ? "" : "s"; }

static void listHeading(UnzipState *state) {
  bool verbose = state->options.listVerbose >= 2;
  const char *heading = verbose ? " Length   Method    Size  Ratio   Date   Time   CRC-32    Name"
                                : "  Length     Date   Time    Name";
  const char *underline = verbose
                              ? "--------  ------  ------- -----   ----   ----   ------    ----"
                              : " --------    ----   ----    ----";
  // Both formats take the same two strings; the longer one wraps its note around the underline.
  zipMessage(state, 0, state->options.lowercaseNames ? "%s (\"^\" ==> case\n%s   conversion)\n" : "%s\n%s\n",
             heading, underline);
}

static void listTotals(UnzipState *state, unsigned long length, unsigned long size,
                       unsigned long count) {
  if (state->options.listVerbose < 2) {
    zipMessage(state, 0, " --------                   -------\n%9lu                   %lu file%s\n",
               length, count, plural(count));
    return;
  }
  int ratio = zipRatio((uint32_t)length, (uint32_t)size);
  // Tenths are rounded to whole percents: 746 becomes 75. "100%" needs all four columns, so it has
  // no place for a sign.
  int percent = (abs(ratio) + 5) / 10;
  char ratioText[16];
  if (percent == 100)
    strcpy(ratioText, "100%");
  else
    snprintf(ratioText, sizeof ratioText, "%c%d%%", ratio < 0 ? '-' : ' ', percent);
  zipMessage(state, 0,
             "--------          -------  ---                            -------\n"
             "%8lu         %8lu %4s                            %lu file%s\n",
             length, size, ratioText, count, plural(count));
}

int zipListEntries(UnzipState *state) {
  unsigned long count = 0, totalLength = 0, totalSize = 0;
  if (state->options.quiet < 2)
    listHeading(state);
  int result = walkCentral(state, [&]() {
    const CentralHeader *h = &state->centralHeader;
    // The name as the extraction loop matches it, so that a listed entry can be loaded.
    if (state->listCallback)
      state->listCallback(state->userItem, state->filename, 0x80000000u, h->uncompressedSize, 0,
                          h->dateTime, 0, h->internalAttributes, h->externalAttributes);
    int shown = zipReadString(state, h->commentLength, state->options.quiet ? kStringSkip : kStringShowConverted);
    totalLength += h->uncompressedSize;
    // Flag bit 0 marks an encrypted entry, whose compressed size includes a 12-byte encryption
    // header that is not file data.
    totalSize += (h->flags & 1) ? h->compressedSize - 12 : h->compressedSize;
    count++;
    return shown;
  });
  // With 11 the table is still closed, showing totals of zero.
  if ((result <= 1 || result == 11) && state->options.quiet < 2)
    listTotals(state, totalLength, totalSize, count);
  return result;
}

int zipGetTimeStamp(UnzipState *state, int32_t *newestTime, uint32_t *count) {
  *newestTime = 0;
  *count = 0;
  int result = walkCentral(state, [state, newestTime, count]() {
    const CentralHeader *h = &state->centralHeader;
    if (!zipEntryIsDir(state)) {
      int32_t times[3];
      // times[0] is used only when the scan reports a modification time; otherwise the header's
      // DOS time is converted.
      int32_t time = (state->extraField &&
                      (zipScanExtraTime(state->extraField, state->extraLength, 1, h->dateTime,
                                        times, nullptr) &
                       kExtraModTime))
                         ? times[0]
                         : dosToUnixTime(h->dateTime);
      if (time > *newestTime)
        *newestTime = time;
      ++*count;
    }
    return zipReadString(state, h->commentLength, kStringSkip);
  });
  // Folders are not counted, so an archive holding nothing else gives 11 although the walk did
  // choose entries.
  return *count == 0 && result <= 1 ? 11 : result;
}
