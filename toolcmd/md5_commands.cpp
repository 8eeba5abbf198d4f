/*
 * Makes and verifies MD5 lists and reads the headers of zip archives. md5GenTo writes one list
 * line per file, and md5Verify takes such a list apart again with two ListLines: one gives the
 * line to verify, the other runs ahead to offer coming files to the read-ahead. For archives,
 * checkArchiveStaleness walks the local headers from the front while it digests what it passes,
 * and readZipDirectory finds the central directory from the end and adds its entries to a list.
 * The byte and file totals in gSnapByteTotal and gSnapProgress feed the status line.
 */
#include "toolcmd/md5_commands.h"

#include <cstring>

#include "archive/engine_time.h"
#include "core/byte_order.h"
#include "core/coi.h"
#include "core/file_helpers.h"
#include "core/file_list.h"
#include "core/md5.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/read_ahead.h"
#include "core/snapfile_writer.h"
#include "core/status_line.h"
#include "core/strings.h"
#include "core/tables.h"
#include "core/wide_paths.h"
#include "toolcmd/tool_output.h"

namespace {

const int kBlockSize = 100090;
const int kLineLimit = 4096;
const uint8_t kLocalSignature[4] = {0x50, 0x4B, 0x03, 0x04};
const uint8_t kCentralSignature[4] = {0x50, 0x4B, 0x01, 0x02};
const uint8_t kEndSignature[4] = {0x50, 0x4B, 0x05, 0x06};

void showVerifyStatus(const char *name, int lineNumber, int lineCount) {
  int skip = gOptions.tool.md5SkipCount;
  long long megabytes = gSnapByteTotal / 1000000;
  if (skip > 0)
    gStatusLine.setInfo("%u files %lld mb %u kbs skip %u", gSnapProgress.files(), megabytes, bytesPerMs(), skip);
  else
    gStatusLine.setInfo("%u files %lld mb %u kbs", gSnapProgress.files(), megabytes, bytesPerMs());
  gStatusLine.setWithProgress("verfy", name, lineCount, lineNumber, "files");
}

// Splits a list line into its digest and name and gives the file it names; 0, or
// kVerifyBadLine (after its line unless quiet).
int parseListLine(char *line, int number, const char *baseFolder, bool quiet, const char **digestText,
                  char **name, char *path, int pathSize) {
  // The line is split in place, so it must be writable, and the pointers handed back stay valid
  // only as long as it does. One backslash before the digest is passed over; it is not part of the
  // 32 digits.
  char *separator = strstr(line, " *");
  if (!separator)
    return (quiet ? 0 : printError("illegal format in line %d:\n\"%s\"\n", number, line)) + kVerifyBadLine;
  *separator = 0;
  *digestText = line[0] == '\\' ? line + 1 : line;
  *name = separator + 2;
  cutLineEnd(*name);
  toBackslashes(*name);
  if (!baseFolder) {
    strcopy(path, *name, pathSize);
    return 0;
  }
  // Names from a list must stay below the folder they are checked against.
  if (!isContainedPath(*name))
    return (quiet ? 0 : printError("unsafe name in line %d, not verified: %s\n", number, *name)) + kVerifyBadLine;
  joinPath(path, pathSize, baseFolder, *name);
  return 0;
}

// Checks one list line; its result bits, 0 when it passed.
int verifyLine(char *line, int number, int lineCount, const char *baseFolder) {
  const char *digestText = nullptr;
  char *name = nullptr, path[4106];
  if (int rc = parseListLine(line, number, baseFolder, false, &digestText, &name, path, sizeof path)) return rc;
  showVerifyStatus(name, number, lineCount);
  uint8_t digest[16];
  if (md5OfFileToBuffer(path, digest)) return printError("cannot read: %s\n", name) + kVerifyUnreadable;
  // Compared as text: digestHex gives lower-case digits, so the list must use them too.
  if (strcmp(digestHex(digest), digestText)) return printError("MD5 mismatch: %s\n", name) + kVerifyMismatch;
  return 0;
}

void printVerifySummary(int failures) {
  unsigned files = gSnapProgress.files();
  if (failures) {
    printError("%u files of %u failed verification.\n", static_cast<unsigned>(failures), files);
    gStatusLine.printf("info : %u files checked", files);
  } else {
    gStatusLine.printf("OK. %u files checked", files);
  }
  if (gOptions.quiet) {
    printf(".\n");
    return;
  }
  long long seconds = elapsedSinceStart() / 1000;
  printf(", %lld mb, %lld sec, %u kb/sec.\n", static_cast<long long>(gSnapByteTotal / 1000000), seconds,
         bytesPerMs());
}

// Reads count bytes into the digest (and the tool's byte total); false on a short read.
bool digestBytes(FILE *file, PXKMD5 &digest, uint8_t *buffer, int64_t count) {
  while (count > 0) {
    // No read asks for more than count, so a buffer of count bytes will do, as for the header in
    // walkLocalHeaders; larger counts need kBlockSize bytes.
    size_t want = count < kBlockSize ? static_cast<size_t>(count) : kBlockSize;
    size_t got = fread(buffer, 1, want, file);
    digest.update(buffer, static_cast<int64_t>(got));
    gSnapByteTotal += static_cast<int64_t>(got);
    if (got < want) return false;
    count -= static_cast<int64_t>(got);
  }
  return true;
}

void digestRest(FILE *file, PXKMD5 &digest, uint8_t *buffer) {
  size_t got;
  while ((got = fread(buffer, 1, kBlockSize, file)) > 0) {
    digest.update(buffer, static_cast<int64_t>(got));
    gSnapByteTotal += static_cast<int64_t>(got);
  }
}

// Checks one local entry against the list, or adds it to a list-only scan.
void checkEntry(const char *archiveName, const char *entryName, int64_t time, int64_t size, FileList &list,
                bool listOnly) {
  // Static, so each hint appears once per program run, not once per archive.
  static bool staleNoteShown = false, sizeNoteShown = false;
  if (listOnly) {
    list.add(entryName, "", time, size, 0);
    return;
  }
  int found = list.checkSize(entryName, size);
  if (found == 1) {
    printAndCollect("info   : outdated file \"%s\" in archive \"%s\"", entryName, archiveName);
    if (!staleNoteShown)
      printAndCollect("info   : if you want to cleanup your archive tree later, see 10-stale-list.txt");
    staleNoteShown = true;
    addUniqueName(archiveName);
  } else if (found == 2) {
    printAndCollect("error  : size mismatch of \"%s\" in archive \"%s\"", entryName, archiveName);
    if (!sizeNoteShown)
      printAndCollect("error  : maybe the file is too large, empty, unaccessible, or not zip compatible.");
    sizeNoteShown = true;
  }
}

// Gives 0 at the central directory or the end of the file, 8 for an unknown signature, and 9 for a
// short read or a name too long for the buffer.
int walkLocalHeaders(FILE *file, const char *archiveName, PXKMD5 &digest, FileList &list, bool listOnly,
                     uint8_t *buffer) {
  for (;;) {
    uint8_t signature[4];
    size_t got = fread(signature, 1, 4, file);
    digest.update(signature, static_cast<int64_t>(got));
    gSnapByteTotal += static_cast<int64_t>(got);
    if (got < 4 || !memcmp(signature, kCentralSignature, 4)) {
      // The rest is digested too, so that a walk ending with 0 has put the whole file into the
      // digest.
      digestRest(file, digest, buffer);
      return 0;
    }
    if (memcmp(signature, kLocalSignature, 4)) return 8;
    uint8_t header[26];
    if (!digestBytes(file, digest, header, sizeof header)) return 9;
    // Offsets count from behind the four signature bytes: the compressed size, at 18 in the zip
    // format's local header, is at 14 here.
    uint32_t compressed = readLe32(header + 14), size = readLe32(header + 18);
    uint16_t nameLength = readLe16(header + 22), extraLength = readLe16(header + 24);
    int64_t time = dosTimeToTime(readLe32(header + 6));
    if (nameLength >= kLineLimit + 1) return 9;
    char name[kLineLimit + 1];
    if (!digestBytes(file, digest, reinterpret_cast<uint8_t *>(name), nameLength)) return 9;
    name[nameLength] = 0;
    toBackslashes(name);
    checkEntry(archiveName, name, time, size, list, listOnly);
    // Extra field and data are read, not jumped over, because the digest needs them. The cast
    // makes the sum 64 bits wide, as extraLength plus a compressed size near 4 GB would wrap in
    // 32.
    if (!digestBytes(file, digest, buffer, static_cast<int64_t>(extraLength) + compressed)) return 9;
  }
}

// The central directory's offset from the end record, searched backwards; 0 when none.
uint32_t centralOffset(FILE *file, const char *name) {
  uint8_t bytes[18];
  int64_t position = 0;
  if (_fseeki64(file, -18, SEEK_END) || fread(bytes, 1, 4, file) != 4) return 0;
  while (memcmp(bytes, kEndSignature, 4)) {
    if (getFilePos(file, &position, name) || position <= 32) return 0;
    // Four bytes were read, so -5 puts the next read one byte earlier: from 100 the file stands at
    // 104, then at 99.
    if (_fseeki64(file, -5, SEEK_CUR) || fread(bytes, 1, 4, file) != 4) return 0;
  }
  if (fread(bytes, 1, 18, file) != 18) return 0;
  // The end record holds this offset at 16, which is 12 behind the signature.
  return readLe32(bytes + 12);
}

// One central header behind its signature; false ends the scan.
bool readCentralEntry(FILE *file, const char *archiveName, FileList &list) {
  int64_t behind = 0;
  uint8_t header[42];
  if (getFilePos(file, &behind, archiveName) || fread(header, 1, sizeof header, file) != sizeof header) return false;
  uint16_t nameLength = readLe16(header + 24);
  if (nameLength > kLineLimit - 10) return false;
  char name[kLineLimit];
  if (fread(name, 1, nameLength, file) != nameLength) return false;
  name[nameLength] = 0;
  toBackslashes(name);
  bool folder = nameLength && name[nameLength - 1] == '\\';
  if (!folder || gOptions.withDirs) list.add(name, "", dosTimeToTime(readLe32(header + 8)), readLe32(header + 20), 0);
  // With a compressed size of 0 the file goes back to one byte behind the signature, and the
  // byte-wise search of readZipDirectory finds the next header from there. Otherwise the skip
  // below lands right on it.
  if (readLe32(header + 16) == 0) return setFilePos(file, behind + 1, archiveName) == 0;
  int64_t skip = static_cast<int64_t>(readLe16(header + 26)) + readLe16(header + 28);
  if (_fseeki64(file, skip, SEEK_CUR)) {
    printError("fseek err #3\n");
    return false;
  }
  return true;
}

}  // namespace

const char *digestHex(const uint8_t digest[16]) {
  // The next call overwrites this text, so use or copy it before another digest is formatted.
  static char text[33];
  for (int i = 0; i < 16; i++) snprintf(text + 2 * i, 3, "%02x", digest[i]);
  return text;
}

int md5GenTo(Coi *item) {
  PXKMD5 digest;
  if (md5OfItem(item, digest)) return 9;
  const char *name = item->name();
  if (gOptions.tool.md5RelativeNames && item->rootRelName()) name = item->rootRelName();
  // Not a formatted print: the runtime writes the file at every line end such a print passes.
  FILE *out = toolOutput();
  fwrite(digestHex(digest.digest()), 1, 32, out);
  fwrite(" *", 1, 2, out);
  fwrite(name, 1, strlen(name), out);
  fwrite("\n", 1, 1, out);
  gSnapProgress.countFile();
  gStatusLine.setInfo("%u files %lld mb %u kbs", gSnapProgress.files(),
                      static_cast<long long>(gSnapByteTotal / 1000000), bytesPerMs());
  gStatusLine.set("read ", item->name(), nullptr, 2);
  return 0;
}

namespace {

// The lines of a list one after the other, each cut at the line limit and its end, and
// whether the spot-check passes over it; the text itself is not changed.
struct ListLines {
  const char *at;
  int number = 0, toSkip = 0;
  // next returns this buffer, so a line lasts only until the following call.
  char line[kLineLimit + 1];

  explicit ListLines(const char *text) : at(text) {}
  // The next line to verify, or null at the end.
  char *next() {
    while (*at) {
      size_t length = strcspn(at, "\n");
      strcopy(line, at, static_cast<int>(length < kLineLimit ? length : kLineLimit) + 1);
      at += length + (at[length] == '\n');
      // Blank and skipped lines are numbered too, so that messages give the true line of the list.
      number++;
      cutLineEnd(line);
      if (!line[0]) continue;
      if (toSkip > 0) {
        toSkip--;
        continue;
      }
      toSkip = gOptions.tool.md5SkipCount;
      return line;
    }
    return nullptr;
  }
};

// The files of the next lines are offered to the read-ahead while one is verified.
const int kListAhead = 32;

}  // namespace

int md5Verify(char *listText, const char *baseFolder) {
  int lineCount = 0;
  for (const char *c = listText; *c; c++) lineCount += *c == '\n';
  int skip = gOptions.tool.md5SkipCount;
  if (skip > 0 && !gOptions.quiet)
    printf("spot-checking %02u%% of files (skip=%u).\n", 100 / (skip + 1), static_cast<unsigned>(skip));
  ReadAheadSession readAhead(true);
  // Each has its own copy of its line, so parsing ahead does not cut the line being verified. Both
  // skip alike and so give the same lines.
  ListLines lines(listText), ahead(listText);
  int result = 0, failures = 0, verified = 0, offered = 0;
  while (char *line = lines.next()) {
    // The first round offers 33 lines, 0 to 32, and later rounds one each, which keeps the window
    // 32 ahead. The window is tested before ahead.next(), as a line taken without room would be
    // lost. Bad lines stay silent here; verifyLine reports them.
    for (char *next; offered <= verified + kListAhead && (next = ahead.next()); offered++) {
      const char *digestText = nullptr;
      char *name = nullptr, path[4106];
      if (!parseListLine(next, ahead.number, baseFolder, true, &digestText, &name, path, sizeof path))
        offerListedFile(path);
    }
    int bits = verifyLine(line, lines.number, lineCount, baseFolder);
    verified++;
    if (bits) failures++;
    // Other result bits add up, but kVerifyBadLine stands alone: once seen it replaces them and
    // stays.
    result = result == kVerifyBadLine || bits == kVerifyBadLine ? kVerifyBadLine : result | bits;
    gSnapProgress.countFile();
    if (userAbort(false, false)) break;
  }
  printVerifySummary(failures);
  return result;
}

bool compareFilesByMd5(const char *refName, const char *name, uint8_t *refDigest, uint8_t *digest) {
  // Cleared first, so that a file not read leaves zeros and not old bytes; either pointer may be
  // null.
  if (refDigest) memset(refDigest, 0, 16);
  if (digest) memset(digest, 0, 16);
  uint8_t first[16], second[16];
  if (md5OfFileToBuffer(refName, first)) return false;
  if (refDigest) memcpy(refDigest, first, 16);
  if (md5OfFileToBuffer(name, second)) return false;
  if (digest) memcpy(digest, second, 16);
  return memcmp(first, second, 16) == 0;
}

int checkArchiveStaleness(const char *archiveName, PXKMD5 &digest, FileList &list, bool listOnly) {
  FILE *file = openFile(archiveName, "rb");
  if (!file) return 9;
  // Static, which keeps 100090 bytes off the stack but means two calls must not run at once.
  static uint8_t buffer[kBlockSize];
  int rc = walkLocalHeaders(file, archiveName, digest, list, listOnly, buffer);
  fclose(file);
  return rc;
}

int readZipDirectory(const char *archiveName, FileList &list) {
  FILE *file = openFile(archiveName, "rb");
  if (!file) return printError("unable to open: %s\n", archiveName) + 9;
  uint32_t offset = centralOffset(file, archiveName);
  // An offset of 0, when no end record was found, starts the scan at the front of the file.
  if (setFilePos(file, offset, archiveName)) {
    fclose(file);
    return 9;
  }
  uint8_t signature[4];
  // At anything but a central signature the file moves back three of the four bytes read, so the
  // search advances by one: 200, then 201.
  while (fread(signature, 1, 4, file) == 4) {
    if (!memcmp(signature, kCentralSignature, 4)) {
      if (!readCentralEntry(file, archiveName, list)) break;
    } else if (_fseeki64(file, -3, SEEK_CUR)) {
      printError("fseek err #5\n");
      break;
    }
  }
  fclose(file);
  return 0;
}

int getFilePos(FILE *file, int64_t *position, const char *name) {
  *position = _ftelli64(file);
  if (*position < 0) return printError("getpos failed on %s\n", name) + 9;
  return 0;
}

int setFilePos(FILE *file, int64_t position, const char *name) {
  if (_fseeki64(file, position, SEEK_SET)) return printError("setpos failed on %s\n", name) + 9;
  return 0;
}

int xorDigestOfLines(const char *name, uint8_t digest[16]) {
  FILE *file = openFile(name, "rb");
  if (!file) return printError("cannot read.7: %s\n", name) + 9;
  uint8_t sum[16] = {};
  char line[kLineLimit + 2];
  while (fgets(line, sizeof line, file)) {
    cutLineEnd(line);
    // Both kinds of slashes give the same digest for a path.
    backslashesToSlashes(line);
    if (gOptions.verbose) printf("sum: \"%s\"\n", line);
    PXKMD5 md5;
    md5.update(line, static_cast<int64_t>(strlen(line)));
    const uint8_t *lineDigest = md5.digest();
    // XOR makes the order of the lines irrelevant, and two equal lines cancel out. An empty file
    // gives sixteen zeros.
    for (int i = 0; i < 16; i++) sum[i] ^= lineDigest[i];
  }
  fclose(file);
  memcpy(digest, sum, 16);
  return 0;
}
