// Bookmark records in tagged binary fields, and whole bookmark sets in files. A set file is
// read as outside input: every length is checked against the file and the field buffer, and
// a damaged file is refused as a whole before the list in use changes.
#include "interact/bookmark_set_file.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "store/load_callbacks.h"
#include "view/view_hooks.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "core/file_helpers.h"
#include "core/strings.h"
#include "interact/bookmark_messages.h"
#include "interact/bookmark_text.h"
#include "core/file_rewrite.h"
#include "view/view.h"
#include "view/view_operations.h"
#include "view/window_classes.h"

BookmarkSetFile gBookmarkSetFile;

namespace {

const char kSetSignature[] = "TWBKM101";
const int kSignatureLength = 8;
const int kDensityRead = 2000;
const char kLoadError[] = "bookmark loading error: ";

void putBe32(uint8_t *out, uint32_t value) {
  out[0] = (uint8_t)(value >> 24);
  out[1] = (uint8_t)(value >> 16);
  out[2] = (uint8_t)(value >> 8);
  out[3] = (uint8_t)value;
}

uint32_t readBe32(const uint8_t *in) {
  return (uint32_t)in[0] << 24 | (uint32_t)in[1] << 16 | (uint32_t)in[2] << 8 | in[3];
}

bool writeAll(FILE *file, const void *bytes, size_t count) { return fwrite(bytes, 1, count, file) == count; }

bool readAll(FILE *file, void *bytes, size_t count) { return fread(bytes, 1, count, file) == count; }

// The number of value bytes that follow a tag of this type, -1 for a length field.
int valueSize(uint8_t type) {
  switch (type) {
    case '0': return 0;
    case '1': return 4;
    case '2': return 8;
    case '*': return -1;
    default: return -2;
  }
}

bool validSet(int set) { return set >= 1 && set <= kBookmarkSets; }

const char *setFileName(int set) { return bookmarkFileName(gConfigTable.bookmarkPath(), set); }

}  // namespace

bool BookmarkSetFile::writeTag(FILE *file, const char *tag) { return writeAll(file, tag, 4); }

bool BookmarkSetFile::writeInt(FILE *file, const char *tag, int32_t value) {
  uint8_t bytes[4];
  putBe32(bytes, (uint32_t)value);
  return (!tag || writeTag(file, tag)) && writeAll(file, bytes, 4);
}

bool BookmarkSetFile::writeBlock(FILE *file, const char *tag, const void *bytes, uint32_t length) {
  return writeInt(file, tag, (int32_t)length) && writeAll(file, bytes, length);
}

bool BookmarkSetFile::writeString(FILE *file, const char *tag, const char *text) {
  return writeBlock(file, tag, text, (uint32_t)strlen(text));
}

int BookmarkSetFile::readFields(FILE *file, const char *endTag) {
  fieldCount = 0;
  uint32_t position = 0;
  for (;;) {
    if (fieldCount >= kMaxRecordFields || kFieldBufferSize - position < 4) return 9;
    uint8_t *tag = buffer + position;
    if (!readAll(file, tag, 4)) return 9;
    fieldAt[fieldCount++] = (int32_t)position;
    position += 4;
    int size = valueSize(tag[3]);
    if (size == -2) return 9;
    if (size == 0) {
      if (memcmp(tag, endTag, 4) == 0) return 0;
      continue;
    }
    if (size == -1) {
      if (kFieldBufferSize - position < 4 || !readAll(file, buffer + position, 4)) return 9;
      uint32_t length = readBe32(buffer + position);
      position += 4;
      if (length >= kFieldBufferSize - position) return 9;
      if (!readAll(file, buffer + position, length)) return 9;
      position += length;
      continue;
    }
    if (kFieldBufferSize - position < (uint32_t)size || !readAll(file, buffer + position, size)) return 9;
    position += size;
  }
}

const uint8_t *BookmarkSetFile::field(const char *tag, int occurrence) const {
  for (int i = 0; i < fieldCount; i++) {
    const uint8_t *found = buffer + fieldAt[i];
    if (memcmp(found, tag, 3) == 0 && occurrence-- == 0) return found;
  }
  return nullptr;
}

bool BookmarkSetFile::findField(const char *tag, int32_t *out) const {
  const uint8_t *found = field(tag, 0);
  if (!found || found[3] == '0') return false;
  *out = (int32_t)readBe32(found + 4);
  return true;
}

bool BookmarkSetFile::readByte(const char *tag, uint8_t *out) const {
  int32_t value;
  if (!findField(tag, &value)) return false;
  *out = (uint8_t)value;
  return true;
}

bool BookmarkSetFile::readString(const char *tag, char *out, int size, int occurrence) const {
  const uint8_t *found = field(tag, occurrence);
  if (!found || found[3] != '*') return false;
  uint32_t length = readBe32(found + 4);
  uint32_t n = length < (uint32_t)size - 1 ? length : (uint32_t)size - 1;
  memcpy(out, found + 8, n);
  out[n] = 0;
  return true;
}

bool BookmarkSetFile::readBlock(const char *tag, void *out, int size, int *outLength) const {
  const uint8_t *found = field(tag, 0);
  if (!found || found[3] != '*') return false;
  uint32_t length = readBe32(found + 4);
  if (length > kMaxBlockLength) return false;
  *outLength = length < (uint32_t)size ? (int)length : size;
  memcpy(out, found + 8, *outLength);
  return true;
}

namespace {

bool writeIntIf(FILE *file, const char *tag, int32_t value) {
  return !value || BookmarkSetFile::writeInt(file, tag, value);
}

bool writeStringIf(FILE *file, const char *tag, const char *text) {
  return !text[0] || BookmarkSetFile::writeString(file, tag, text);
}

// An integer field within the bounds a record may carry; absent fields change nothing.
void readBounded(const char *tag, int32_t *out, int32_t low, int32_t high) {
  int32_t value;
  if (!gBookmarkSetFile.readInt(tag, &value)) return;
  *out = value < low ? low : value > high ? high : value;
}

}  // namespace

// The entry itself stays as it is: a missing line text is taken from the line for the file only.
// An entry that was not placed keeps the name, line and text it came with.
int View::writeBookmarkRecord(FILE *file, const ViewState *entry, int prefixLength) {
  int line;
  const char *name = bookmarkPlace(this, entry, prefixLength, &line);
  char lineText[kBookmarkTextSize];
  bool fromLine = !entry->lineText[0] && !entry->relocateFailed;
  strcopy(lineText, fromLine ? textSet->line(entry->currentLine) : entry->lineText, sizeof lineText);
  const SearchExpr &find = entry->findExpr;
  uint32_t terms = find.termCount < (uint32_t)kSearchTermSlots ? find.termCount : kSearchTermSlots;
  bool density = !entry->ignoreSearch && entry->hitCount && entry->densityHeight > 0;
  int32_t densityLength = entry->densityHeight < kDensityRead ? entry->densityHeight : kDensityRead;
  bool ok = BookmarkSetFile::writeInt(file, "loc1", 1) && writeIntIf(file, "rem1", entry->remark) &&
            writeIntIf(file, "cas1", find.caseSensitive) && writeStringIf(file, "msk*", find.text) &&
            writeIntIf(file, "nmp1", (int32_t)terms);
  for (uint32_t i = 0; ok && i < terms; i++) ok = BookmarkSetFile::writeString(file, "mpr*", find.terms[i]);
  ok = ok && writeStringIf(file, "fms*", entry->pathMask) && writeIntIf(file, "nmf1", entry->pathFileCount) &&
       writeIntIf(file, "ffm1", entry->pathFirstLine) && writeStringIf(file, "sel*", entry->selectionText) &&
       writeStringIf(file, "clp*", entry->spotText) && writeIntIf(file, "nmh1", entry->hitCount) &&
       BookmarkSetFile::writeInt(file, "shd1", entry->ignoreSearch) &&
       (!density || (BookmarkSetFile::writeInt(file, "hss1", densityLength) &&
                     BookmarkSetFile::writeBlock(file, "hsd*", entry->densityBar, densityLength))) &&
       writeIntIf(file, "tab1", entry->tabSize) && writeIntIf(file, "xof1", entry->hOffset) &&
       writeIntIf(file, "tfi1", entry->focusMode) && writeIntIf(file, "tfx1", entry->focusOffset) &&
       writeIntIf(file, "stm1", (int32_t)entry->searchTicks) && (!name || BookmarkSetFile::writeString(file, "sfn*", name)) &&
       BookmarkSetFile::writeInt(file, "rsl1", line) && writeStringIf(file, "ltx*", lineText) &&
       BookmarkSetFile::writeInt(file, "val1", entry->valid);
  return ok ? 0 : 9;
}

static void readSearchContext(ViewState *entry) {
  const BookmarkSetFile &in = gBookmarkSetFile;
  SearchExpr &find = entry->findExpr;
  in.readByte("rem1", &entry->remark);
  in.readByte("cas1", &find.caseSensitive);
  in.readString("msk*", find.text, kFindMaskSize);
  int32_t terms = 0;
  readBounded("nmp1", &terms, 0, kSearchTermSlots);
  find.termCount = (uint32_t)terms;
  for (int i = 0; i < terms; i++) in.readString("mpr*", find.terms[i], kPathMaskSize, i);
  in.readString("fms*", entry->pathMask, kPathMaskSize);
  readBounded("nmf1", &entry->pathFileCount, -1, INT32_MAX);
  readBounded("ffm1", &entry->pathFirstLine, -1, INT32_MAX);
  in.readString("sel*", entry->selectionText, kBookmarkTextSize);
  in.readString("clp*", entry->spotText, kBookmarkTextSize);
  readBounded("nmh1", &entry->hitCount, 0, INT32_MAX);
  int read = 0;
  in.readBlock("hsd*", entry->densityBar, kDensityRead, &read);
  readBounded("hss1", &entry->densityHeight, 0, read);
  in.readByte("shd1", &entry->ignoreSearch);
}

static void readPosition(ViewState *entry) {
  const BookmarkSetFile &in = gBookmarkSetFile;
  readBounded("tab1", &entry->tabSize, 1, 64);
  readBounded("xof1", &entry->hOffset, 0, kComposeLineSize - 1);
  readBounded("tfi1", &entry->focusMode, 0, 3);
  readBounded("tfx1", &entry->focusOffset, 0, 600);
  int32_t ticks = 0;
  readBounded("stm1", &ticks, 0, INT32_MAX);
  entry->searchTicks = ticks;
  in.readString("ltx*", entry->lineText, kBookmarkTextSize);
}

// 0 placed, 1 read but not placed (kept, marked lost), 9 and more a record refused.
int View::readBookmarkRecord(FILE *file, ViewState *entry, const ViewState *viewState) {
  if (gBookmarkSetFile.readFields(file, "bme0")) return addBookmarkMessage("%swrong format, missing bme0", kLoadError) + 9;
  memset(static_cast<void *>(entry), 0, sizeof *entry);
  entry->tabSize = 3;
  entry->focusOffset = viewState->focusOffset;
  entry->focusMode = viewState->focusMode;
  readSearchContext(entry);
  readPosition(entry);
  int32_t valid;
  if (!gBookmarkSetFile.readInt("val1", &valid)) return addBookmarkMessage("%swrong format, missing val1", kLoadError) + 9;
  entry->valid = 1;
  int lastLine = lineCount(1) > 0 ? lineCount(1) - 1 : 0;
  int32_t topLine;
  if (gBookmarkSetFile.readInt("tpl1", &topLine)) {
    readBounded("tpl1", &entry->topLine, 0, lastLine);
    readBounded("spl1", &entry->currentLine, 0, lastLine);
    return 0;
  }
  gBookmarkFileName[0] = 0;
  gBookmarkSetFile.readString("sfn*", gBookmarkFileName, kBookmarkFileNameSize);
  if (gVerbose.trace && !entry->remark && !gBookmarkFileName[0]) {
    logMessage("loading BM without subfile name:");
    logMessage("\"%s\"", entry->spotText);
  }
  readBounded("rsl1", &entry->lineInFile, 0, INT32_MAX - 1);
  if (entry->remark || !relocateBookmark(entry, entry->lineInFile)) {
    entry->relocateFailed = 0;
    return 0;
  }
  entry->relocateFailed = 1;
  strcopy(entry->lostFile, gBookmarkFileName, sizeof entry->lostFile);
  if (gBookmarkFileName[0])
    recordBookmarkMessage("bookmark failed to load:\n\"%s\"\n%s", entry->spotText, gBookmarkFileName);
  else
    recordBookmarkMessage("bookmark failed to load:\n\"%s\"", entry->spotText);
  return 1;
}

// Writes through a temporary file that replaces the old one only when all of it was written.
static int writeBookmarkSetFile(View *view, const char *name) {
  FileRewrite rewrite;
  FILE *file = rewrite.open(name, "wb");
  if (!file) return 9;
  int count = 0;
  while (count < kBookmarksUsed && gBookmarkList.slots[count].valid) count++;
  int prefixLength = view->commonPathPrefixLength();
  bool ok = writeAll(file, kSetSignature, kSignatureLength) && BookmarkSetFile::writeInt(file, "nbm1", count) &&
            BookmarkSetFile::writeTag(file, "bme0");
  for (int i = 0; ok && i < count; i++)
    ok = !view->writeBookmarkRecord(file, &gBookmarkList.slots[i], prefixLength) &&
         BookmarkSetFile::writeTag(file, "bme0");
  return ok && !rewrite.commit() ? 0 : 9;
}

static char gSaveProblem[900];

// The reason a save wrote nothing, for the caller to show; answers the status.
static int saveProblem(int status, const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
static int saveProblem(int status, const char *format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(gSaveProblem, sizeof gSaveProblem, format, args);
  va_end(args);
  return status;
}

const char *bookmarkSaveProblem() { return gSaveProblem; }

// The sets whose file was refused as damaged: the bookmarks it holds may still be recovered,
// so it is never written over.
static uint32_t gDamagedSetFiles = 0;

// A set whose file was refused while the list in use belonged to no set: the list is no set's,
// so no set file is written until the user picks a set.
static int gRefusedSet = 0;

static uint32_t setBit(int set) { return 1u << (set - 1); }

// Moves a damaged set file aside to "<name>.damaged": 0 nothing to move, 1 moved, 9 when it
// must stay where it is.
static int keepDamagedFile(View *view, int set, const char *name) {
  if (!(gDamagedSetFiles & setBit(set))) return 0;
  char kept[kLoadPathSize];
  snprintf(kept, sizeof kept, "%s.damaged", name);
  if (GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES && !MoveFileExA(name, kept, 0))
    return saveProblem(9, "bookmark set %ld not saved: its damaged file cannot be kept as %s", (long)set, kept);
  gDamagedSetFiles &= ~setBit(set);
  view->showMessageF("bookmark set %ld: its damaged file was kept as %s", (long)set, kept);
  return 1;
}

// What a set file held when this session last read or wrote it.
struct SetFileSeen {
  uint8_t known;  // read or written in this session
  uint8_t existed;
  uint8_t digest[16];
};

static SetFileSeen gSetFilesSeen[kBookmarkSets + 1];

// The file as it is now; false when it is there but cannot be read.
static bool setFileNow(const char *name, SetFileSeen *now) {
  now->known = 1;
  now->existed = GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
  return !now->existed || !md5OfFileToBuffer(name, now->digest);
}

static void rememberSetFile(int set, const char *name) {
  if (validSet(set) && !setFileNow(name, &gSetFilesSeen[set])) gSetFilesSeen[set].known = 0;
}

// A file that is there holds something to keep unless this session read or wrote just that;
// one that cannot be read counts as changed.
static bool changedOnDisk(int set, const char *name) {
  SetFileSeen now;
  if (!setFileNow(name, &now)) return true;
  if (!now.existed) return false;
  const SetFileSeen &seen = gSetFilesSeen[set];
  return !seen.known || !seen.existed || memcmp(now.digest, seen.digest, sizeof now.digest) != 0;
}

// A set file that changed on disk since it was read is replaced only when the user says so:
// 0 replace, 1 kept by the user's answer, 9 kept where nobody can be asked.
static int mayReplace(View *view, int set, const char *name, bool ask) {
  if (!changedOnDisk(set, name)) return 0;
  if (ask) {
    char question[1200];
    snprintf(question, sizeof question,
             "Bookmark set %d was changed on disk since Tarnwell read it:\n%s\n\nReplace it with the bookmarks "
             "shown now?\n\nNo keeps the file as it is.",
             set, name);
    if (showMessageBox(view->hwnd, question, "Bookmark set changed on disk", MB_YESNO | MB_ICONQUESTION) == IDYES)
      return 0;
  }
  return saveProblem(ask ? 1 : 9, "bookmark set %d not saved: its file changed on disk and is kept as it is: %s", set,
                     name);
}

int View::saveBookmarkSet(int set, int callerCode) {
  gSaveProblem[0] = 0;
  if (!validSet(set)) set = gBookmarkSet;
  if (!gConfigTable.hasBookmarkPath() || !validSet(set)) return 0;
  if (gRefusedSet) {
    if (!gBookmarksChanged) return 1;
    return saveProblem(9, "bookmarks not saved: bookmark set %d could not be read and its file is kept as it is; "
                          "copy the list or save it to a file (setup) to keep them",
                       gRefusedSet);
  }
  char name[kLoadPathSize];
  strcopy(name, setFileName(set), sizeof name);
  int kept = keepDamagedFile(this, set, name);
  if (kept > 1) return kept;
  DWORD attributes = GetFileAttributesA(name);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    return saveProblem(9, "bookmark set %d not saved: its file is read-only: %s", set, name);
  if (!kept) {
    int replace = mayReplace(this, set, name, callerCode != kSessionEndSave);
    if (replace) return replace;
  }
  if (writeBookmarkSetFile(this, name)) return saveProblem(9, "cannot write bookmark file: %s", name);
  rememberSetFile(set, name);
  if (gVerbose.trace) logMessage("bookmark set %ld saved (%ld)", (long)set, (long)callerCode);
  return 0;
}

// The entries of a set file, read into an array of their own; 0 read, 1 no such file (an
// empty set), 9 refused.
static int readBookmarkSetFile(View *view, const char *name, std::unique_ptr<ViewState[]> *entries, int *count) {
  *count = 0;
  FILE *file = fopen(name, "rb");
  if (!file) return 1;
  std::unique_ptr<FILE, int (*)(FILE *)> closer(file, fclose);
  char signature[kSignatureLength];
  int32_t stored = -1;
  if (!readAll(file, signature, kSignatureLength) || memcmp(signature, kSetSignature, kSignatureLength) ||
      gBookmarkSetFile.readFields(file, "bme0") || !gBookmarkSetFile.readInt("nbm1", &stored) || stored < 0 ||
      stored > kBookmarksUsed)
    return addBookmarkMessage("%swrong format, not a bookmark set:\n%s", kLoadError, name) + 9;
  entries->reset(new (std::nothrow) ViewState[stored ? stored : 1]());
  if (!*entries) return reportOutOfMemory(2120001, (int64_t)stored * sizeof(ViewState)) + 9;
  for (int i = 0; i < stored; i++)
    if (view->readBookmarkRecord(file, &(*entries)[i], &view->state) >= 9) return 9;
  if (fgetc(file) != EOF) return addBookmarkMessage("%swrong format, data after the last bookmark", kLoadError) + 9;
  *count = stored;
  return 0;
}

// Puts the file's list in place only when the whole file was good: a refused file leaves the
// list and the current set as they were.
static int installBookmarkSetFile(View *view, const char *name, int set) {
  clearBookmarkMessages();
  std::unique_ptr<ViewState[]> entries;
  int count;
  if (readBookmarkSetFile(view, name, &entries, &count) >= 9) {
    if (validSet(set) && (!validSet(gBookmarkSet) || gRefusedSet)) gRefusedSet = set;
    if (validSet(set)) gDamagedSetFiles |= setBit(set);
    if (validSet(set))
      view->showMessageF("bookmark set %ld not loaded: its file is damaged. setup for details.", (long)set);
    else
      view->showMessageF("bookmarks not loaded: the file is damaged. setup for details.");
    return 9;
  }
  memset(static_cast<void *>(gBookmarkList.slots), 0, sizeof gBookmarkList.slots);
  if (count) memcpy(static_cast<void *>(gBookmarkList.slots), entries.get(), count * sizeof(ViewState));
  if (validSet(set)) {
    gBookmarkSet = set;
    gRefusedSet = 0;
    gDamagedSetFiles &= ~setBit(set);
    rememberSetFile(set, name);
  }
  gBookmarkIndex = -1;
  gBookmarksChanged = validSet(set) ? 0 : 1;
  repaintAllViews(true);
  return 0;
}

static int installBookmarkSet(View *view, int set) {
  char name[kLoadPathSize];
  strcopy(name, setFileName(set), sizeof name);
  return installBookmarkSetFile(view, name, set);
}

int View::loadBookmarkSet() {
  if (!gConfigTable.hasBookmarkPath()) return 0;
  int set = gBookmarkSet;
  if (!validSet(set)) set = validSet(gConfigFile.startBookmarkSet) ? gConfigFile.startBookmarkSet : 1;
  return installBookmarkSet(this, set);
}

// Without a current set only the number is taken: the load that follows reads it. Otherwise
// the current set is written before the other one replaces it; a list that belongs to no set
// (its set could not be read) is not written, and the set picked is read in any case.
int View::selectBookmarkSet(int set) {
  if (!validSet(set)) return 9;
  if (set == gBookmarkSet && !gRefusedSet) return 0;
  if (!gRefusedSet && (!validSet(gBookmarkSet) || !gConfigTable.hasBookmarkPath())) {
    gBookmarkSet = set;
    return 0;
  }
  if (!gRefusedSet && saveBookmarkSet(gBookmarkSet, 2120002) > 1) {
    logError(2, "cannot write bookmark file");
    showMessageF("%s", bookmarkSaveProblem());
    return 9;
  }
  return installBookmarkSet(this, set);
}

uint32_t existingBookmarkSets() {
  uint32_t mask = 0;
  if (!gConfigTable.hasBookmarkPath()) return 0;
  for (int set = 1; set <= kBookmarkSets; set++)
    if (GetFileAttributesA(setFileName(set)) != INVALID_FILE_ATTRIBUTES) mask |= 1u << (set - 1);
  return mask;
}

bool bookmarkSetsInUse() { return gConfigTable.hasBookmarkPath(); }

int saveCurrentBookmarkSet(View *view, int callerCode) {
  gSaveProblem[0] = 0;
  if (!bookmarkSetsInUse() || gBookmarkSet < 1 || gBookmarkIndex < 0) return 0;
  if (view->saveBookmarkSet(gBookmarkSet, callerCode) <= 1) return 0;
  logError(0, "cannot write bookmark file");
  view->showMessageF("%s", gSaveProblem);
  return 9;
}

// A list written to or read from a file the user names: the current set stays current, and a
// list read this way counts as changed so that the set keeps it.
int View::loadBookmarkSetFrom() {
  const char *chosen = gViewHooks.chooseFile(this, "load bookmarks from");
  if (!chosen) return 5;
  return installBookmarkSetFile(this, chosen, 0);
}

int View::saveBookmarkSetTo() {
  char path[kLoadPathSize];
  if (!gViewHooks.chooseSaveFile(hwnd, "save bookmarks to", "bookmarks.twbm", path, sizeof path)) return 5;
  if (!writeBookmarkSetFile(this, path)) return 0;
  showMessageF("cannot write bookmark file: %s", path);
  return 9;
}
