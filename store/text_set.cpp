/*
 * Gathers loaded lines and files into a growing array of text blocks and answers which block holds
 * a given line number or address. Text arrives line by line or a file at a time into the last
 * block; finish closes that block and calls renumber, which gives each block its line range and
 * may build an index sorted by text address. Line lookups share one cached block range, so they
 * write to the set even when they only read text. After blocks or their line counts change,
 * renumber has to run before line numbers can be relied on. The rest scans snapfile lines,
 * compares names and texts, and counts the locks on editor attachments.
 */
#include "store/text_set.h"

#include "settings/config_file.h"
#include "log/message_log.h"
#include "core/init_order.h"
#include "core/masks.h"
#include "core/snapfile_reader.h"
#include "core/strings.h"
#include "store/busy_mode.h"
#include "store/syntax_type.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

TARN_APP_GLOBAL TextSet gTextSet;
int32_t gTextAttachmentCount;

static bool isBusy() { return gBusyKind.load(std::memory_order_relaxed) != 0; }

static void parseHeaderPrefix(const char *header, char *prefix, int capacity, uint8_t *inUse,
                              uint8_t *namesOnPrefixLine) {
  bool names = false;
  *inUse = readCollectionPrefix(header, prefix, capacity, &names);
  *namesOnPrefixLine = names;
}

// The zeroing covers the embedded block too and wipes its owner, so attach has to come after it.
TextSet::TextSet() : emptyBlock(this) {
  emptyBlock.reset(0);
  memset((void *)this, 0, sizeof *this);
  emptyBlock.attach(this);
}

TextSet::~TextSet() { clear(); }

// A header that gives no prefix leaves prefixLength at 0, and addLine then never splits on a
// prefix.
void TextSet::setPrefixFromHeader(const char *header) {
  parseHeaderPrefix(header, prefix, sizeof prefix, &prefixInUse, &nameOnPrefixLine);
  prefixLength = (int32_t)strlen(prefix);
}

// Entries past blockCount are zero. If the allocation fails, the old array and its capacity stay
// in use.
int TextSet::reserveBlocks(int newCapacity) {
  TextBlock **array = (TextBlock **)calloc(newCapacity, sizeof *array);
  if (!array) return reportOutOfMemory(6430, (int64_t)newCapacity * sizeof *array) + 9;
  if (blocks) memcpy(array, blocks, (blockCount < newCapacity ? blockCount : newCapacity) * sizeof *array);
  free(blocks);
  blocks = array;
  capacity = newCapacity;
  return 0;
}

// Appends the given block, or a new empty one; null after a reported failure.
TextBlock *TextSet::appendBlock(TextBlock *block, const char *overflowText) {
  // Growth starts while spare slots remain: the first array of 10 is replaced when blockCount
  // reaches 7, giving 7 + 4 > 10 and a new capacity of 10 * 2 + 4 = 24.
  if (capacity < blockCount + 4 && reserveBlocks(capacity * 2 + 4)) return nullptr;
  if (blockCount + 2 >= capacity) {
    logError(0, "%s", overflowText);
    return nullptr;
  }
  if (!block) {
    block = new (std::nothrow) TextBlock(this);
    if (!block) {
      reportOutOfMemory(5993, sizeof *block);
      return nullptr;
    }
  }
  blocks[blockCount++] = block;
  return block;
}

// Only the first stored line can be a snapfile header, since the prefix is read while blocks is
// still null. After that, a line starting with the prefix closes the open block and begins the
// next, so a file's header line is the first line of its own block. A closed last block also
// forces a new one, whatever the line says.
int TextSet::addLine(const char *line, bool blankEnd, int64_t length) {
  if (!blocks) {
    // This marker line is swallowed and blocks stays null, so the line after it is still examined
    // as a possible snapfile header.
    if (isInterleavedAttrText(line)) {
      interleavedColor = 1;
      return 0;
    }
    if (startsWith(line, ":snapfile pxk,") || startsWith(line, ":cluster pxk,")) {
      snapfile = 1;
      setPrefixFromHeader(line);
    }
    // Array and first block are both obtained before either is stored in the set; a failure leaves
    // blocks null and the next call starts afresh.
    TextBlock **array = (TextBlock **)calloc(10, sizeof *array);
    if (!array) return reportOutOfMemory(5898, 10 * sizeof *array) + 9;
    TextBlock *first = new (std::nothrow) TextBlock(this);
    if (!first) {
      free(array);
      return reportOutOfMemory(5902, sizeof *first) + 9;
    }
    blocks = array;
    capacity = 10;
    blockCount = 1;
    blocks[0] = first;
    first->openForAdding();
  }
  TextBlock *last = blocks[blockCount - 1];
  bool prefixLine = prefixLength > 0 && line[0] == prefix[0] && strncmp(line, prefix, prefixLength) == 0;
  if (prefixLine || !last->open) {
    // An open block without lines takes the prefix line itself, which avoids an empty block in
    // front of it.
    if (!last->open || last->lineCount > 0) {
      if (last->open) last->close();
      last = appendBlock(nullptr, "internal #79292305");
      if (!last) return 9;
      last->openForAdding();
    } else if (gVerbose.trace) {
      logMessage("reuse otx %ld", (long)(blockCount - 1));
    }
  }
  return last->append(line, blankEnd, length);
}

// A line that ends in a line feed is copied to the stack to get its closing zero, and at most 4086
// bytes of it are kept. The tail after the last line feed already ends in a zero and is passed on
// whole. Text ending in a line feed adds no extra empty line.
int TextSet::addText(const char *text) {
  char piece[4087];
  const char *rest = text;
  for (const char *lineFeed; (lineFeed = strchr(rest, '\n')); rest = lineFeed + 1) {
    size_t n = lineFeed - rest;
    if (n > sizeof piece - 1) n = sizeof piece - 1;
    memcpy(piece, rest, n);
    piece[n] = 0;
    if (addLine(piece, true)) return 9;
  }
  if (*rest && addLine(rest, true)) return 9;
  return 0;
}

// A given block must have netLog set. Such a block is not owned by the set: clear leaves it alive,
// so its creator has to delete it. Null asks for a new block, which the set does own.
TextBlock *TextSet::addBlock(TextBlock *block) {
  if (block && !block->netLog) {
    logError(0, "int. #2129209");
    return nullptr;
  }
  return appendBlock(block, "internal #79292309");
}

// Reuses an open last block that has no lines, otherwise closes it and appends one. The line and
// byte counts are written only on success. The caller still has to renumber afterwards.
int TextSet::addFileBlock(const char *fileName, int64_t *lines, int64_t *bytes) {
  TextBlock *block = blockCount > 0 ? blocks[blockCount - 1] : nullptr;
  bool appended = false;
  if (block && block->open && block->lineCount == 0) {
    block->reset(0);
    if (gVerbose.trace) logMessage("reuse otx %ld, reset", (long)(blockCount - 1));
  } else {
    if (block && block->open) block->close();
    block = appendBlock(nullptr, "internal #79292305");
    if (!block) return 1;
    appended = true;
  }
  int status = block->loadFile(fileName);
  if (status) {
    logError(0, "failed to load, rc %ld:\n%s", (long)status, fileName);
    // A file that did not load leaves no empty block behind to count as a file.
    if (appended) {
      block->deleteThis();
      blocks[--blockCount] = nullptr;
    }
    return 1;
  }
  *lines = block->lineCount;
  *bytes = block->length;
  return 0;
}

// An empty set is given a small built-in snapfile first, so a successful finish leaves at least
// one block.
int TextSet::finish() {
  if (blockCount == 0) {
    addText(":snapfile pxk,1.0.7,lprefix=:file:,memory\n\n:file:\n// intro\n\n");
    if (blockCount == 0) return logError(0, "int. #34292221") + 9;
  }
  TextBlock *last = blocks[blockCount - 1];
  if (last->open) last->close();
  return renumber();
}

// Ranges are half-open and adjoin: blocks of 2, 5 and 4 lines get 0..2, 2..7 and 7..11, and
// totalLines becomes 11. The halving search and the hint test in blockOfLine both depend on these
// fields.
int TextSet::renumber() {
  totalCapacity = totalLength = totalLineSlots = totalLineTableBytes = totalLineCount = 0;
  int32_t sum = 0;
  for (int i = 0; i < blockCount; i++) {
    TextBlock *block = blocks[i];
    block->firstLine = sum;
    sum += block->lineCount;
    block->endLine = sum;
    totalCapacity += block->capacity;
    totalLength += block->length;
    totalLineSlots += block->lineSlots;
    totalLineTableBytes += block->lineTableBytes();
    totalLineCount += block->lineCount;
  }
  totalLines = sum;
  // Line numbers have moved: a cached range may no longer fit its block.
  cacheStart = cacheEnd = cacheIndex = 0;
  // The index is expected to be gone by now through dropIndex; one still present is logged as an
  // internal error and discarded, as its order may be outdated.
  if (addressIndex) {
    free(addressIndex);
    addressIndex = nullptr;
    logError(0, "int. #205080651");
  }
  if (gConfigFile.textAddressIndex && capacity != 0) return buildAddressIndex();
  return 0;
}

// Only the address of this byte matters: it makes a pointer value that no real block can have, and
// it must never be dereferenced as a block.
static char gIndexSentinelTag;
static TextBlock *const kIndexSentinel = (TextBlock *)&gIndexSentinelTag;
static bool gIndexSortFault;

// Null and sentinel entries compare as equal and raise the fault flag, with one log entry per
// build. Addresses are compared rather than subtracted because a 64-bit difference would not fit
// the int result.
static int compareBlockText(const void *a, const void *b) {
  const TextBlock *x = *(TextBlock *const *)a, *y = *(TextBlock *const *)b;
  if (!x || !y || x == kIndexSentinel || y == kIndexSentinel) {
    if (!gIndexSortFault) logError(0, !x || !y ? "int. #205280739" : "int. #205280740");
    gIndexSortFault = true;
    return 0;
  }
  uintptr_t tx = (uintptr_t)x->text, ty = (uintptr_t)y->text;
  return tx < ty ? -1 : tx > ty;
}

// Takes about one pass when the blocks already lie in address order, and quadratic time in the
// worst case.
static void insertionSortByText(TextBlock **index, int count) {
  for (int i = 1; i < count; i++) {
    TextBlock *block = index[i];
    int j = i;
    for (; j > 0 && compareBlockText(&index[j - 1], &block) > 0; j--) index[j] = index[j - 1];
    index[j] = block;
  }
}

// Builds the index of blocks sorted by the address of their text, checking it on the way.
int TextSet::buildAddressIndex() {
  TextBlock **index = (TextBlock **)calloc(capacity + 4, sizeof *index);
  if (!index) return reportOutOfMemory(6334, (int64_t)(capacity + 4) * sizeof *index) + 9;
  // The sentinel sits just behind the entries to be sorted. If it has changed after the sort,
  // something wrote past the end and the index is thrown away.
  index[blockCount] = kIndexSentinel;
  memcpy(index, blocks, blockCount * sizeof *index);
  gIndexSortFault = false;
  if (gConfigFile.textIndexBySort)
    qsort(index, blockCount, sizeof *index, compareBlockText);
  else
    insertionSortByText(index, blockCount);
  if (gIndexSortFault) gConfigFile.textAddressIndex = 0;
  if (index[blockCount] != kIndexSentinel) {
    logError(0, "int. #205080652");
    free(index);
    // A rejected index still returns 0, because blockOfPointer can do without one by walking the
    // blocks.
    return 0;
  }
  index[blockCount] = nullptr;
  for (int i = 1; i < blockCount; i++) {
    if ((uintptr_t)index[i]->text < (uintptr_t)index[i - 1]->text) {
      logMessage("%p < %p", (void *)index[i]->text, (void *)index[i - 1]->text);
      logError(0, "int. #205080653 %lu %lu", (unsigned long)i, (unsigned long)blockCount);
      gConfigFile.textAddressIndex = 0;
      free(index);
      return 0;
    }
  }
  addressIndex = index;
  return 0;
}

// Call this before texts move or blocks change, since the index is ordered by text address and the
// cache refers to a position in blocks.
void TextSet::dropIndex() {
  free(addressIndex);
  addressIndex = nullptr;
  cacheStart = cacheEnd = cacheIndex = 0;
}

void TextSet::clear() {
  dropIndex();
  for (int i = 0; i < blockCount; i++)
    if (!blocks[i]->netLog) blocks[i]->deleteThis();
  free(blocks);
  // The embedded block is reset before the zeroing, which would overwrite its pointers without
  // freeing anything.
  emptyBlock.reset(0);
  memset((void *)this, 0, sizeof *this);
  emptyBlock.attach(this);
}

// A collection is its header block of two lines and, per file, a header, a name and a closing
// line around the file's lines; a file without lines leaves the count at 0.
int TextSet::contentLineCount() const {
  // The framing amounts to 2 + 3 * (blockCount - 1) lines, so 3 blocks with 20 lines in total hold
  // 20 - 9 + 1 = 12 content lines. With fewer lines than the framing needs, the plain total is
  // returned.
  return totalLines >= 3 * blockCount - 1 ? totalLines - 3 * blockCount + 1 : totalLines;
}

const char *TextSet::linePrefix(uint8_t *inUse, uint8_t *namesOnPrefixLine) const {
  if (inUse) *inUse = prefixInUse;
  if (namesOnPrefixLine) *namesOnPrefixLine = nameOnPrefixLine;
  return prefix;
}

TextBlock *TextSet::blockAt(int index) {
  if (index >= 0 && index < blockCount) return blocks[index];
  if (blockCount > 0) logError(0, "no text block for index %ld", (long)index);
  return &emptyBlock;
}

bool TextSet::findLine(int line) {
  if (line >= 0 && line < totalLines) {
    if (gConfigFile.textHalvingSearch) {
      int low = 0, high = blockCount, middle = 0;
      while (low < high) {
        middle = low + (high - low) / 2;
        TextBlock *block = blocks[middle];
        if (line < block->firstLine) {
          high = middle;
        } else if (line >= block->endLine) {
          low = middle + 1;
        } else {
          cacheStart = block->firstLine;
          cacheEnd = block->endLine;
          cacheIndex = middle;
          return true;
        }
      }
      logMessage("notxt %ld %lu %lu %lu", (long)line, (unsigned long)middle, (unsigned long)low,
                 (unsigned long)high);
    } else {
      for (int i = 0, start = 0; i < blockCount; start += blocks[i++]->lineCount) {
        if (line < start + blocks[i]->lineCount) {
          cacheStart = start;
          cacheEnd = start + blocks[i]->lineCount;
          cacheIndex = i;
          return true;
        }
      }
    }
  }
  // An empty range of 0..0 holds no line, so a miss cannot be mistaken for a cache hit later.
  cacheStart = cacheEnd = cacheIndex = 0;
  return false;
}

// The index is checked as well as the range; an index outside the array is logged once until clear
// resets the flag, and the line is then searched again.
bool TextSet::cachedRangeHolds(int line) {
  if (line < cacheStart || line >= cacheEnd) return false;
  if (cacheIndex >= 0 && cacheIndex < blockCount) return true;
  if (!cacheErrorLogged) logError(0, "int. #215280721");
  cacheErrorLogged = 1;
  return false;
}

// After true, cacheIndex and cacheStart describe the block of this line, and callers must use them
// before another lookup changes them.
bool TextSet::locateLine(int line) { return cachedRangeHolds(line) || findLine(line); }

const char *TextSet::line(int line) {
  return locateLine(line) ? blocks[cacheIndex]->line(line - cacheStart) : "[null3]";
}

const char *TextSet::lineWithAttr(int line, uint32_t *attr) {
  if (locateLine(line)) return blocks[cacheIndex]->lineWithAttr(line - cacheStart, attr);
  *attr = 0;
  return "[null4]";
}

uint8_t *TextSet::lineAttrBytes(int line) {
  return locateLine(line) ? (uint8_t *)blocks[cacheIndex]->attrPointer(line - cacheStart) : &spareAttrByte;
}

// A bad line yields a word shared by all such calls: writing to it touches no block, and reading
// it may return what an earlier caller left there.
uint32_t *TextSet::lineAttr(int line) {
  return locateLine(line) ? blocks[cacheIndex]->attrPointer(line - cacheStart) : &spareAttrWord;
}

// A hint that holds the line is returned at once and leaves *index unwritten, so callers that need
// the index should pass no hint. A miss stores -1 and returns the empty block.
TextBlock *TextSet::blockOfLine(int line, TextBlock *hint, int *index, int callerCode) {
  if (hint && line >= hint->firstLine && line < hint->endLine) return hint;
  if (locateLine(line)) {
    if (index) *index = cacheIndex;
    return blocks[cacheIndex];
  }
  if (index) *index = -1;
  if (blockCount > 0) logMessage("[note] no text block for line %ld (%d)", (long)line, callerCode);
  return &emptyBlock;
}

// A return of 0 can mean block 0 or a miss. The flag is only ever set to true, so the caller must
// clear it first; an empty set returns 0 without setting it.
int TextSet::blockIndexOfLine(int line, bool *missing) {
  if (locateLine(line)) return cacheIndex;
  if (blockCount > 0) {
    if (missing) *missing = true;
    logMessage("[note] no text index for line %ld", (long)line);
  }
  return 0;
}

// Addresses are compared as integers because ordering pointers into different buffers is not
// defined by the language. The byte at start + length is already outside.
static bool blockHolds(const TextBlock *block, const char *pointer) {
  uintptr_t p = (uintptr_t)pointer, start = (uintptr_t)block->text;
  return block->text && start <= p && p < start + (uintptr_t)block->length;
}

// Returns null when no block holds the pointer and also whenever the busy state is on, so null
// does not prove that the pointer is foreign. The index search works because the text buffers do
// not overlap.
TextBlock *TextSet::blockOfPointer(const char *pointer, TextBlock *hint) {
  if (isBusy()) return nullptr;
  if (hint && blockHolds(hint, pointer)) return hint;
  if (gConfigFile.textAddressIndex && addressIndex) {
    int low = 0, high = blockCount;
    while (low < high) {
      int middle = low + (high - low) / 2;
      TextBlock *block = addressIndex[middle];
      if ((uintptr_t)block->text > (uintptr_t)pointer)
        high = middle;
      else if ((uintptr_t)block->text + (uintptr_t)block->length <= (uintptr_t)pointer)
        low = middle + 1;
      else
        return block;
    }
    return nullptr;
  }
  for (int i = 0; i < blockCount; i++)
    if (blockHolds(blocks[i], pointer)) return blocks[i];
  return nullptr;
}

// Compares names exactly, including case, and returns the first match; null can also mean that the
// busy state is on.
TextBlock *TextSet::findBlockByName(const char *name) {
  if (isBusy()) return nullptr;
  for (int i = 0; i < blockCount; i++)
    if (blocks[i]->nameText && strcmp(blocks[i]->nameText, name) == 0) return blocks[i];
  return nullptr;
}

int TextSet::countBlocksMatchingMask(const char *mask) {
  int count = 0;
  for (int i = 0; i < blockCount; i++)
    if (blocks[i]->nameText && fileMaskMatches(blocks[i]->nameText, mask)) count++;
  return count;
}

// Attachments are inspected only when changed is set, so code that alters a block's modified state
// must set it or the old count is returned.
int TextSet::modifiedBlockCount() {
  if (changed) {
    modifiedCount = 0;
    for (int i = 0; i < blockCount; i++)
      if (blocks[i]->attachmentState() == 2) modifiedCount++;
    changed = 0;
  }
  return modifiedCount;
}

// Figures are whole megabytes, rounded down. The last one reckons 8 bytes a line rather than
// measuring memory, while the third is the real size of the line tables.
void TextSet::logMemoryStats() {
  const int64_t mb = 1048576;
  logMessage("atext=%ld utext=%ld alin=%ld ulin=%ld", (long)(totalCapacity / mb), (long)(totalLength / mb),
             (long)(totalLineTableBytes / mb), (long)(totalLineCount * 8 / mb));
}

int scanSnapfilePrefix(const char *const *lines, uint8_t *types, int count, char *prefixOut,
                       int prefixCapacity, uint8_t *inUse, uint8_t *namesOnPrefixLine) {
  prefixOut[0] = 0;
  if (count <= 0) return 0;
  parseHeaderPrefix(lines[0], prefixOut, prefixCapacity, inUse, namesOnPrefixLine);
  size_t length = strlen(prefixOut);
  int found = 0;
  uint8_t type = 0;
  for (int j = 0; j < count; j++) {
    if (length > 0 && strncmp(lines[j], prefixOut, length) == 0) {
      found++;
      // Both look-ahead lines must exist; a prefix line among the last two lines keeps the type of
      // the file before it.
      if (j + 2 < count) {
        const char *name = *namesOnPrefixLine ? lines[j] + length : lines[j + 1];
        type = (uint8_t)syntaxTypeOf(name, lines[*namesOnPrefixLine ? j + 1 : j + 2]);
      }
    }
    types[j] = type;
  }
  return found;
}

// A negative length means the text is measured. Text that is too long returns 9 and leaves the
// field as it was; the closing zero needs one byte beyond maxLength.
static int setTextField(char *field, const char *text, int length, int maxLength) {
  if (length < 0) length = (int)strlen(text);
  if (length > maxLength) return 9;
  memcpy(field, text, length);
  field[length] = 0;
  return 0;
}

// Fills a 500-character field whose flag byte stands right behind it.
int setShortTextField(char *field, const char *text, int length) {
  if (setTextField(field, text, length, 490)) return 9;
  field[500] = 1;
  return 0;
}

int setLongTextField(char *field, const char *text, int length) { return setTextField(field, text, length, 4186); }

static bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The mask is a list of items separated by white space, and a name matches if it begins with one
// of them, ignoring case: src/ matches SRC/main.c. Quotes allow blanks inside an item. There are
// no wildcards, and an empty mask matches nothing.
bool fileMaskMatches(const char *name, const char *mask) {
  const char *p = mask;
  for (;;) {
    while (isWhite(*p)) p++;
    if (!*p) return false;
    const char *item = p;
    if (*p == '"') {
      item = ++p;
      while (*p && *p != '"') p++;
    } else {
      while (*p && !isWhite(*p)) p++;
    }
    size_t n = p - item;
    if (*p == '"') p++;
    if (n > 0 && _strnicmp(name, item, n) == 0) return true;
  }
}

// Returns 0 for equal texts, as strcmp does. Case and trailing white space never count; leading
// white space counts only with keepLeading, so "  Abc " and "abc" give 0 without it and 1 with it.
int sameTextTrimmed(const char *a, const char *b, bool keepLeading) {
  if (!keepLeading) {
    while (isWhite(*a)) a++;
    while (isWhite(*b)) b++;
  }
  size_t la = strlen(a), lb = strlen(b);
  while (la > 0 && isWhite(a[la - 1])) la--;
  while (lb > 0 && isWhite(b[lb - 1])) lb--;
  return la == lb && _strnicmp(a, b, la) == 0 ? 0 : 1;
}

TextAttachment::TextAttachment() {
  memset((void *)this, 0, sizeof *this);
  gTextAttachmentCount++;
}

TextAttachment::~TextAttachment() { gTextAttachmentCount--; }

// Returns the locks left, or -1 for one unlock too many. At 0 the record frees its buffers and
// deletes itself, so it must come from new, its slots from malloc, and the caller may not touch it
// again.
int TextAttachment::unlock() {
  lockCount--;
  if (lockCount < 0) {
    logError(0, "wrong lock count %d on data", (int)lockCount);
    return -1;
  }
  if (lockCount > 0) return lockCount;
  for (char *slot : slots) free(slot);
  free(workBuffer);
  delete this;
  return 0;
}

// The block's link counts as one lock: a new record goes from 0 to 1 here and back to 0 in
// detachFrom, which deletes it.
void TextAttachment::attachTo(TextBlock *target) {
  lock();
  block = target;
  target->attachment = this;
}

int TextAttachment::detachFrom(TextBlock *target) {
  if (target->attachment != this)
    return logError(0, "int. #215301148 %p/%p", (void *)target->attachment, (void *)this) + 9;
  if (block != target) return logError(0, "int. #215301149 %p/%p", (void *)block, (void *)target) + 9;
  // Other holders are only logged; their locks keep the record alive after it has left the block.
  if (lockCount != 1) logError(0, "int. #215301150 %d", (int)lockCount);
  // Both links are cleared before unlock, since that call may delete this record.
  target->attachment = nullptr;
  block = nullptr;
  unlock();
  return 0;
}
