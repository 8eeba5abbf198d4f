// MD5 digests of whole files, buffered and unbuffered.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "core/coi.h"
#include "core/file_helpers.h"
#include "core/md5.h"
#include "core/printers.h"
#include "core/read_ahead.h"
#include "core/status_line.h"
#include "core/wide_paths.h"

static const int kDigestReadSize = 100090;
// Unbuffered reads need whole sectors: 250 sectors of 512 bytes.
static const DWORD kBlockSize = 128000;

int md5OfFile(const char *path, PXKMD5 &digest, bool quiet, bool progress) {
  static char buffer[kDigestReadSize];
  FILE *file = openFile(path, "rb");
  if (!file) return quiet ? 9 : printError("cannot read.2: %s\n", path) + 9;
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) {
    digest.update(buffer, static_cast<int64_t>(got));
    gSnapByteTotal += static_cast<int64_t>(got);
    if (progress) gStatusLine.update();
  }
  // A read that failed on the way would leave the digest of a part of the file.
  bool failed = ferror(file) != 0;
  fclose(file);
  if (failed) return quiet ? 9 : printError("cannot read.2: %s\n", path) + 9;
  return 0;
}

int md5OfItem(Coi *item, PXKMD5 &digest) {
  WholeFileHold hold(item);
  char *bytes;
  int64_t size;
  if (!hold.held() || item->loadContent(&bytes, &size)) return md5OfFile(item->name(), digest, false, true);
  digest.update(bytes, size);
  gSnapByteTotal += size;
  gStatusLine.update();
  return 0;
}

int md5OfFileToBuffer(const char *path, uint8_t digest[16]) {
  PXKMD5 md5;
  int64_t got = 0;
  // A listed file may have been read ahead.
  if (char *bytes = takeReadAhead(path, -1, &got)) {
    md5.update(bytes, got);
    gSnapByteTotal += got;
    free(bytes);
  } else if (md5OfFile(path, md5, true, false)) {
    return 9;
  }
  memcpy(digest, md5.digest(), 16);
  return 0;
}

int getFileMd5(const char *path, uint8_t digest[16], bool quiet) {
  static void *block = nullptr;
  if (!block) block = VirtualAlloc(nullptr, kBlockSize, MEM_COMMIT, PAGE_READWRITE);
  if (!block) return 11;
  HANDLE file = openFileHandle(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_NO_BUFFERING);
  if (file == INVALID_HANDLE_VALUE) return 9;
  PXKMD5 md5;
  int rc = 0;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, block, kBlockSize, &got, nullptr)) {
      rc = GetLastError() == ERROR_INVALID_PARAMETER ? -1 : 10;
      break;
    }
    if (!got) break;
    md5.update(block, got);
    gSnapByteTotal += got;
    if (userAbort(quiet, false)) {
      rc = 8;
      break;
    }
    gStatusLine.update();
  }
  CloseHandle(file);
  // Some files cannot be read without the system's buffering.
  if (rc == -1) return md5OfFileToBuffer(path, digest);
  if (!rc) memcpy(digest, md5.digest(), 16);
  return rc;
}
