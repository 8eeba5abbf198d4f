#pragma once
// The disk cache: downloaded archives kept in files under "00-pxk-cache" below the temporary
// folder (or a configured path), so that a later load of the same URL reads the file.
#include <cstdint>

struct DiskCacheSettings {
  char folder[522] = "";  // at most 512 characters used; empty until first needed
  uint8_t enabledFlag = 1;

  const char *dir();
  int setPath(const char *path);
  void setEnabled(uint8_t on) { enabledFlag = on; }
  bool enabled() const { return enabledFlag != 0; }
};

extern DiskCacheSettings gDiskCacheSettings;

const char *diskCacheDir();
int setDiskCachePath(const char *path);
void setDiskCacheEnabled(uint8_t on);
bool diskCacheEnabled();

// True for "http://" and "ftp://" names, the ones the disk cache keeps.
bool isDownloadName(const char *name);

// The MD5 digest of a text as two 64-bit halves.
void md5Halves(const char *text, uint64_t *first, uint64_t *second);
// A local file name for a URL or a disk-cache file name, or null. Flags: bit 0 keep the
// path after the host, bit 1 as folders, bit 2 with the host. *indexName is set when the
// name was made up as "index.html".
char *urlToLocalName(const char *name, const char *contentType, char *buffer, int size, int flags, bool *indexName);
