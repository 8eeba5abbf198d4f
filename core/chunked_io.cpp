/*
 * Moves data between memory and a FILE through one template loop, which the read and write
 * functions supply with fread or fwrite, and converts between seconds since 1970 and FILETIME.
 * Between chunks the loop checks the abort flag, feeds the digest and reports progress.
 */
#include "core/chunked_io.h"

#include "core/host_callbacks.h"
#include "core/md5.h"
#include "core/status_line.h"

static const int64_t kChunkSize = 10000000;
static const int64_t kEpochDifference = 116444736000000000LL;  // 1601 to 1970 in 100-ns units
static const int64_t kTicksPerSecond = 10000000;

// One loop for both directions; a transfer that moves fewer bytes than asked ends it.
template <typename Transfer>
static int64_t transferChunked(char *buffer, int64_t length, int64_t progressMaximum, int64_t progressBase,
                               PXKMD5 *digest, Transfer transfer, bool stopOnShort) {
  int64_t done = 0;
  while (done < length && !gAbortFlag.load(std::memory_order_relaxed)) {
    // 25,000,000 bytes go as two chunks of 10,000,000 and one of 5,000,000. A length of 0 or less
    // transfers nothing.
    size_t chunk = static_cast<size_t>(length - done < kChunkSize ? length - done : kChunkSize);
    size_t moved = transfer(buffer + done, chunk);
    if (moved == 0) break;
    if (digest) digest->update(buffer + done, static_cast<int64_t>(moved));
    done += static_cast<int64_t>(moved);
    if (progressMaximum > 0) gStatusLine.progress(progressMaximum, progressBase + done, "bytes");
    // Writes stop at the first short count; reads go on until fread moves nothing.
    if (stopOnShort && moved < chunk) break;
  }
  return done;
}

int64_t readChunked(void *buffer, int64_t length, FILE *file, int64_t progressMaximum, int64_t progressBase,
                    PXKMD5 *digest) {
  return transferChunked(
      static_cast<char *>(buffer), length, progressMaximum, progressBase, digest,
      [file](char *at, size_t chunk) { return fread(at, 1, chunk, file); }, false);
}

int64_t writeChunked(const void *buffer, int64_t length, FILE *file, int64_t progressMaximum,
                     int64_t progressBase, PXKMD5 *digest) {
  // The cast only satisfies the shared loop's parameter type; fwrite just reads the buffer.
  return transferChunked(
      const_cast<char *>(static_cast<const char *>(buffer)), length, progressMaximum, progressBase, digest,
      [file](char *at, size_t chunk) { return fwrite(at, 1, chunk, file); }, true);
}

int64_t readBlock(void *buffer, int64_t length, FILE *file) { return readChunked(buffer, length, file, 0, 0, nullptr); }

int64_t writeBlock(const void *buffer, int64_t length, FILE *file) {
  return writeChunked(buffer, length, file, 0, 0, nullptr);
}

void timeToFileTime(int64_t seconds, FILETIME *fileTime) {
  // Second 0 becomes 116444736000000000, stored as low 0xD53E8000 and high 0x019DB1DE.
  uint64_t value = static_cast<uint64_t>(seconds * kTicksPerSecond + kEpochDifference);
  fileTime->dwLowDateTime = static_cast<DWORD>(value);
  fileTime->dwHighDateTime = static_cast<DWORD>(value >> 32);
}

int64_t fileTimeToTime(uint32_t low, uint32_t high) {
  int64_t value = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
  // The division drops fractions of a second. Two zero halves give -11644473600, the start of
  // 1601.
  return (value - kEpochDifference) / kTicksPerSecond;
}

int64_t fileTimeToTime64(const FILETIME &fileTime) {
  return fileTimeToTime(fileTime.dwLowDateTime, fileTime.dwHighDateTime);
}
