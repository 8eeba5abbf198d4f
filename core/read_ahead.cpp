#include "core/read_ahead.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>

#include "core/coi.h"
#include "core/host_callbacks.h"
#include "core/masks.h"
#include "core/options.h"
#include "core/wide_paths.h"

char *readWholeFile(const char *path, int64_t size, int64_t *got) {
  HANDLE file = openFileHandle(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER now;
  if (size < 0) size = GetFileSizeEx(file, &now) && now.QuadPart <= kHeldFileLimit ? now.QuadPart : -1;
  // One byte more than listed tells a file that grew.
  char *bytes = size < 0 ? nullptr : static_cast<char *>(malloc(static_cast<size_t>(size) + kHeldFileTail));
  DWORD read = 0;
  bool whole = bytes && ReadFile(file, bytes, static_cast<DWORD>(size) + 1, &read, nullptr) && read <= size;
  CloseHandle(file);
  if (!whole) {
    free(bytes);
    return nullptr;
  }
  memset(bytes + read, 0, kHeldFileTail);
  *got = read;
  return bytes;
}

void holdWholeFile(Coi *item) {
  if (gWholeFileLoader || item->hasContent() || item->archiveEntryKind() || item->isNet()) return;
  int64_t size = item->size();
  if (size < 0 || size > kHeldFileLimit) return;
  int64_t got = 0;
  char *bytes = takeReadAhead(item->name(), size, &got);
  if (!bytes) bytes = readWholeFile(item->name(), size, &got);
  if (bytes) item->setContent(bytes, got, item->time());
}

WholeFileHold::WholeFileHold(Coi *heldItem) : item(heldItem), took(false) {
  if (item->hasContent()) return;
  holdWholeFile(item);
  took = item->hasContent();
}

WholeFileHold::~WholeFileHold() {
  if (took) item->releaseContent();
}

namespace {

enum AheadState : uint8_t { kWaiting, kReading, kRead };

struct AheadFile {
  char *path;
  int64_t size;
  char *bytes;  // null when the read failed
  int64_t got;
  AheadState state;
  uint8_t passedOver;  // left by the walk while being read: the reader frees it
};

// The readers read only among the first files of the queue, which the walk takes next, and
// stop while the walk has much read but not yet taken.
const size_t kWindow = 16;
const int64_t kHeldLimit = 8 << 20;
// Two readers: opening a file waits on the system more than it uses the processor.
const int kReaders = 2;
// Folders whose files the walk passes over leave them queued until it takes a later one.
const size_t kQueueLimit = 4096;

// Files are queued in the order the walk takes them: a folder's batch goes in front of what
// its parent folder still has queued, since the walk finishes the subfolder first.
struct ReadAhead {
  CRITICAL_SECTION lock;
  CONDITION_VARIABLE work;  // the readers wait for files in their window
  CONDITION_VARIABLE done;  // the walk waits for a file being read
  std::deque<AheadFile *> files;
  size_t batchAt;
  int64_t held;
  HANDLE readers[kReaders];
  // The thread whose walk reads ahead, 0 without a session; listings of other threads offer nothing.
  std::atomic<DWORD> walker;
  bool stopping;

  ReadAhead() : batchAt(0), held(0), readers(), walker(0), stopping(false) {
    InitializeCriticalSection(&lock);
    InitializeConditionVariable(&work);
    InitializeConditionVariable(&done);
  }
};

ReadAhead gReadAhead;

void freeFile(AheadFile *file) {
  free(file->bytes);
  free(file->path);
  delete file;
}

// Takes the file out of the queue's accounts; one being read is freed by the reader.
void dropFile(AheadFile *file) {
  if (file->state == kReading) {
    file->passedOver = 1;
    return;
  }
  gReadAhead.held -= file->got;
  freeFile(file);
}

AheadFile *nextToRead() {
  if (gReadAhead.held >= kHeldLimit) return nullptr;
  for (size_t i = 0; i < gReadAhead.files.size() && i < kWindow; i++)
    if (gReadAhead.files[i]->state == kWaiting) return gReadAhead.files[i];
  return nullptr;
}

DWORD WINAPI readAheadThread(void *) {
  ReadAhead &ahead = gReadAhead;
  EnterCriticalSection(&ahead.lock);
  while (!ahead.stopping) {
    AheadFile *file = nextToRead();
    if (!file) {
      SleepConditionVariableCS(&ahead.work, &ahead.lock, INFINITE);
      continue;
    }
    file->state = kReading;
    LeaveCriticalSection(&ahead.lock);
    int64_t got = 0;
    char *bytes = readWholeFile(file->path, file->size, &got);
    EnterCriticalSection(&ahead.lock);
    file->state = kRead;
    file->bytes = bytes;
    file->got = got;
    if (file->passedOver)
      freeFile(file);
    else
      ahead.held += got;
    WakeConditionVariable(&ahead.done);
  }
  LeaveCriticalSection(&ahead.lock);
  return 0;
}

void closeReadAhead() {
  ReadAhead &ahead = gReadAhead;
  EnterCriticalSection(&ahead.lock);
  for (AheadFile *file : ahead.files) dropFile(file);
  ahead.files.clear();
  ahead.stopping = true;
  WakeAllConditionVariable(&ahead.work);
  LeaveCriticalSection(&ahead.lock);
  for (HANDLE &reader : ahead.readers) {
    if (!reader) continue;
    WaitForSingleObject(reader, INFINITE);
    CloseHandle(reader);
    reader = nullptr;
  }
  ahead.stopping = false;
  ahead.held = 0;
  ahead.walker = 0;
}

// True when at least one reader runs.
bool startReaders() {
  for (HANDLE &reader : gReadAhead.readers)
    if (!reader) reader = CreateThread(nullptr, 0, readAheadThread, nullptr, 0, nullptr);
  return gReadAhead.readers[0] != nullptr;
}

// The walk takes it as a plain file and its command would read it whole.
bool wanted(const char *name, uint32_t attributes, int64_t size) {
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  if (!gOptions.includeHidden && (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) return false;
  if (size < 0 || size > kHeldFileLimit || fileMasksVerdict(name) <= 0) return false;
  return !(gOptions.archiveSupport && gOptions.archivesAsDirs && isArchiveName(name));
}

}  // namespace

ReadAheadSession::ReadAheadSession(bool wanted) : opened(wanted && !gReadAhead.walker) {
  if (opened) gReadAhead.walker = GetCurrentThreadId();
}

ReadAheadSession::~ReadAheadSession() {
  if (opened) closeReadAhead();
}

bool readAheadOpen() { return gReadAhead.walker == GetCurrentThreadId(); }

bool readAheadBusy() {
  EnterCriticalSection(&gReadAhead.lock);
  bool busy = nextToRead() != nullptr;
  for (size_t i = 0; !busy && i < gReadAhead.files.size(); i++) busy = gReadAhead.files[i]->state == kReading;
  LeaveCriticalSection(&gReadAhead.lock);
  return busy;
}

void beginReadAheadBatch() {
  EnterCriticalSection(&gReadAhead.lock);
  gReadAhead.batchAt = 0;
  LeaveCriticalSection(&gReadAhead.lock);
}

namespace {

// Queues the file at the batch's place, or at the end for a listed file.
void offerFile(const char *path, int64_t size, bool listed) {
  ReadAhead &ahead = gReadAhead;
  if (!startReaders()) return;
  AheadFile *file = new (std::nothrow) AheadFile();
  if (file) file->path = strdup(path);
  if (!file || !file->path) {
    delete file;
    return;
  }
  file->size = size;
  EnterCriticalSection(&ahead.lock);
  if (ahead.files.size() >= kQueueLimit) {
    LeaveCriticalSection(&ahead.lock);
    freeFile(file);
    return;
  }
  ahead.files.insert(listed ? ahead.files.end() : ahead.files.begin() + static_cast<std::ptrdiff_t>(ahead.batchAt++),
                     file);
  WakeConditionVariable(&ahead.work);
  LeaveCriticalSection(&ahead.lock);
}

}  // namespace

void offerReadAhead(const char *folder, const char *name, uint32_t attributes, int64_t size) {
  if (!readAheadOpen() || !wanted(name, attributes, size)) return;
  char path[4096];
  offerFile(joinPath(path, sizeof path, folder, name), size, false);
}

void offerListedFile(const char *path) {
  if (readAheadOpen()) offerFile(path, -1, true);
}

char *takeReadAhead(const char *path, int64_t size, int64_t *got) {
  ReadAhead &ahead = gReadAhead;
  if (!readAheadOpen()) return nullptr;
  EnterCriticalSection(&ahead.lock);
  size_t at = 0;
  while (at < ahead.files.size() && strcmp(ahead.files[at]->path, path)) at++;
  char *bytes = nullptr;
  if (at < ahead.files.size()) {
    // The walk takes files in queue order, so the ones before this were passed over.
    for (size_t i = 0; i < at; i++) dropFile(ahead.files[i]);
    ahead.files.erase(ahead.files.begin(), ahead.files.begin() + static_cast<std::ptrdiff_t>(at));
    AheadFile *file = ahead.files.front();
    while (file->state == kReading) SleepConditionVariableCS(&ahead.done, &ahead.lock, INFINITE);
    ahead.files.pop_front();
    if (file->size == size) {
      bytes = file->bytes;
      *got = file->got;
      file->bytes = nullptr;
    }
    ahead.held -= file->got;
    freeFile(file);
    WakeAllConditionVariable(&ahead.work);
  }
  LeaveCriticalSection(&ahead.lock);
  return bytes;
}
