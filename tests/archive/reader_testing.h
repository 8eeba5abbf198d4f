#pragma once
// Helpers of the archive reader tests: entries collected from the reader's callbacks, the
// log lines of zipLog, and a scoped load limit.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/load_limit.h"
#include "archive/zip_log.h"
#include "archive/zip_reader.h"
#include "archive_testing.h"

struct ReaderEntry {
  std::string name;
  uint32_t flags;
  uint64_t size;
  uint64_t time;
  uint32_t attr2;
  bool hasBuffer;
  Bytes data;
};

// Collects what the reader's callbacks receive; `stopAt` and `skip` steer the select answers.
struct ReaderRun {
  std::vector<ReaderEntry> listed;    // list and select calls
  std::vector<ReaderEntry> delivered; // deliver calls
  std::string skip;                   // select answers 1 for this name
  std::string stopAt;                 // select answers 2 for this name

  const ReaderEntry *find(const char *name) const {
    for (const ReaderEntry &entry : delivered)
      if (entry.name == name)
        return &entry;
    return nullptr;
  }
};

inline uint64_t joinWords(uint32_t low, uint32_t high) { return (uint64_t)high << 32 | low; }

inline int collectListed(void *user, const char *name, uint32_t flags, uint32_t sizeLow,
                         uint32_t sizeHigh, uint32_t timeLow, uint32_t timeHigh, uint32_t,
                         uint32_t attr2) {
  ReaderRun *run = (ReaderRun *)user;
  run->listed.push_back({name, flags, joinWords(sizeLow, sizeHigh), joinWords(timeLow, timeHigh),
                         attr2, false, {}});
  return name == run->stopAt ? 2 : name == run->skip ? 1 : 0;
}

inline int collectDelivered(void *user, const char *name, uint32_t flags, uint32_t sizeLow,
                            uint32_t sizeHigh, uint32_t timeLow, uint32_t timeHigh, uint32_t,
                            uint32_t attr2, uint8_t *buffer) {
  ReaderEntry entry = {name,  flags, joinWords(sizeLow, sizeHigh), joinWords(timeLow, timeHigh),
                       attr2, buffer != nullptr, {}};
  if (buffer)
    entry.data.assign(buffer, buffer + sizeLow);
  free(buffer);
  ((ReaderRun *)user)->delivered.push_back(entry);
  return 0;
}

inline int listEntries(ZipReader &reader, const char *archive, ReaderRun *run) {
  return reader.list(archive, collectListed, run);
}

inline int walkEntries(ZipReader &reader, const char *archive, ReaderRun *run) {
  return reader.process(archive, collectListed, collectDelivered, run);
}

// Loads one entry through opensub and loadEntry; the result, the content in `data`.
inline int loadOne(ZipReader &reader, const char *archive, const char *path, Bytes *data,
                   int64_t *time = nullptr) {
  data->clear();
  int result = reader.opensub(archive, path);
  if (result)
    return result;
  uint8_t *buffer = nullptr;
  uint32_t size = 0;
  int64_t stamp = -5;
  result = reader.loadEntry(&buffer, &size, &stamp);
  if (buffer)
    data->assign(buffer, buffer + size);
  free(buffer);
  if (time)
    *time = stamp;
  return result;
}

// Reads one entry through opensub and read, in pieces of `piece` bytes; -1 on a failure.
inline int readOne(ZipReader &reader, const char *archive, const char *path, Bytes *data,
                   int piece = 1000) {
  data->clear();
  if (reader.opensub(archive, path))
    return 9;
  std::vector<char> chunk(piece);
  int n;
  while ((n = reader.read(chunk.data(), piece)) > 0)
    data->insert(data->end(), chunk.begin(), chunk.begin() + n);
  return n;
}

struct LogLine {
  int level;
  std::string text;
};

// Captures zipLog lines while it lives.
struct LogCapture {
  static inline std::vector<LogLine> *lines = nullptr;
  std::vector<LogLine> captured;
  ZipLogCallback saved;
  LogCapture() : saved(gZipLogCallback) {
    lines = &captured;
    setZipLogCallback([](int level, const char *text) { lines->push_back({level, text}); });
  }
  ~LogCapture() {
    setZipLogCallback(saved);
    lines = nullptr;
  }
  bool has(int level, const std::string &text) const {
    for (const LogLine &line : captured)
      if (line.level == level && line.text == text)
        return true;
    return false;
  }
};

struct LimitScope {
  int64_t saved;
  explicit LimitScope(int64_t limit) : saved(gMaxLoadSize) {
    setMaxLoadSize((uint32_t)limit, (uint32_t)((uint64_t)limit >> 32));
  }
  ~LimitScope() { setMaxLoadSize((uint32_t)saved, (uint32_t)((uint64_t)saved >> 32)); }
};
