// Both forms apply the patterns in table order, each over the text the earlier ones left,
// and every copy is bounded by the buffer it goes into. The in-memory form writes a file anew
// through a temporary file, so a failed or interrupted write leaves it as it was; the
// streaming form changes it in place and says how far a failed write got.
#include "toolcmd/replace_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "core/binary_text.h"
#include "core/coi.h"
#include "core/command_chain.h"
#include "core/console.h"
#include "core/file_helpers.h"
#include "core/file_rewrite.h"
#include "core/general_options.h"
#include "core/md5.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"
#include "core/wide_paths.h"
#include "toolcmd/case_fold.h"
#include "toolcmd/coi_close_guard.h"
#include "toolcmd/file_progress.h"
#include "toolcmd/hex_dump.h"
#include "toolcmd/md5_commands.h"
#include "toolcmd/tool_checks.h"
#include "toolcmd/tool_errors.h"
#include "toolcmd/tool_probes.h"

// Filled by the list loader and used by both forms. The found flags and search offsets in it
// belong to the file in work, so files have to be handled one after another.
ReplacePatternTable gReplacePatterns;
// Null means that the input file itself is changed; otherwise the result goes to this name and the
// input is only read.
const char *gReplaceTarget = nullptr;

namespace {

const int kNameWidth = 56;
const int kShownBytes = 4096;
// Written just behind a buffer's capacity and compared after the patterns ran, so that a write
// past the block shows up.
const uint8_t kGuard = 0xEE;

template <typename T>
bool growArray(T *&array, int capacity) {
  // Held in a local pointer first, because a failed realloc returns null and leaves the old block
  // valid; the table keeps that block and clear can still free it.
  T *grown = static_cast<T *>(realloc(array, sizeof(T) * capacity));
  if (!grown) return false;
  array = grown;
  return true;
}

char *copyBytes(const char *bytes, int length) {
  // The extra zero byte is not part of the stored length; it lets listMissingPatterns print a text
  // source with %s.
  char *copy = static_cast<char *>(malloc(length + 1));
  if (copy) {
    memcpy(copy, bytes, length);
    copy[length] = 0;
  }
  return copy;
}

// The state of one file's replacement and its console line.
struct ReplaceRun {
  Coi *item;
  const char *name;
  FileProgress progress;
  int64_t hits;
  // Set by hits under simulation too, where nothing is written.
  bool changed;
  // Stays false in quiet mode, so the reports and finishRun do not break or blank a line that was
  // never printed.
  bool lineShown;
  int lastPercent;
  int64_t previousHit;  // file offset of the previous hit, -1 before the first

  explicit ReplaceRun(Coi *source)
      : item(source), name(source->name()), hits(0), changed(false), lineShown(false), lastPercent(-1), previousHit(-1) {}

  void line(int percent, const char *word) {
    if (gOptions.quiet) return;
    // The carriage return at the end lets the next progress line print over this one.
    printf("%02d%% %s%s : %s %s \r", percent, progress.ellipsis(), progress.tail(), numToDec(hits), word);
    fflush(stdout);
    lineShown = true;
    lastPercent = percent;
  }
  const char *word() const { return gOptions.simulate ? "hits" : "changes"; }
  void markChanged() {
    // Tested before the flag is set, so a file with many hits is handed to the chain once.
    if (!changed && gCommandChain.collectFiles) gCommandChain.addOutFile(item);
    changed = true;
  }
};

bool matchesExactly(int i) {
  // Binary patterns compare byte for byte whatever the case options say; a text pattern does so
  // only with caseSensitive set and noCase clear.
  bool binary = gReplacePatterns.flags[i] & kPatternBinary;
  return binary || (gOptions.caseSensitive && !gOptions.noCase);
}

// One pattern searched through one buffer, exactly or case-folded, from hit to hit onward.
struct PatternSearch {
  int index;
  bool exact;
  const char *end;
  FoldSearch fold;

  // Both kinds of search are bound to the buffer end given here, so a search must not outlive a
  // change of the buffer or its size. The callers build a new one for each pattern.
  PatternSearch(int i, const char *buffer, int64_t length)
      : index(i), exact(matchesExactly(i)), end(buffer + length),
        fold(gReplacePatterns.sources[i], gReplacePatterns.sourceLengths[i], buffer + length) {}
  const char *find(const char *from) {
    if (!exact) return fold.find(from);
    int64_t left = end - from;
    return findBytes(gReplacePatterns.sources[index], gReplacePatterns.sourceLengths[index], from,
                     left < INT32_MAX ? static_cast<int>(left) : INT32_MAX);
  }
};

void resetPatternState() {
  for (int i = 0; i < gReplacePatterns.count; i++) {
    // Only the found bit is cleared; the binary bit was set by add and must last for the following
    // files. A search offset left from the file before would make the next one skip its beginning.
    gReplacePatterns.flags[i] &= ~kPatternFound;
    gReplacePatterns.nextSearch[i] = 0;
  }
}

int foundPatterns() {
  int found = 0;
  for (int i = 0; i < gReplacePatterns.count; i++) found += (gReplacePatterns.flags[i] & kPatternFound) != 0;
  return found;
}

void listMissingPatterns(const char *name) {
  if (!gOptions.verbose) return;
  const ReplacePatternTable &t = gReplacePatterns;
  for (int i = 0; i < t.count; i++) {
    if (t.flags[i] & kPatternFound) continue;
    printf("%s : pattern not found: ", name);
    if (t.flags[i] & kPatternBinary) {
      for (int k = 0; k < t.sourceLengths[i]; k++) printf("%02X", static_cast<uint8_t>(t.sources[i][k]));
      printf(" [binary]\n");
    } else {
      printf("%s\n", t.sources[i]);
    }
  }
}

// The not-found list, the blanked progress line and the summary "[hits/found/missing] name".
void finishRun(ReplaceRun &run, bool toConsole) {
  listMissingPatterns(run.name);
  if (run.lineShown) run.progress.clearLine(78);
  int found = foundPatterns();
  if (gOptions.quiet || (!found && !gOptions.verbose)) return;
  char hits[32];
  // Seven hits by two of three patterns give "[007/2/1]".
  snprintf(hits, sizeof hits, "%03lld", static_cast<long long>(run.hits));
  // The console form leaves its line open, because replaceInMemory goes on with the change in size
  // or a line end.
  if (toConsole)
    printf("[%s/%d/%d] %s%s", hits, found, gReplacePatterns.count - found, run.progress.ellipsis(), run.progress.tail());
  else
    chainPrintfAttr(gCommandChain, ' ', 1, "[%s/%d/%d] %s%s", hits, found, gReplacePatterns.count - found,
                    run.progress.ellipsis(), run.progress.tail());
}

// The bytes around a hit before and after the change, side by side.
void showHit(ReplaceRun &run, int i, const char *window, int held, int at, int64_t offset) {
  const ReplacePatternTable &t = gReplacePatterns;
  int context = gOptions.tool.replaceContext > 0 ? gOptions.tool.replaceContext : 0;
  // With a hit at 100, a source of 4 bytes and a context of 16, the range runs from 84 to 120, and
  // the new bytes go 16 bytes into the copy. Near the start of the window the range begins at 0
  // instead.
  int from = at - context > 0 ? at - context : 0;
  int to = at + t.sourceLengths[i] + context;
  if (to > held) to = held;
  if (to - from > kShownBytes) to = from + kShownBytes;
  char distance[64] = "";
  if (gOptions.tool.replaceRelativeDistance && run.previousHit >= 0)
    snprintf(distance, sizeof distance, " reldist %u (0x%x)", static_cast<unsigned>(offset - run.previousHit),
             static_cast<unsigned>(offset - run.previousHit));
  char hex[24];
  snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(offset));
  chainPrintfAttr(gCommandChain, 'f', 1, "%s : %s at offset 0x%.20s%s", run.name, gOptions.simulate ? "" : "change", hex,
                  distance);
  uint8_t after[kShownBytes];
  // The window still holds the old bytes here, so showHit has to run before replaceInWindow copies
  // the destination over them.
  memcpy(after, window + from, to - from);
  memcpy(after + (at - from), t.destinations[i], t.sourceLengths[i] < to - at ? t.sourceLengths[i] : to - at);
  hexCompareLines(reinterpret_cast<const uint8_t *>(window + from), after, to - from, offset - (at - from));
}

// Replaces the hits of every pattern in the window; true when something changed.
bool replaceInWindow(ReplaceRun &run, char *window, int held, int64_t position, bool *stop) {
  ReplacePatternTable &t = gReplacePatterns;
  bool changed = false;
  for (int i = 0; i < t.count && !*stop; i++) {
    int length = t.sourceLengths[i];
    // The stored offset counts from the start of the file and lies behind the pattern's last hit.
    // Bytes kept from the window before may already hold replacements; without this start a
    // case-folded "abc" changed to "ABC" would be hit and counted again.
    int64_t start = t.nextSearch[i] > position ? t.nextSearch[i] - position : 0;
    PatternSearch search(i, window, held);
    for (int64_t pos = start; pos + length <= held;) {
      const char *hit = search.find(window + pos);
      if (!hit) break;
      int at = static_cast<int>(hit - window);
      int64_t offset = position + at;
      if (gOptions.verbose >= 2 && !(t.flags[i] & kPatternBinary))
        printf("replace @%s: %.*s -> %.*s\n", numToHex(offset, 10), length, hit, length, t.destinations[i]);
      if (gOptions.tool.replaceShowHits) showHit(run, i, window, held, at, offset);
      // Done under simulation as well, where the window is never written back: later patterns then
      // search the same text as in a real run, and the counts agree.
      memcpy(window + at, t.destinations[i], length);
      changed = true;
      run.hits++;
      run.previousHit = offset;
      t.flags[i] |= kPatternFound;
      t.nextSearch[i] = offset + length;
      pos = at + length;
      // Ends the remaining patterns and, through the flag, the windows of streamFile. Patterns run
      // in table order, so the hit taken is the first of the earliest matching pattern in this
      // window, not necessarily the lowest offset.
      if (gOptions.firstHit) *stop = true;
      if (*stop) break;
    }
  }
  return changed;
}

// The streaming form takes only patterns that keep their length and fit the window overlap.
int checkStreamPatterns() {
  // runReplaceCommand chooses the form by the same two conditions. They matter here because
  // replaceInWindow copies as many bytes as the source has, and a change in length would shift
  // everything behind the hit.
  const ReplacePatternTable &t = gReplacePatterns;
  for (int i = 0; i < t.count; i++) {
    if (t.sourceLengths[i] != t.destinationLengths[i])
      return printError("int. #58281821: pattern %d changes the length, not for streaming replace\n", i + 1) + 9;
    if (t.sourceLengths[i] > kMaxStreamPattern)
      return printError("pattern %d too long for streaming replace: %d bytes, at most %d\n", i + 1, t.sourceLengths[i],
                        kMaxStreamPattern) +
             9;
  }
  return 0;
}

// The file's size after the common checks; -1 when it is to be skipped with its result in *rc.
int64_t checkedSize(Coi *item, int *rc) {
  // An unreadable file and an empty one both give -1, but with *rc at 1 and 0, so an empty file is
  // skipped without counting as an error. A returned size is at least 1, which lets streamFile
  // divide by it.
  int64_t size = item->existsAsFile(false) ? item->size() : -1;
  *rc = 0;
  if (size < 0) *rc = printWarning("unable to read: %s - skipping\n", item->name()) + 1;
  if (size == 0) printWarning("empty file: %s - skipping\n", item->name());
  return size > 0 ? size : -1;
}

// Reads on behind the held bytes: from the item under -sim, else from the file opened for
// reading and writing. The bytes read, or -1.
int readMore(Coi *item, FILE *file, int64_t at, char *into, int wanted) {
  // The item is read in sequence and ignores the offset; only the file opened for update is
  // positioned.
  if (!file) return item->read(into, wanted);
  // C requires a repositioning between a write and a following read on an update stream, and the
  // write before left the position elsewhere. writeBack seeks for the same reason in the other
  // direction.
  if (_fseeki64(file, at, SEEK_SET)) return -1;
  return static_cast<int>(fread(into, 1, static_cast<size_t>(wanted), file));
}

// Writes the bytes back where they were read; the count written (the file is unbuffered).
int writeBack(FILE *file, int64_t at, const char *bytes, int count) {
  if (_fseeki64(file, at, SEEK_SET)) return 0;
  return static_cast<int>(fwrite(bytes, 1, static_cast<size_t>(count), file));
}

// Every window before the offset was written back and nothing from it on: the file holds
// exactly the changes before it.
int reportPartial(ReplaceRun &run, const char *what, int64_t offset, int rc) {
  if (run.lineShown) printf("\n");
  // Without hits, under simulation or with a separate target the input file cannot have changed,
  // so no offset is given.
  if (!run.changed || gOptions.simulate || gReplaceTarget)
    return printError("%s %s - the file was not changed.\n", what, run.name) + rc;
  return printToolError("fwrite", "%s %s - the changes before offset %lld were written, the file is unchanged from there on.\n",
                        what, run.name, static_cast<long long>(offset)) +
         rc;
}

// The failed write of a whole new file: the old one stayed as it was.
int reportUnwritten(ReplaceRun &run, const char *target) {
  if (run.lineShown) printf("\n");
  return printToolError("fwrite", "failed to write to %s - the file stays as it was.\n", target) + 1;
}

// Copies what is left of the item behind the windows into the copy; false on a failure.
bool copyRest(Coi *item, FILE *copy) {
  static char block[kReplaceWindow];
  // Matters after firstHit ended the windows early: the item stands just behind the last bytes
  // read, and the rest goes out unchanged. After a full run the item is at its end and the first
  // read finishes the loop.
  for (int got; (got = item->read(block, sizeof block)) > 0;)
    if (fwrite(block, 1, static_cast<size_t>(got), copy) != static_cast<size_t>(got)) return false;
  return true;
}

// Same-length patterns change the file in place, window by window; a window goes back to
// the file when it or the quarter kept from the window before holds a change. With a copy
// every window goes there in turn, and the file is only read.
int streamFile(ReplaceRun &run, int64_t size, FILE *file, FILE *copy) {
  // Static storage keeps the window off the stack, but it also means that two calls must not run
  // at the same time.
  static char window[kReplaceWindow];
  int64_t position = 0;
  int held = 0;
  bool stop = false, dirty = false;
  while (!stop) {
    // Result 2 marks an interruption. A message with the offset is needed only where the file may
    // already be partly rewritten.
    if (userAbort(false, false)) return file && run.changed ? reportPartial(run, "stopped on", position, 2) : 2;
    int got = readMore(run.item, file, position + held, window + held, kReplaceWindow - held);
    if (got < 0) got = 0;
    held += got;
    if (!held) break;
    int percent = static_cast<int>(position * 100 / size);
    // Reading nothing before the known size is reached is a failure, not the end of the file.
    if (!got && position + held < size) return reportPartial(run, "failed to fully read", position, 1);
    bool changed = replaceInWindow(run, window, held, position, &stop);
    if (changed) run.markChanged();
    bool more = !stop && position + held < size;
    // A quarter is held back so that a hit lying across the edge is found whole in the next
    // window. With 1000 bytes held, 750 go out and 250 stay; the next window starts at offset 750
    // and reading continues at 750 + 250 = 1000. After a stop or at the end of the file everything
    // goes out.
    int emit = more ? held - held / 4 : held;
    // A replacement in the held-back quarter has not reached the file yet, so the window after a
    // changed one is written even when it has no hit of its own.
    if (file && (dirty || changed)) {
      int written = writeBack(file, position, window, emit);
      // A partial write moves the reported offset: 300 bytes written at position 750 give 1050.
      if (written != emit) return reportPartial(run, "failed to write to", position + (written > 0 ? written : 0), 1);
    }
    if (copy && fwrite(window, 1, static_cast<size_t>(emit), copy) != static_cast<size_t>(emit))
      return reportUnwritten(run, gReplaceTarget);
    dirty = changed;
    if ((changed && file) || (gOptions.simulate && run.progress.due()) || percent != run.lastPercent)
      run.line(percent, run.word());
    memmove(window, window + emit, held - emit);
    held -= emit;
    position += emit;
  }
  return copy && !copyRest(run.item, copy) ? reportUnwritten(run, gReplaceTarget) : 0;
}

// The text of the in-memory form, in the loaded buffer or a larger one, each with one guard
// byte behind its capacity.
struct MemoryText {
  char *text;
  int64_t size;
  // The guard byte sits at text[capacity] and not at text[size], since the size moves as patterns
  // shrink or grow the text. A pointer and its capacity therefore have to be exchanged together.
  int64_t capacity;
  char *spare;
  int64_t spareCapacity;
  bool grown;

  bool guardsIntact() const {
    return static_cast<uint8_t>(text[capacity]) == kGuard && (!spare || static_cast<uint8_t>(spare[spareCapacity]) == kGuard);
  }
};

void showMemoryProgress(ReplaceRun &run, int64_t position, int64_t size) {
  if (gOptions.quiet) return;
  // An empty text counts as finished, which also avoids a division by zero.
  int percent = size ? static_cast<int>(position * 100 / size) : 100;
  if (percent != run.lastPercent && run.progress.due()) run.line(percent, run.word());
}

// Replaces pattern i in place where the text does not grow.
void applyInPlace(ReplaceRun &run, MemoryText &m, int i, bool *stop) {
  const ReplacePatternTable &t = gReplacePatterns;
  int length = t.sourceLengths[i], insert = t.destinationLengths[i];
  // The write position never passes the read position, because the insert is no longer than the
  // source, so text still to be searched is intact and inserted bytes are not searched again. For
  // "a--b--c" with "--" to "-", the first hit leaves write 2 and read 3, the second write 4 and
  // read 6; the last byte follows and the size falls from 7 to 5.
  int64_t read = 0, write = 0;
  PatternSearch search(i, m.text, m.size);
  for (const char *hit; read < m.size && (hit = search.find(m.text + read));) {
    int64_t at = hit - m.text;
    memmove(m.text + write, m.text + read, static_cast<size_t>(at - read));
    write += at - read;
    memcpy(m.text + write, t.destinations[i], insert);
    write += insert;
    read = at + length;
    run.hits++;
    showMemoryProgress(run, write, m.size);
    if (gOptions.firstHit) {
      *stop = true;
      break;
    }
  }
  // Moves the tail behind the last hit, also after a stop at the first one. Without a hit both
  // positions are 0 and the text stays as it is.
  memmove(m.text + write, m.text + read, static_cast<size_t>(m.size - read));
  m.size = write + (m.size - read);
}

int64_t countHits(int i, const MemoryText &m) {
  int64_t hits = 0;
  PatternSearch search(i, m.text, m.size);
  // Steps over whole hits without overlap, exactly as applyGrowing does; the size computed from
  // this count is right only while both walk the same way.
  for (const char *hit, *from = m.text; (hit = search.find(from)); from = hit + gReplacePatterns.sourceLengths[i]) {
    hits++;
    if (gOptions.firstHit) break;
  }
  return hits;
}

// Replaces pattern i into the spare buffer where the text grows; 9 over the memory limit.
int applyGrowing(ReplaceRun &run, MemoryText &m, int i, bool *stop) {
  const ReplacePatternTable &t = gReplacePatterns;
  int64_t hits = countHits(i, m);
  if (!hits) return 0;
  // The exact final size: 1000 bytes with 3 hits that grow from 2 to 5 bytes need 1000 + 3 * 3 =
  // 1009. It is compared with the limit before anything is allocated.
  int64_t needed = m.size + hits * (t.destinationLengths[i] - t.sourceLengths[i]);
  if (needed > gMemLimit) {
    printError("memory limit exceeded: %s requires %s mbytes for processing\n", run.name, numToDec(needed / 1000000));
    return printNote("say \"pxk -memlimit=500m replace ...\" to change the limit to 500 mbytes.\n") + 9;
  }
  if (needed > m.spareCapacity) {
    // The old spare holds nothing that is still needed, so it is freed first and the two blocks do
    // not take up memory together.
    free(m.spare);
    m.spareCapacity = needed + 1024;
    m.spare = static_cast<char *>(calloc(1, static_cast<size_t>(m.spareCapacity) + 1));
    if (!m.spare) return printError("out of memory: %s\n", run.name) + 9;
    m.spare[m.spareCapacity] = static_cast<char>(kGuard);
  }
  int64_t read = 0, write = 0;
  PatternSearch search(i, m.text, m.size);
  for (int64_t n = 0; n < hits; n++) {
    // Not tested for null: countHits found this many hits in the same text, and this loop writes
    // only to the spare buffer.
    const char *hit = search.find(m.text + read);
    int64_t at = hit - m.text;
    memcpy(m.spare + write, m.text + read, static_cast<size_t>(at - read));
    write += at - read;
    memcpy(m.spare + write, t.destinations[i], t.destinationLengths[i]);
    write += t.destinationLengths[i];
    read = at + t.sourceLengths[i];
    run.hits++;
    showMemoryProgress(run, write, needed);
  }
  memcpy(m.spare + write, m.text + read, static_cast<size_t>(m.size - read));
  m.size = needed;
  // The buffers change places, each with its capacity and guard. The former text becomes the
  // spare, which the next growing pattern can use without an allocation if it is large enough.
  char *text = m.text;
  int64_t capacity = m.capacity;
  m.text = m.spare;
  m.capacity = m.spareCapacity;
  m.spare = text;
  m.spareCapacity = capacity;
  m.grown = true;
  // Reached only after a hit, as a pattern without one returned above and leaves the next pattern
  // its turn.
  if (gOptions.firstHit) *stop = true;
  return 0;
}

int applyPatterns(ReplaceRun &run, MemoryText &m) {
  ReplacePatternTable &t = gReplacePatterns;
  bool stop = false;
  for (int i = 0; i < t.count && !stop; i++) {
    // Asked between patterns, not within one. Result 2 keeps replaceInMemory from writing, so an
    // interrupted run leaves the file untouched.
    if (userAbort(false, false)) return 2;
    int64_t before = run.hits;
    // Equal lengths also go this way, so the second buffer is needed only for patterns that grow.
    if (t.destinationLengths[i] <= t.sourceLengths[i])
      applyInPlace(run, m, i, &stop);
    else if (int rc = applyGrowing(run, m, i, &stop))
      return rc;
    if (run.hits > before) t.flags[i] |= kPatternFound;
  }
  return 0;
}

int writeMemoryText(ReplaceRun &run, const MemoryText &m) {
  const char *target = gReplaceTarget ? gReplaceTarget : run.name;
  FileRewrite rewrite;
  FILE *out = rewrite.open(target, "wb");
  if (!out) return printError("cannot rewrite file: %s%s\n", target, "") + 9;
  fwrite(m.text, 1, static_cast<size_t>(m.size), out);
  return rewrite.commit() ? reportUnwritten(run, target) : 0;
}

// The streaming form into the "-to" file: the item is read, the copy written whole.
int streamToTarget(ReplaceRun &run, int64_t size) {
  FileRewrite rewrite;
  FILE *copy = rewrite.open(gReplaceTarget, "wb");
  if (!copy) return printError("cannot rewrite file: %s%s\n", gReplaceTarget, "") + 9;
  int rc = streamFile(run, size, nullptr, copy);
  // Commit is called only after the whole copy succeeded; a stop or a failed read skips it.
  if (!rc && rewrite.commit()) rc = reportUnwritten(run, gReplaceTarget);
  return rc;
}

}  // namespace

int ReplacePatternTable::add(const char *source, int sourceLength, const char *destination, int destinationLength,
                             bool binary) {
  // Room grows from 16 to 32 to 64 and so on. The capacity is raised only after all six arrays
  // have grown, so after a failure halfway the next call asks for the same size again.
  if (count == capacity) {
    int grown = capacity ? capacity * 2 : 16;
    if (!growArray(sources, grown) || !growArray(sourceLengths, grown) || !growArray(destinations, grown) ||
        !growArray(destinationLengths, grown) || !growArray(flags, grown) || !growArray(nextSearch, grown))
      return printError("out of memory: replace patterns\n") + 9;
    capacity = grown;
  }
  // The table owns copies of both sides, so a caller may reuse its buffers. Both are made before
  // an entry is filled, and the count rises last, so a failure leaves no half-filled entry.
  char *from = copyBytes(source, sourceLength), *to = copyBytes(destination, destinationLength);
  if (!from || !to) {
    free(from);
    free(to);
    return printError("out of memory: replace patterns\n") + 9;
  }
  sources[count] = from;
  sourceLengths[count] = sourceLength;
  destinations[count] = to;
  destinationLengths[count] = destinationLength;
  flags[count] = binary ? kPatternBinary : 0;
  nextSearch[count] = 0;
  count++;
  return 0;
}

void ReplacePatternTable::clear() {
  for (int i = 0; i < count; i++) {
    free(sources[i]);
    free(destinations[i]);
  }
  for (void *array : {static_cast<void *>(sources), static_cast<void *>(sourceLengths),
                      static_cast<void *>(destinations), static_cast<void *>(destinationLengths),
                      static_cast<void *>(flags), static_cast<void *>(nextSearch)})
    free(array);
  // With count and capacity both 0 and the pointers null, the next add allocates afresh, as
  // realloc of a null pointer acts like malloc.
  count = capacity = 0;
  sources = destinations = nullptr;
  sourceLengths = destinationLengths = flags = nullptr;
  nextSearch = nullptr;
}

bool ReplacePatternTable::sameLengths() const {
  // An empty table counts as unchanged in length; runReplaceCommand refuses one before it asks.
  for (int i = 0; i < count; i++)
    if (sourceLengths[i] != destinationLengths[i]) return false;
  return true;
}

bool ReplacePatternTable::textChangesLength() const {
  // Binary patterns are left out, so they may change the length of a file with binary content,
  // while a text pattern that does so makes replaceInMemory skip it.
  for (int i = 0; i < count; i++)
    if (!(flags[i] & kPatternBinary) && sourceLengths[i] != destinationLengths[i]) return true;
  return false;
}

int replaceInFileStream(Coi *item) {
  int rc = 0;
  int64_t size = checkedSize(item, &rc);
  if (size < 0) return rc;
  if ((rc = checkStreamPatterns())) return rc;
  ReplaceRun run(item);
  if (run.progress.init(run.name, kNameWidth, size)) return 9;
  FILE *file = nullptr;
  // A simulation ignores the target, so neither the target nor the input is written.
  bool copying = gReplaceTarget && !gOptions.simulate;
  if (copying) {
    if (int refused = refuseRewrite(gReplaceTarget)) return refused;
  }
  if (gOptions.simulate || copying) {
    // Simulation and copying only read, so the item is opened and file stays null, which is how
    // readMore and streamFile know not to write back. Changing in place needs a local file opened
    // for update, so net and archive items are turned away there.
    if (item->open("rb")) return printWarning("failed to read: %s - skipping%s\n", run.name, item->errorText()) + 1;
  } else {
    if (int refused = refuseRewrite(run.name)) return refused;
    if (item->isNetOrArchive(true) || !(file = openFile(run.name, "r+b")))
      return printWarning("failed to read+write: %s - skipping\n", run.name) + 1;
    // Has to come before the first read or write on the stream.
    setvbuf(file, nullptr, _IONBF, 0);
  }
  CoiCloseGuard guard(item);
  gOptions.tool.filesProcessed++;
  resetPatternState();
  rc = copying ? streamToTarget(run, size) : streamFile(run, size, file, nullptr);
  if (item->isOpen()) item->close();
  if (file) fclose(file);
  // Files with hits are counted under simulation too, so here the number means files that would
  // change.
  if (run.changed && !rc) gOptions.tool.filesChanged++;
  if (rc) return rc;
  finishRun(run, false);
  return 0;
}

int replaceInMemory(Coi *item) {
  int rc = 0;
  int64_t size = checkedSize(item, &rc);
  if (size < 0) return rc;
  ReplaceRun run(item);
  // Asked before the file is loaded, and for the name that will be written: the target if there is
  // one, else the input. A simulation writes nothing and needs no permission.
  if (int refused = gOptions.simulate ? 0 : refuseRewrite(gReplaceTarget ? gReplaceTarget : run.name)) return refused;
  if (run.progress.init(run.name, kNameWidth, 0)) return 9;
  if (size > gMemLimit) {
    printError("file too large to load: %s, %s mbytes", run.name, numToDec(size / 1000000));
    noteMemoryLimit();
    return 9;
  }
  int64_t loaded = 0;
  char *text = loadFileWithSize(run.name, &loaded);
  if (!text) return printError("cannot load: %s\n", run.name) + 9;
  // The size was taken before loading. A file that changed in between is refused, since the guard,
  // the capacity and the pattern search all rely on that number.
  if (loaded != size) {
    free(text);
    return printError("cannot load (2): %s\n", run.name) + 9;
  }
  // Text patterns that change the length would shift the bytes of a binary file, so it is skipped.
  // The second argument tells whether the content holds a zero byte.
  if (gReplacePatterns.textChangesLength() && isBinaryContent(text, size)) {
    rc = skipBinaryFile(run.name, memchr(text, 0, static_cast<size_t>(size)) != nullptr);
    free(text);
    return rc;
  }
  // Requires the loaded block to have at least size + 1 bytes. The capacity starts out equal to
  // the size, so this is the guard at text[capacity].
  text[size] = static_cast<char>(kGuard);
  MemoryText m = {text, size, size, nullptr, 0, false};
  gOptions.tool.filesProcessed++;
  resetPatternState();
  rc = applyPatterns(run, m);
  if (!rc && run.hits) run.markChanged();
  // With a target the text is written even without a hit, so the result file exists in that case
  // too. Without one, a file that has no hits is not rewritten.
  if (!rc && (run.hits || gReplaceTarget)) {
    rc = gOptions.simulate ? 0 : writeMemoryText(run, m);
    if (!rc && run.hits) run.line(100, run.word());
  }
  if (!m.guardsIntact())
    printError(m.grown ? "internal: memory overwrite past target block, on expand\n"
                       : "internal: memory overwrite past target block, on shrink\n");
  int64_t difference = m.size - size;
  free(m.text);
  free(m.spare);
  if (run.changed && !rc) gOptions.tool.filesChanged++;
  if (rc) return rc;
  finishRun(run, true);
  // The same condition under which finishRun prints no summary; then there is no open line to
  // complete.
  if (gOptions.quiet || (!foundPatterns() && !gOptions.verbose)) return 0;
  if (!difference) {
    printf("\n");
    return 0;
  }
  setTextColor(gColorHit);
  printf("   %s%s bytes\n", difference > 0 ? "+" : "", numToDec(difference));
  setTextColor(-1);
  return 0;
}

namespace {

// Random bytes that are never '.', the filler between the patterns of the self-test.
void randomPattern(char *bytes, int length) {
  for (int i = 0; i < length; i++) {
    int byte;
    // The filler of the self-test data is '.', so leaving this byte out of the patterns keeps a
    // hit from starting in the filler or reaching into it.
    do byte = rand() & 0xFF;
    while (byte == '.');
    bytes[i] = static_cast<char>(byte);
  }
}

struct SelfTestPattern {
  char source[185], destination[185];
  int sourceLength, destinationLength;
};

int writePatternFile(const char *name, SelfTestPattern *patterns) {
  FILE *file = fopen(name, "w");
  if (!file) return printError("cannot write: %s\n", name) + 9;
  // A list starts in text mode, and the random bytes may include slashes and line ends, so they
  // are written as hexadecimal pairs.
  fprintf(file, ":binary\n");
  for (int i = 0; i < 10; i++) {
    SelfTestPattern &p = patterns[i];
    // Lengths run from 5 to 184 and fit the 185-byte arrays. Source and destination are drawn
    // separately, so the test usually mixes growing and shrinking patterns and goes through the
    // in-memory form.
    p.sourceLength = rand() % 180 + 5;
    p.destinationLength = rand() % 180 + 5;
    randomPattern(p.source, p.sourceLength);
    randomPattern(p.destination, p.destinationLength);
    fputc('/', file);
    for (int k = 0; k < p.sourceLength; k++) fprintf(file, "%02X", static_cast<uint8_t>(p.source[k]));
    fputc('/', file);
    for (int k = 0; k < p.destinationLength; k++) fprintf(file, "%02X", static_cast<uint8_t>(p.destination[k]));
    fprintf(file, "/\n");
  }
  fclose(file);
  return 0;
}

// Writes the source and the expected result, with their digests.
int writeSelfTestData(const char *sourceName, const char *expectedName, const SelfTestPattern *patterns,
                      PXKMD5 &expectedDigest) {
  FILE *source = fopen(sourceName, "wb"), *expected = fopen(expectedName, "wb");
  if (!source || !expected) {
    if (source) fclose(source);
    if (expected) fclose(expected);
    return printError("cannot write: %s\n", source ? expectedName : sourceName) + 9;
  }
  // Between 5 and 14 million source bytes; the loop may pass this by part of its last piece.
  int64_t wanted = static_cast<int64_t>(rand() % 10 + 5) * 1000000, written = 0;
  char dots[55];
  memset(dots, '.', sizeof dots);
  bool full = true;
  while (written < wanted && full) {
    const char *from = dots, *to = dots;
    int fromLength, toLength;
    // About 118 pieces in 128 are filler of 5 to 54 dots, the same in both files. The others are a
    // pattern's source in one file and its destination in the other.
    if (rand() % 128 < 118) {
      fromLength = toLength = rand() % 50 + 5;
    } else {
      const SelfTestPattern &p = patterns[rand() % 10];
      from = p.source;
      to = p.destination;
      fromLength = p.sourceLength;
      toLength = p.destinationLength;
    }
    full = static_cast<int>(fwrite(from, 1, fromLength, source)) == fromLength &&
           static_cast<int>(fwrite(to, 1, toLength, expected)) == toLength;
    // Taken from the bytes as they are produced, so the expected digest does not depend on reading
    // the expected file back.
    expectedDigest.update(to, toLength);
    written += fromLength;
  }
  bool closed = fclose(source) == 0;
  // The call stands before the && so that the second file is closed even when closing the first
  // one failed. Buffered data may be written only here, so a full disk can show up this late.
  closed = fclose(expected) == 0 && closed;
  if (!full || !closed) return printError("cannot fully write, disk full: %s\n", sourceName) + 9;
  return 0;
}

}  // namespace

int replaceSelfTest(int number) {
  // Seeded with the time, so runs test different data. The function leaves its files in the tmp
  // folder, where the names printed on a mismatch can be compared.
  srand(static_cast<unsigned>(time(nullptr)));
  char patternName[64], sourceName[64], expectedName[64], resultName[64];
  snprintf(patternName, sizeof patternName, "tmp%crep%03dpat.txt", '\\', number);
  snprintf(sourceName, sizeof sourceName, "tmp%srep%03dsrc.dat", "\\", number);
  snprintf(expectedName, sizeof expectedName, "tmp%srep%03ddst.dat", "\\", number);
  snprintf(resultName, sizeof resultName, "tmp%srep%03ddst2.dat", "\\", number);
  if (createParentDirs(patternName)) return 9;
  SelfTestPattern patterns[10];
  if (writePatternFile(patternName, patterns)) return 9;
  PXKMD5 expected;
  if (writeSelfTestData(sourceName, expectedName, patterns, expected)) return 9;
  char command[512];
  // Runs the program from the current folder through the normal command line. Without -yes the
  // command would only simulate and write no result, and -to keeps the source file for a
  // comparison.
  snprintf(command, sizeof command, ".%cpxk replace -quiet=2 -yes -bylist %s %s -to %s", '\\', patternName, sourceName,
           resultName);
  int code = runShellCommand(command);
  PXKMD5 result;
  if (md5OfFile(resultName, result, true, false)) return printError("cannot read checksum\n") + 9;
  const uint8_t *want = expected.digest(), *got = result.digest();
  // The digests alone decide: 0 when they agree, 10 when they differ. The command's own code is
  // only printed with a mismatch, and 9 stands for test data that could not be prepared or a
  // result that could not be read.
  if (!memcmp(want, got, 16)) return 0;
  printf("Replace result mismatch:\n");
  printf("   %d = %s\n", code, command);
  printf("   %02X%02X%02X%02X : %s\n", want[0], want[1], want[2], want[3], expectedName);
  printf("   %02X%02X%02X%02X : %s\n", got[0], got[1], got[2], got[3], resultName);
  return 10;
}
