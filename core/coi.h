#pragma once
// The universal item: a file, a folder, an archive, an archive entry ("a.zip\\dir\x.txt",
// nesting repeats the two-backslash separator) or an http/ftp URL. It owns its texts,
// caches its status, counts the references holders keep on it and creates its companion
// record on first use.
//
// Items live on the heap only. A referenced item is never freed under its holders: the
// destructor is private, deletion goes through Coi::release (the holder that drops the
// last reference deletes it) or Coi::destroy (the owner of an unreferenced item), and
// destroy refuses while references remain.
#include <io.h>

#include <cstdint>
#include <cstdio>

struct CoiData;
struct CoiTable;
struct StringMap;
struct ZipReader;
struct HttpClient;
struct FtpClient;

// Known-status flags.
enum {
  kKnownSize = 0x01,
  kKnownTimes = 0x02,
  kKnownReadable = 0x04,
  kKnownWritable = 0x08,
  kKnownDir = 0x10,
  kKnownHidden = 0x20,
  kKnownEntryWritable = 0x40,
  kKnownBinary = 0x80,
  kKnownArchiveMark = 0x200
};

// utf16Kind values.
enum { kUtf16LittleEndian = 0xFE, kUtf16BigEndian = 0xEF };

class Coi {
 public:
  char *nameText;
  char *rootText;
  char *refText;
  char *extra;
  uint8_t status;  // 0 unread, 1 read, above 8 unusable
  uint32_t known;
  int64_t sizeBytes;
  int64_t modTime;
  int64_t createTime;
  uint8_t readable;
  uint8_t writable;
  uint8_t isDirFlag;
  uint8_t hidden;
  uint8_t reparsePoint;  // a link, junction or mount point, as its folder listing tells
  uint64_t fileIndex;    // the file-system object's index within its volume, from the listing; 0 unknown
  uint8_t binary;
  uint8_t archiveMarkFlag;
  uint8_t utf16;
  uint8_t snapfile;
  int32_t refs;
  CoiData *dataRecord;
  uint8_t cached;
  int64_t cacheCharge;  // what the content cache counts for the item while it holds it

  Coi(const char *name, const char *root);
  Coi(const Coi &) = delete;
  Coi &operator=(const Coi &) = delete;

  // Deletes an unreferenced item; refuses (reported, item kept) while references are held.
  static bool destroy(Coi *item);
  // Drops one reference; the holder that drops the last one deletes the item. Answers the
  // new count (the item is gone when it is 0).
  static int release(Coi *item);

  Coi *copy() const;
  int incref(const char *tag);
  int decref();
  int refCount() const { return refs; }

  // Names.
  const char *name() const { return nameText ? nameText : ""; }
  int rename(const char *name, const char *root);
  const char *origName();
  const char *root(bool raw) const;
  const char *ref(bool raw) const;
  int setRef(const char *text);
  int setExtraText(const char *text);
  const char *extraText() const { return extra; }
  const char *namePart() const;
  const char *rootRelName() const;

  // Status.
  int readStat();
  uint8_t statStatus() const { return status; }
  bool hasStatFields() const { return known != 0; }
  int64_t size();
  int64_t time();
  void setSize(int64_t size);
  void setTimes(int64_t mtime, int64_t ctime);
  void setIsDir(uint8_t on);
  void setBinary(uint8_t on);
  void setIsArchive(uint8_t on);
  void setStatFromEntry(const struct __finddata64_t &entry);
  bool isDir();
  bool isTravelDir();
  bool isFsDir();
  bool isHidden();
  bool isWritable();
  bool existsAsFile(bool folderToo);
  uint8_t utf16Kind() const { return utf16; }
  bool isSnapfile() const { return snapfile != 0; }
  uint8_t archiveMark() const { return (known & kKnownArchiveMark) ? archiveMarkFlag : 0; }

  // Companion record.
  CoiData *data();
  bool hasData() const { return dataRecord != nullptr; }
  bool isCached() const { return cached != 0; }
  static bool tracing();

  // Archive half.
  const char *entryPath() const;
  int archiveEntryKind() const;  // 0 none, 1 file entry, 2 folder entry
  bool isWalkableArchive(bool force);
  int openArchiveEntry(const char *mode);
  int readArchiveEntry(char *buffer, int size);
  int closeArchiveEntry();
  int readArchiveDir();
  // Walks all entries in one pass; 0, or 9 when the archive cannot be read.
  int walkArchive();
  // The parent archive of an entry with one reference for the caller (from the content
  // cache, else made and put there); null when the name has none.
  Coi *parentArchive();
  Coi *archiveNextEntry();
  int archiveCloseDir();

  // Network half.
  bool isHttp() const;
  bool isFtp() const;
  bool isNet() const { return isHttp() || isFtp(); }
  bool isNetOrArchive(bool withArchives);
  bool isHttpDir() const { return false; }
  bool isFtpDir();
  int readDirOnce();
  int readHtmlDir();
  int readFtpDir();
  Coi *httpNextEntry();
  Coi *ftpNextEntry();
  void httpCloseDir();
  void ftpCloseDir();
  int httpOpen(const char *mode);
  int ftpOpen(const char *mode);
  int httpRead(char *buffer, int size);
  int ftpRead(char *buffer, int size);
  int httpClose();
  int ftpClose();
  // The header table of the data record, made on first use; null when out of memory.
  StringMap *headerTable();
  const char *headerValue(const char *headerName);
  // A URL read whole through its stream, within the limit and the memory limit; a failed or
  // unconfirmed download gives 9 and no buffer.
  int readWhole(int64_t limit, char **buffer, int64_t *size);
  // A URL opens by being read whole into the item, so that nothing of a failed download
  // reaches a reader.
  int openNet();
  // 0 downloaded into the content, 1 no network item, 2 skipped as binary, 9 failed.
  int prefetch(bool force);
  int loadElement();
  int64_t memSize() const;

  // Content and reading.
  int open(const char *mode);
  int readLine(char *buffer, int size);
  int read(char *buffer, int size);
  int readRaw(char *buffer, int size);
  int seek(int64_t position, int origin);
  // Bytes written, or -1 when the write is refused (reported).
  int64_t write(const void *bytes, int64_t length);
  int close();
  bool isOpen() const;
  int64_t msSinceOpen() const;
  const char *errorText() const;
  void setContent(char *buffer, int64_t size, int64_t time);
  int releaseContent();
  bool hasContent() const;
  int loadContent(char **buffer, int64_t *size);
  bool isBinaryFile();

  // Directory traversal.
  int openDir();
  Coi *nextEntry();
  int closeDir();
  bool isDirOpen() const;
  int openFsDir();
  Coi *nextFsEntry();
  int closeFsDir();

 private:
  ~Coi();
  bool fsDirFlag();
  Coi *nextEntryRaw();
  int readUtf16(char *buffer, int size);
  int refillLineWindow();
  void freeLineWindow();
  int openPlainFile(const char *mode);
  int loadFileContent();
};

// The companion record: open state, read window, held content, traversal and clients.
struct CoiData {
  uint8_t dirOpen;
  char *entryPath;
  uint8_t isOpen;
  uint8_t writeMode;
  uint8_t textMode;
  int64_t bytesRead;
  char reason[46];
  uint8_t downloadFailed;  // a URL whose download failed is not requested again
  uint8_t listed;
  uint8_t readSinceOpen;
  int64_t openTick;
  char *lineBuf;
  int32_t lineFill;
  int32_t linePos;
  int32_t lineEnd;  // 0 more may come, 1 source exhausted, 2 last line handed out
  int64_t lineConsumed;
  // Lines end in CR: the first window holds CRs and no LF (an old Mac text). Else a CR is
  // dropped. Decided once the first window is in (lineEndsKnown).
  uint8_t lineEndsKnown, crLineEnds;
  char *content;
  int64_t contentSize;
  int64_t contentPos;
  int64_t contentTime;
  char *dirPattern;
  intptr_t findHandle;     // the open folder of a file-system listing, -1 when none
  uint8_t *listing;        // the records of the folder read so far
  int32_t listingNext;     // offset of the next record; -1 when the next batch must be read
  FILE *file;
  ZipReader *reader;
  CoiTable *childTable;
  int32_t childCursor;
  int64_t deliveredFiles;
  int64_t deliveredBytes;
  FtpClient *ftpClient;
  HttpClient *httpClient;
  StringMap *headers;
  char *origName;

  CoiData();
  ~CoiData();
  CoiData(const CoiData &) = delete;
  CoiData &operator=(const CoiData &) = delete;

  ZipReader *zipReader();
  CoiTable *children();
  int getHttpClient(const char *url);
  int getFtpClient(const char *url);
};

// Scope guards.
class CoiReleaser {
 public:
  CoiReleaser(Coi *item, bool ownsReference) : item(item), owns(ownsReference) {}
  ~CoiReleaser();
  CoiReleaser(const CoiReleaser &) = delete;
  CoiReleaser &operator=(const CoiReleaser &) = delete;

 private:
  Coi *item;
  bool owns;
};

class DirCloseGuard {
 public:
  explicit DirCloseGuard(Coi *item) : item(item) {}
  ~DirCloseGuard();
  DirCloseGuard(const DirCloseGuard &) = delete;
  DirCloseGuard &operator=(const DirCloseGuard &) = delete;

 private:
  Coi *item;
};

class MemFreeGuard {
 public:
  explicit MemFreeGuard(void *block) : block(block) {}
  ~MemFreeGuard();
  MemFreeGuard(const MemFreeGuard &) = delete;
  MemFreeGuard &operator=(const MemFreeGuard &) = delete;

 private:
  void *block;
};

class ContentDropGuard {
 public:
  explicit ContentDropGuard(Coi *item) : item(item) {}
  ~ContentDropGuard();
  ContentDropGuard(const ContentDropGuard &) = delete;
  ContentDropGuard &operator=(const ContentDropGuard &) = delete;

 private:
  Coi *item;
};

// Name helpers.
void loadArchiveExtensions();
bool isArchiveName(const char *name);
bool isArchiveMask(const char *mask);
bool isAbsolutePath(const char *path);
char *joinPath(char *buffer, int size, const char *folder, const char *name);
char *shadowPath(char *buffer, int size, const char *folder, const char *name);
const char *lastPathPart(const char *path);
const char *relativeToRoot(const char *root, const char *name);
void toBackslashes(char *text);
void backslashesToSlashes(char *text);
// The archive extension table (at most 44 in use, an empty slot ends it).
const char *archiveExtension(int index);
