// A part that is missing while a later one exists ends the join there, as the set is read,
// and is named: the join never ends at a gap in silence.
#include "toolcmd/part_join.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/chunked_io.h"
#include "core/coi.h"
#include "core/file_helpers.h"
#include "core/file_rewrite.h"
#include "core/file_status.h"
#include "core/md5.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/status_line.h"
#include "core/strings.h"
#include "core/tree_walker.h"
#include "core/wide_paths.h"
#include "toolcmd/md5_commands.h"
#include "toolcmd/tool_errors.h"

namespace {

// The most bytes asked for in one read; the buffer is allocated 1000 bytes larger.
const int64_t kBlock = 100000000;
const int64_t kBufferSize = 100001000;

// The highest part number of the base name with the given digit count, 0 when none.
int highestPart(const char *base, int digits) {
  char pattern[4200];
  snprintf(pattern, sizeof pattern, "%s.part*", base);
  const char *slash = strrchr(base, '\\');
  const char *stem = slash ? slash + 1 : base;
  size_t stemLength = strlen(stem);
  int highest = 0;
  WidePath widePattern(pattern);
  WIN32_FIND_DATAW entry;
  HANDLE search = widePattern.text ? FindFirstFileW(widePattern.text, &entry) : INVALID_HANDLE_VALUE;
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    char name[MAX_PATH * 3];
    // In a do-while loop continue still evaluates the condition, so a name that cannot be
    // converted is passed over and the search moves on.
    if (wideToNameExact(entry.cFileName, -1, name, sizeof name) < 0) continue;
    const char *number = name + stemLength + 5;
    // The wildcard matches more than the set, so length, stem and digits are checked again. For
    // the base "data" and 3 digits, "data.part012" counts as 12, while "data.part12" and
    // "data.part01x" are passed over.
    if (strlen(name) != stemLength + 5 + digits || strnicmp(name, stem, stemLength)) continue;
    if (static_cast<int>(strspn(number, "0123456789")) == digits && atoi(number) > highest) highest = atoi(number);
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return highest;
}

bool confirmOverwrite(const char *name) {
  if (gOptions.force || gOptions.assumeYes || !fileExists(name, false)) return true;
  printf("%s output file exists, overwrite? (y/n) ", name);
  fflush(stdout);
  for (;;) {
    // Keys other than 'y' and 'n' are ignored and the next one is read; a negative result counts
    // as a refusal, so the loop cannot wait forever on it.
    int key = readConsoleKey();
    if (key == 'y') return true;
    if (key == 'n' || key < 0) return false;
  }
}

// One instance is carried through all parts, so the digest and the total span the whole set and
// not a single part.
struct JoinRun {
  char *buffer;
  PXKMD5 digest;
  int64_t total;
  int parts;
  bool skipped;  // the verification was skipped by the user
  char missing[4200];  // a part missing before a later one, or empty
};

// Adds one part to the digest and the output; 0, or 9 after a failed write.
int joinPart(JoinRun &run, const char *partName, FILE *part, FILE *out, bool verifying) {
  for (;;) {
    char done[32];
    snprintf(done, sizeof done, "%s mb", numToDec(run.total / 1000000));
    if (verifying) {
      strcatf(done, sizeof done, " [Esc to skip]");
      gStatusLine.set("verfy", partName, done, 0);
      if (userAbort(false, true)) {
        printf("verify skipped.\n");
        // Skipping is no failure: the result stays 0, and the flag ends the loop of joinAll and
        // keeps joinPartFiles from printing a digest of half the data.
        run.skipped = true;
        return 0;
      }
    } else {
      gStatusLine.set("read ", partName, done, 0);
    }
    // The digest is passed along with the read, so it covers the parts in join order whether or
    // not an output is open.
    int64_t got = readChunked(run.buffer, kBlock, part, 0, 0, &run.digest);
    if (gOptions.debug) printf("read.blck: %lld maxbuf=%lld\n", static_cast<long long>(got), static_cast<long long>(kBlock));
    if (got <= 0) return 0;
    if (out) {
      if (gOptions.debug) printf("writ.blck: %lld\n", static_cast<long long>(got));
      if (writeChunked(run.buffer, got, out, 0, 0, nullptr) != got)
        return printToolError("fwrite", "failed to write %s   \n", partName) + 9;
    }
    run.total += got;
    gSnapByteTotal += got;
  }
}

// Joins part 1, 2 ... up to the first one that cannot be opened. A gap before a later part
// ends the join there, as the set is read, and leaves its name in run.missing.
int joinAll(JoinRun &run, const char *base, int digits, FILE *out, bool verifying) {
  // Needed to tell a gap from the normal end when a part cannot be opened. With parts 1, 2 and 4
  // the highest is 4; part 3 fails to open, 3 <= 4, and its name goes into run.missing. With parts
  // 1 to 3, part 4 fails, 4 > 3, and the join is complete.
  int highest = highestPart(base, digits);
  for (int n = 1; !run.skipped; n++) {
    char partName[4200];
    // The digit count is a minimum width: part 7 is ".part007" with three digits, and part 10 is
    // ".part10" with one.
    snprintf(partName, sizeof partName, "%s.part%0*d", base, digits, n);
    FILE *part = openFile(partName, "rb");
    if (!part) {
      if (n <= highest) strcopy(run.missing, partName, sizeof run.missing);
      return 0;
    }
    if (gOptions.debug) printf("open.read: %s\n", partName);
    int rc = joinPart(run, partName, part, out, verifying);
    fclose(part);
    if (rc) return rc;
    run.parts++;
    if (gOptions.debug) printf("clos.read: %s totalDone=%lld\n", partName, static_cast<long long>(run.total));
  }
  return 0;
}

// A name of a later part joins the whole set from its first part, which must be there.
int checkFirstPart(const char *base, int digits, const char *given) {
  char first[4200];
  snprintf(first, sizeof first, "%s.part%0*d", base, digits, 1);
  // Compared without regard to case, as Windows treats file names.
  if (!stricmp(first, given)) return 0;
  if (!fileExists(first, false))
    return printError("%s is not the first part and %s is missing: nothing to join\n", given, first) + 9;
  return printNote("%s is not the first part: the set is joined from %s\n", given, first);
}

}  // namespace

int parsePartSuffix(const char *extension) {
  if (strncmp(extension, ".part", 5)) return 0;
  for (const char *c = extension + 5; *c; c++)
    if (*c < '0' || *c > '9') return printError("non-digit character '%c' is not allowed\n", *c);
  // A bare ".part" ends here with 0 and no message; ".part001" gives 3.
  return static_cast<int>(strlen(extension + 5));
}

// The refusals come before the output is opened, and commit is called only when joinAll reported
// no failed write. Besides 0, 5 and 9 the result can be 1, for a checksum mismatch or a gap in the
// set.
int joinPartFiles(const char *firstPart, const char *outName, bool testOnly, const char *expectedMd5) {
  char base[4096];
  strcopy(base, firstPart, sizeof base);
  char *dot = strrchr(base, '.');
  int digits = dot ? parsePartSuffix(dot) : 0;
  // An extension that is not ".part", one without digits and a name without a dot all arrive here
  // as 0 digits.
  if (!digits) return printError("expecting input filename ending like .part1, .part001 etc.\n") + 9;
  if (!fileExists(firstPart, false)) return printError("first input file not found: %s\n", firstPart) + 9;
  *dot = 0;
  if (checkFirstPart(base, digits, firstPart)) return 9;
  const char *output = outName ? outName : base;
  JoinRun run = {static_cast<char *>(malloc(kBufferSize)), PXKMD5(), 0, 0, false, ""};
  if (!run.buffer) return printError("out of memory, cannot allocate working buffer.\n") + 9;
  MemFreeGuard bufferGuard(run.buffer);
  FileRewrite rewrite;
  FILE *out = nullptr;
  if (!testOnly) {
    // Lower refusal codes are raised to 9, so that 5 keeps its one meaning, an overwrite the user
    // declined.
    if (int refused = refuseRewrite(output)) return refused < 9 ? 9 : refused;
    if (!confirmOverwrite(output)) return 5;
    if (!(out = rewrite.open(output, "wb"))) return printError("cannot write output file: %s\n", output) + 9;
  }
  int rc = joinAll(run, base, digits, out, expectedMd5 != nullptr);
  if (!rc && out && rewrite.commit()) rc = printToolError("fwrite", "failed to write %s   \n", output) + 9;
  gStatusLine.clear();
  if (rc || run.skipped) return rc;
  if (!testOnly)
    printf("%s created from %d files, %s total bytes.\n", output, run.parts, numToDec(run.total));
  else if (!expectedMd5)
    printf("tested join of %d files, %s total bytes.\n", run.parts, numToDec(run.total));
  const char *digest = digestHex(run.digest.digest());
  printf("md5 = %s   %s ", digest, expectedMd5 ? "[verify]" : "");
  rc = 0;
  if (!expectedMd5) {
    // An exact comparison with the lower-case digits of digestHex, so an expected value in upper
    // case would count as a mismatch.
    printf("\n");
  } else if (strcmp(digest, expectedMd5)) {
    printf("\n");
    rc = printError("checksum mismatch - re-read of output files failed.\n") + 1;
  } else {
    printf("- OK\n");
  }
  // A gap does not undo the join: the output is already committed and its digest printed. It only
  // turns a result of 0 into 1; a mismatch has given 1 already.
  if (run.missing[0] && !rc) rc = 1;
  if (run.missing[0]) printError("part file missing: %s - the join ends before it, later parts are left out\n", run.missing);
  return rc;
}
