// Writing the bookmark list to the clipboard and reading it back.
#include "interact/bookmark_text.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "settings/clipboard_holder.h"
#include "settings/config_file.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "core/strings.h"
#include "interact/bookmark_messages.h"
#include "interact/bookmark_set_file.h"
#include "view/view.h"
#include "view/view_operations.h"
#include "view/window_classes.h"

const char kBookmarkHeaderTag[] = ":tarnwell-bookmarks,";
// Holds the one line being worked on: formatBookmarkLine writes it for bookmarkListText to append,
// and importBookmarkList fills it for parseBookmarkLine. The next line overwrites it, so its
// content must be used before that.
char gLineBuffer[kBookmarkLineSize];
char gBookmarkFileName[kBookmarkFileNameSize];

namespace {

const int kExportSize = 10000;
const int kExportLimit = 9900;
const char kImportError[] = "bookmark import error: ";

int rejectLine(int result, const char *problem) {
  addBookmarkMessage("%swrong format, missing %s:\n\"%.200s\"", kImportError, problem, gLineBuffer);
  return result;
}

// The number after "[ line ": leading blanks and a sign allowed, no digits give 0; kept
// within what a global line number can hold.
long parseLineNumber(const char *text, const char **end) {
  char *stop;
  long n = strtol(text, &stop, 10);
  *end = stop;
  // Stopping one short of INT_MAX leaves room for the increment in parseBookmarkLine: 2147483647
  // becomes 2147483646, and one more still fits the int it is cast to.
  return n < INT_MIN + 1 ? INT_MIN + 1 : n > INT_MAX - 1 ? INT_MAX - 1 : n;
}

}  // namespace

// Gives null for an entry that is invalid, lies outside the loaded lines or falls in a block
// without a name. outPrefixLine is then not written, so a caller may rely on it only together with
// a name.
const char *View::bookmarkFileOf(const ViewState *bookmark, int *outPrefixLine) {
  if (!bookmark->valid || !hasFileNames()) return nullptr;
  int line = bookmark->currentLine;
  if (line < 0 || line >= textSet->totalLines) return nullptr;
  TextBlock *block = textSet->blockOfLine(line, nullptr, nullptr, 3104);
  if (!block->name()) return nullptr;
  *outPrefixLine = block->nameLine(nullptr);
  return block->name();
}

// The folder prefix all loaded names share, cut only at a backslash.
int View::commonPathPrefixLength() {
  if (!hasFileNames()) return 0;
  const char *previous = nullptr;
  int length = 0, named = 0;
  for (int i = 0; i < textSet->blockCount; i++) {
    const char *name = textSet->blockAt(i)->name();
    if (!name) continue;
    if (!previous) {
      length = (int)strlen(name);
    } else {
      int shared = 0;
      while (name[shared] && name[shared] == previous[shared]) shared++;
      // Comparing each name with the one before it is enough, since the smallest shared length
      // holds for all of them. C:\src\a.txt and C:\src\b.txt share 7 characters, and the cut below
      // again gives 7, backslash included.
      if (shared < length) length = shared;
    }
    previous = name;
    named++;
  }
  // A single name has nothing to share a folder with; 0 makes bookmarkPlace give it in full.
  if (named < 2) return 0;
  while (length > 0 && previous[length] != '\\') length--;
  return previous[length] == '\\' ? length + 1 : length;
}

const char *bookmarkPlace(View *view, const ViewState *entry, int prefixLength, int *outLine) {
  // An entry that could not be placed answers from its stored line and file name instead of
  // currentLine, so an export can still name the place that was not found.
  if (entry->relocateFailed) {
    *outLine = entry->lineInFile;
    return entry->lostFile[0] ? entry->lostFile : nullptr;
  }
  int prefixLine = 0;
  const char *name = view->bookmarkFileOf(entry, &prefixLine);
  *outLine = entry->currentLine;
  if (!name) return nullptr;
  *outLine = *outLine > prefixLine ? *outLine - prefixLine : 0;
  return (int)strlen(name) > prefixLength ? name + prefixLength : name;
}

// False for an entry that has no line to name: no file and no bookmark file path.
bool View::formatBookmarkLine(const ViewState *entry, int prefixLength) {
  if (entry->remark) {
    snprintf(gLineBuffer, sizeof gLineBuffer, "%s [ remark ]", entry->spotText);
    return true;
  }
  int place;
  const char *name = bookmarkPlace(this, entry, prefixLength, &place);
  if (!name && !gConfigTable.hasBookmarkPath()) return false;
  if (!name) name = gConfigTable.bookmarkPath();
  long line = place;
  // parseBookmarkLine adds this 1 back under the same condition; the two must change together, or
  // an exported list comes back shifted by a line.
  if (prefixInUse && !prefixOnNameLine) line--;
  size_t n = strlen(name);
  // A name that ends in a blank already supplies the blank of the " ]" that parseBookmarkLine
  // looks for.
  const char *closing = n && name[n - 1] == ' ' ? "]" : " ]";
  snprintf(gLineBuffer, sizeof gLineBuffer, "%s [ line %ld in %s%s", entry->spotText, line, name, closing);
  return true;
}

char *View::bookmarkListText() {
  int prefixLength = commonPathPrefixLength();
  char *text = (char *)malloc(kExportSize);
  if (!text) {
    reportOutOfMemory(2118010, kExportSize);
    return nullptr;
  }
  int length = snprintf(text, kExportSize, "%s1.0\r\n", kBookmarkHeaderTag);
  // Valid entries stand without gaps from slot 0, so the first invalid slot ends the list. An
  // entry without a line to name is only skipped.
  for (int i = 0; i < kBookmarksUsed && gBookmarkList.slots[i].valid; i++) {
    if (!formatBookmarkLine(&gBookmarkList.slots[i], prefixLength)) continue;
    int n = (int)strlen(gLineBuffer);
    // A line that would bring the text to 9900 ends the export. The 100 bytes kept free hold its
    // line end and the terminator.
    if (length + n >= kExportLimit) break;
    memcpy(text + length, gLineBuffer, n);
    // The third byte is the terminating zero, so the text is a complete string after each entry;
    // the next one overwrites it.
    memcpy(text + length + n, "\r\n", 3);
    length += n + 2;
  }
  return text;
}

int View::copyBookmarkList() {
  char *text = bookmarkListText();
  if (!text) return 9;
  int rc = gClipboardHolder.copyText(text);
  free(text);
  if (rc) return rc;
  setMessageHold(3000);
  showMessage("#Bookmark list copied to clipboard.", true, false);
  return 0;
}

// Fills the entry from gLineBuffer and places a spot entry on its file and line.
int View::parseBookmarkLine(ViewState *entry) {
  // Zeroing also clears valid, so every early return below leaves an entry that importBookmarkList
  // does not count.
  memset(static_cast<void *>(entry), 0, sizeof *entry);
  const char *line = gLineBuffer;
  // The shortest line that can be accepted is "[ remark ]" alone, with exactly 10 characters.
  if (strlen(line) < 10) {
    addBookmarkMessage("%sline too short:\n\"%.200s\"", kImportError, line);
    return kImportTooShort;
  }
  const char *open = strrchr(line, '[');
  if (!open) return rejectLine(kImportBadFormat, "\"[ \"");
  long lineNumber = 0;
  entry->remark = startsWith(open, "[ remark ]");
  if (!entry->remark) {
    if (!startsWith(open, "[ line ")) return rejectLine(kImportBadFormat, "\"[ line\"");
    const char *cursor;
    lineNumber = parseLineNumber(open + 7, &cursor);
    if (!startsWith(cursor, " in ")) return rejectLine(kImportBadFormat, "\" in \"");
    const char *name = cursor + 4, *close = findLast(name, " ]");
    if (!close) return rejectLine(kImportBadFormat, "\" ]\"");
    // The copy size includes the terminator: "x.txt" has 5 characters and gives 6.
    int n = (int)(close - name) + 1;
    strcopy(gBookmarkFileName, name, n < kBookmarkFileNameSize ? n : kBookmarkFileNameSize);
    if (prefixInUse && !prefixOnNameLine) lineNumber++;
    if (lineNumber < 0) lineNumber = 0;
  }
  int textLength = (int)(open - line);
  while (textLength > 0 && line[textLength - 1] == ' ') textLength--;
  strcopy(entry->spotText, line, textLength + 1 < kBookmarkTextSize ? textLength + 1 : kBookmarkTextSize);
  entry->tabSize = state.tabSize;
  entry->focusMode = state.focusMode;
  entry->focusOffset = state.focusOffset;
  entry->lineInFile = (int)lineNumber;
  int result = entry->remark ? 0 : relocateBookmark(entry, (int)lineNumber);
  // An entry whose file or line was not found is valid too and stays in the list, marked by
  // relocateFailed; only badly formed lines are dropped.
  entry->valid = 1;
  entry->relocateFailed = result != 0;
  if (result) strcopy(entry->lostFile, gBookmarkFileName, sizeof entry->lostFile);
  return result;
}

// Replaces the whole list by the entries of the text; a text without any line end leaves the
// list as it was.
int View::importBookmarkList(const char *text) {
  clearBookmarkMessages();
  const char *cursor = strchr(text, '\n');
  if (!cursor) {
    addBookmarkMessage("%swrong format, missing line end", kImportError);
    return kImportNoLineEnd;
  }
  memset(static_cast<void *>(gBookmarkList.slots), 0, sizeof gBookmarkList.slots);
  int result = 0, i = 0;
  for (cursor++; *cursor && i < kBookmarksUsed;) {
    const char *feed = strchr(cursor, '\n');
    // Only text closed by a line feed is taken as an entry; bookmarkListText closes each of its
    // lines that way.
    if (!feed) break;
    int n = (int)(feed - cursor);
    if (n > 0 && cursor[n - 1] == '\r') n--;
    strcopy(gLineBuffer, cursor, n + 1 < kBookmarkLineSize ? n + 1 : kBookmarkLineSize);
    ViewState *entry = &gBookmarkList.slots[i];
    // Each problem is a bit, so the combined result tells of every kind met while later lines are
    // still read.
    result |= parseBookmarkLine(entry);
    // A rejected line does not advance i, so the next line reuses its slot and the list stays
    // without the gaps that would end an export early.
    if (entry->valid) {
      if (gVerbose.trace) {
        logMessage("imported bookmark #%ld:", (long)i);
        logMessage("\"%s\"", entry->spotText);
      }
      i++;
    }
    cursor = feed + 1;
  }
  gBookmarksChanged = 1;
  return result;
}

const char *bookmarkImportProblem(int result) {
  static const struct {
    int bit;
    const char *word;
  } kProblems[] = {{kImportNoBlock, "internal error"},
                   {kImportTextMissing, "content mismatch"},
                   {kImportBadFormat, "wrong line format"},
                   {kImportFileMissing, "filename(s) mismatch"},
                   {kImportTooShort, "line(s) too short"}};
  // With several bits set, the table order decides which one is named: a bad format together with
  // a short line gives "wrong line format".
  for (const auto &problem : kProblems)
    if (result & problem.bit) return problem.word;
  return "";
}

// An import replaces the list, and with bookmark sets the current set's file at the next save
// too, so saving unsaved bookmarks first would keep them only until then: the user decides.
// False when the list must stay as it is.
static bool unsavedBookmarksKept(View *view) {
  if (!hasBookmarks(true)) return true;
  char question[300];
  if (bookmarkSetsInUse() && gBookmarkSet >= 1 && gBookmarkSet <= kBookmarkSets)
    snprintf(question, sizeof question,
             "The bookmark list holds bookmarks not yet saved in bookmark set %d.\n"
             "Replace the list and set %d by the bookmarks of the clipboard?",
             gBookmarkSet, gBookmarkSet);
  else
    strcopy(question,
            "The bookmark list holds bookmarks that are saved in no bookmark set.\n"
            "Replace them by the bookmarks of the clipboard?",
            sizeof question);
  // Any answer other than yes keeps the list.
  bool replace = showMessageBox(view->hwnd, question, "Tarn: replace bookmarks?", MB_YESNO) == IDYES;
  if (!replace) view->showMessageF("bookmarks not imported.");
  return replace;
}

// The bookmark half of the paste command: true when it took the text (imported it, or refused
// it with the box in strict mode), false when the text is for the masks.
bool View::pasteBookmarkList(const char *text, bool strict) {
  // The version after the comma is not compared, so the header tag alone decides.
  if (strncmp(text, kBookmarkHeaderTag, strlen(kBookmarkHeaderTag)) != 0) {
    if (strict)
      showMessageBox(hwnd,
                     "no suitable text found in clipboard:\n- text must be ASCII (no rich text format)\n"
                     "- it must start with \":tarnwell-bookmarks\"\n",
                     "cannot import bookmarks", MB_OK);
    return strict;
  }
  if (!unsavedBookmarksKept(this)) {
    repaint(0);
    // The text was a bookmark list even though the user declined it, so it must not be passed on
    // to the masks.
    return true;
  }
  // saveCurrentBookmarkSet skips set numbers below 1, so set 1 becomes current for the imported
  // list. Doing this after the question leaves the number unchanged when the user declines.
  if (gBookmarkSet == -1) gBookmarkSet = 1;
  int result = importBookmarkList(text);
  setMessageHold(3000);
  if (result)
    showMessageF("%s during import, some bookmarks lost. setup for details.", bookmarkImportProblem(result));
  else
    showMessageF("bookmarks imported.");
  repaintAllViews(true);
  return true;
}

bool askGlobalBookmarkSearch(const char *text) {
  char question[1000];
  snprintf(question, sizeof question,
           "The following bookmark was not found\nwithin its original file:\n\n\"%.100s\"\n\n"
           "Search it accross all loaded files?",
           text);
  // The box has no owner window, so MB_TOPMOST keeps it above the others. The answer is returned
  // and also kept in farBookmarkSearch, as 2 or 0.
  bool yes = showMessageBox(nullptr, question, "Tarn: Allow global bookmark search?", MB_YESNO | MB_TOPMOST) == IDYES;
  gConfigFile.farBookmarkSearch = yes ? 2 : 0;
  logMessage(yes ? "farbooksearch allowed" : "farbooksearch off");
  return yes;
}
