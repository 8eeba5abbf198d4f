#pragma once
// The zip engine: one run per job, a fresh state per run, entries extracted into memory
// buffers that go to the host's deliver callback (or to a single-entry out-record).
// Results are the engine's own codes (0 ok, 1 warning, 2 archive error, 3 severe, 4/6 memory,
// 9 missing, 11 nothing matched, 50 output refused, 51 unexpected end, 80 stopped, 81 refused).
#include <cstdint>
#include <cstdio>

#include "archive/archive_callbacks.h"

struct UnzipState;

typedef int (*ZipMessageFn)(UnzipState *state, const char *text, uint32_t length, int flags);
typedef int (*ZipInputFn)(UnzipState *state, char *buffer, int *size, int flags);
typedef int (*ZipPauseFn)(UnzipState *state, const char *prompt, int flag);
typedef int (*ZipPasswordFn)(UnzipState *state, int *retries, char *buffer, int size,
                             const char *zipName, const char *entryName);
// phase 1 before an entry, 2 with every output flush, 3 after it; nonzero stops the run (80)
typedef int (*ZipStatusFn)(UnzipState *state, int phase, const char *zipName,
                           const char *entryName, void *detail);

struct UnzipOptions {
  const char *extractDir;
  const char *passwordArg;
  int32_t listingToolMode;
  int32_t textConversion;
  int32_t toStdout;
  int32_t caseInsensitive;
  int32_t freshen;
  int32_t headerLine;
  int32_t junkPaths;
  int32_t listFormat;
  int32_t lowercaseNames;
  int32_t overwriteNone;
  int32_t overwriteAll;
  int32_t quiet;
  int32_t spacesToUnderscores;
  int32_t volumeLabels;
  int32_t testOnly;
  int32_t timestampOnly;
  int32_t update;
  int32_t listVerbose;
  int32_t keepVersions;
  int32_t wildStopsAtSlash;
  int32_t restoreSecurity;
  int32_t showComment;
  int32_t allowDotDot;
};

// The host's call record; `recordLength` says how much of it the caller filled in.
struct UnzipInit {
  int32_t recordLength;
  ZipMessageFn messageFn;
  ZipInputFn inputFn;
  ZipPauseFn pauseFn;
  ZipPasswordFn passwordFn;
  ZipStatusFn statusFn;
  ArchiveEntryCallback listCallback;
  void *userItem;
  const uint8_t *inputBuffer;
  int32_t inputSize;
  uint32_t inputTimeLow;
  uint32_t inputTimeHigh;
  ArchiveEntryCallback selectCallback;
  ArchiveDeliverCallback deliverCallback;
};

struct MemFileOut {
  uint32_t size;
  uint8_t *buffer;
};

struct LocalHeader {
  uint8_t versionNeeded[2];
  uint16_t flags;
  uint16_t method;
  uint32_t dateTime;
  uint32_t crc;
  uint32_t compressedSize;
  uint32_t uncompressedSize;
  uint16_t nameLength;
  uint16_t extraLength;
};

struct CentralHeader {
  uint8_t versionMadeBy[2];
  uint8_t versionNeeded[2];
  uint16_t flags;
  uint16_t method;
  uint32_t dateTime;
  uint32_t crc;
  uint32_t compressedSize;
  uint32_t uncompressedSize;
  uint16_t nameLength;
  uint16_t extraLength;
  uint16_t commentLength;
  uint16_t startDisk;
  uint16_t internalAttributes;
  uint32_t externalAttributes;
  uint32_t localOffset;
};

struct EndRecord {
  uint16_t thisDisk;
  uint16_t centralDisk;
  uint16_t entriesOnDisk;
  uint16_t totalEntries;
  uint32_t centralSize;
  uint32_t centralOffset;
  uint16_t commentLength;
};

struct EntryInfo {
  uint32_t localOffset;
  uint32_t compressedSize;
  uint32_t uncompressedSize;
  uint32_t entryCrc;
  uint16_t startDisk;
  uint8_t hostVersion;
  uint8_t hostSystem;
  uint32_t fileAttributes;
  unsigned encrypted : 1;
  unsigned dataDescriptor : 1;
  unsigned textFile : 1;
  unsigned textMode : 1;
  unsigned lowercase : 1;
  unsigned volumeLabel : 1;
  unsigned unixAttributes : 1;
  char *centralName;
  uint32_t centralIndex;  // the entry's place in the central directory
};

// One decoding-table cell: op 0-16 extra bits of a base, 31 end of block, 32 literal,
// 33-48 link to a sub-table of op-32 bits, 99 invalid.
struct HuffEntry {
  uint8_t op;
  uint8_t bits;
  union {
    uint16_t value;
    HuffEntry *sub;
  };
};

struct FileStatus {
  int64_t size;
  uint32_t mode;
  int64_t modTime;
  int64_t accessTime;
  int64_t createTime;
};

enum {
  kEntryBlock = 64,
  kInBufferSize = 8192,
  kSlideSize = 65536,
  kOutBufferSize = 131072,
  kFileNameSize = 260,
  kMemNameSize = 300
};

struct UnzipState {
  void *callerPointer;

  UnzipOptions options;  // the caller's options, as the run copied them

  // console pager
  int32_t pagerOn;
  int32_t pageHeight;
  int32_t pageWidth;
  int32_t pageLines;
  int32_t lineColumn;
  uint32_t lineTotal;

  // run flags
  int32_t patternCount;
  int32_t exclusionCount;
  int32_t processAll;
  int32_t overwriteMode;
  int32_t createDirs;
  int32_t extractFlag;
  int32_t newArchive;
  int64_t realEndOffset;
  int64_t expectedEndOffset;
  int32_t csize;
  int32_t usedCsize;
  int32_t validateOnly;
  int32_t unmatchedCount;

  // memory output
  int32_t memoryOutput;
  int32_t textOutput;
  int32_t directWindow;
  uint32_t windowSize;
  uint32_t memSize;
  uint8_t *memBuffer;
  char memName[kMemNameSize];
  uint32_t memTime;
  uint32_t memAttr1;
  uint32_t memAttr2;
  uint8_t *memWritePos;
  uint8_t *window;

  const char *const *patterns;
  const char *const *exclusions;
  const char *patternList[2];

  uint8_t signature[4];
  char answer[10];

  EntryInfo entryInfo[kEntryBlock];
  EntryInfo *currentInfo;

  uint8_t slide[kSlideSize];

  // input
  const uint32_t *crcTable;
  uint32_t crc;
  uint64_t decodedCount; // bytes the decoders produced for the current entry
  const char *entryFailure; // why the entry at hand failed, for the report of a walk
  uint8_t *inBuffer;
  uint8_t *inPtr;
  int32_t inCount;
  uint32_t windowPos;
  uint32_t bitBuffer;
  int32_t bitCount;
  const uint16_t *lengthBase;
  const uint8_t *lengthExtra;
  const uint16_t *distBase;
  const uint8_t *distExtra;
  HuffEntry *fixedLitTable;
  HuffEntry *fixedDistTable;
  int32_t fixedLitBits;
  int32_t fixedDistBits;
  HuffEntry *fixedSets[2][2];
  int32_t fixedSetBits[2][2];

  // archive
  const char *archivePattern;
  const char *zipName;
  FILE *zipHandle;
  int32_t zipLength;
  int32_t bufferStart;
  int32_t bufferFill; // bytes of the block at bufferStart held in inBuffer
  int64_t extraBytes;
  uint8_t *extraField;
  uint16_t extraLength;
  int32_t possiblyExecutable;
  int32_t newestTime; // time-stamp mode: newest entry time and entries counted
  uint32_t newestCount;

  LocalHeader localHeader;
  CentralHeader centralHeader;
  EndRecord endRecord;
  FileStatus fileStatus;

  // output
  int32_t memoryExtract;
  uint8_t *extractWindow; // window of an extra-field block unpacked during a flush
  uint8_t *unpackTarget;
  uint32_t unpackSize;
  uint32_t unpackUsed;
  int32_t backslashWarned;
  int32_t diskFull;
  int32_t newFile;
  int32_t lastWasCr;
  int32_t recordState;
  uint32_t recordLength;
  int32_t recordPad;
  int32_t recordMode; // VMS record conversion chosen for the current text entry
  int32_t atLineStart;
  int32_t noEndRecord;
  int32_t zip64Told; // the run has said once that zip64 data are not read
  int32_t quietNames; // names are read again: cut names were reported already
  struct CentralOwners *owners; // names and offsets of the central directory, during extraction
  FILE *outFile;
  uint8_t *outBuffer;
  uint8_t *outBuffer2;
  uint8_t *outPtr;
  uint32_t outCount;

  char filename[kFileNameSize];

  char *password;

  ZipMessageFn messageFn;
  ZipInputFn inputFn;
  ZipPauseFn pauseFn;
  ZipPasswordFn passwordFn;
  ZipStatusFn statusFn;

  ArchiveEntryCallback listCallback;
  void *userItem;
  const uint8_t *inputBuffer;
  int32_t inputSize;
  int32_t inputPos;
  uint32_t inputTimeLow;
  uint32_t inputTimeHigh;
  ArchiveEntryCallback selectCallback;
  ArchiveDeliverCallback deliverCallback;

  // input set aside while an entry is decoded
  uint8_t *leftoverPtr;
  int32_t leftoverCount;

  // platform port: wildcard scan and volume cache
  char matchName[kFileNameSize];
  char *wildDir;
  const char *wildName;
  void *dirScan;
  int32_t dirPartLength;
  int32_t wildFirstDone;
  int32_t wildDirAllocated;
  char lastRoot[4];
  int32_t lastVolOldFat;
  int32_t lastVolLocalTime;

  // scratch text of messages, kept apart from the decoder window
  char messageText[2048];

  // disk output: the extraction root and the long and 8.3 forms of the path being built
  char *rootPath;
  int32_t rootLength;
  char *buildPath;
  char *buildFatPath;
  int32_t buildLength;
  int32_t buildFatLength;
  int32_t buildCapacity;
  int32_t createdDir;
  int32_t userFullPath;  // length of the root part of a full path the user gave, or 0
  int32_t labelDrive;
  int32_t nameLength;
  int32_t fatNamesOnly;  // the output volume takes 8.3 names only
};

struct ZipVersionRecord {
  uint32_t length;
  uint32_t flags;
  const char *betaText;
  const char *dateText;
  const char *compressionLibrary;
  uint8_t engine[3];
  uint8_t listingTool[3];
  uint8_t libraryBuild[3];
  uint8_t libraryBuild2[3];
};

extern UnzipState *gNewestUnzipState;

UnzipState *zipGlobalsNew();
void zipFreeBuffers(UnzipState *state);
int installUnzipCallbacks(UnzipState *state, const UnzipInit *init);
int runUnzipExtract(const char *archiveName, const char *pattern, const UnzipOptions *options,
                    const UnzipInit *init, MemFileOut *out);
int runUnzipList(const char *archiveName, const UnzipOptions *options, const UnzipInit *init);
int unzipToMemory(UnzipState *state, const char *archiveName, const char *pattern,
                  MemFileOut *out);
int unzipList(UnzipState *state, const char *archiveName);
int zipProcessArchives(UnzipState *state);
void countUnmatchedName(UnzipState *state);
const ZipVersionRecord *zipVersionInfo();
void zipVersionInfoCopy(ZipVersionRecord *record);
void releaseMemFileOut(MemFileOut *out);

// A walk (memory output to a deliver callback) passes over an entry that cannot be
// extracted, reports it and goes on with the next one; a single-entry load fails with it.
bool walksPastDamage(const UnzipState *state);
// Records why the entry at hand failed; the first reason found stands.
void failEntry(UnzipState *state, const char *reason);

// Formats a message into the state's scratch text and hands it to the message function.
int zipMessage(UnzipState *state, int flags, const char *format, ...)
    __attribute__((format(gnu_printf, 3, 4)));
