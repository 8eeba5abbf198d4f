// Copies of lines to the clipboard: the visible lines, the whole text or the filtered list,
// and the lines of a selection, each line trimmed and ended by CR LF or joined into
// paragraphs; at most 10 MB.
#include "interact/copies.h"

#include <cstdlib>
#include <cstring>

#include "settings/clipboard_holder.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "view/view.h"

namespace {

// Appends count bytes while they fit within the size counted before.
bool put(char *buffer, int64_t size, int64_t *at, const char *text, int64_t count) {
  if (*at + count > size) return false;
  memcpy(buffer + *at, text, count);
  *at += count;
  return true;
}

int64_t stackLines(View *view, char *buffer, int64_t size, int first, int end) {
  int64_t at = 0;
  for (int i = first; i < end; i++) {
    const char *text = view->displayLineText(i, 0);
    if (!put(buffer, size, &at, text, trimmedLength(text)) || !put(buffer, size, &at, "\r\n", 2)) return -1;
  }
  return at;
}

// A line runs on into the next with a blank when that one is not empty, does not begin with
// a TAB, a blank or a no-break space, and the line is at least two thirds as long as the
// longest line after it; every line loses one leading blank.
int64_t joinLines(View *view, char *buffer, int64_t size, int first, int end, int *lengths) {
  int n = end - first;
  int *longestAfter = lengths + n;
  for (int i = 0; i < n; i++) lengths[i] = trimmedLength(view->displayLineText(first + i, 0));
  int longest = 0;
  for (int i = n - 1; i >= 0; i--) {
    longestAfter[i] = longest;
    if (lengths[i] > longest) longest = lengths[i];
  }
  int64_t at = 0;
  for (int i = 0; i < n; i++) {
    const char *text = view->displayLineText(first + i, 0);
    int count = lengths[i];
    if (count > 0 && *text == ' ') {
      text++;
      count--;
    }
    if (!put(buffer, size, &at, text, count)) return -1;
    bool runsOn = false;
    if (i + 1 < n && lengths[i + 1] > 0) {
      unsigned char c = (unsigned char)view->displayLineText(first + i + 1, 0)[0];
      runsOn = c != '\t' && c != ' ' && c != 0xA0 && 3 * (int64_t)lengths[i] >= 2 * (int64_t)longestAfter[i];
    }
    if (!put(buffer, size, &at, runsOn ? " " : "\r\n", runsOn ? 1 : 2)) return -1;
  }
  return at;
}

// The first line of a copy from the list, after its leading empty rows.
int skipListPad(View *view, int first, int end) {
  for (int k = 0; k <= view->filterCentreLines && first < end && !*view->lineText(first, 0); k++) first++;
  return first;
}

}  // namespace

int trimmedLength(const char *text) {
  int n = (int)strlen(text);
  if (!gConfigTable.getInt(kSettingTrimOnCopy)) return n > 0 && text[n - 1] == ' ' ? n - 1 : n;
  if (n == 1 && text[0] == ' ') return 0;
  int end = n;
  while (end > 0 && text[end - 1] == ' ') end--;
  return end == 0 && n > 0 && gConfigTable.getInt(kSettingTrimKeepFirst) ? 1 : end;
}

char *View::textOfLines(int first, int end, bool join, int64_t *outBytes, int *outRc) {
  int64_t size = 0;
  for (int i = first; i < end; i++) size += trimmedLength(displayLineText(i, 0)) + 2;
  if (size > kCopyLimitBytes) {
    showMessage("visible text too large (>10 MB), cannot copy to clipboard.", true, false);
    *outRc = 2;
    return nullptr;
  }
  if (!size) {
    *outRc = 1;
    return nullptr;
  }
  char *buffer = (char *)malloc(size + 1000);
  int *lengths = join ? (int *)malloc(2 * sizeof(int) * (end - first)) : nullptr;
  if (!buffer || (join && !lengths)) {
    free(buffer);
    free(lengths);
    *outRc = reportOutOfMemory(24113, size + 1000) + 9;
    return nullptr;
  }
  int64_t n = join ? joinLines(this, buffer, size, first, end, lengths) : stackLines(this, buffer, size, first, end);
  free(lengths);
  if (n < 0) {
    free(buffer);
    showMessage("int. error during copy", true, false);
    *outRc = 9;
    return nullptr;
  }
  buffer[n] = 0;
  *outBytes = n;
  *outRc = 0;
  return buffer;
}

int View::copyLines(int first, int end, int *outLines, int64_t *outBytes) {
  first = clampLine(first);
  end = clampLineCount(end);
  int rc = 0;
  char *text = textOfLines(first, end, false, outBytes, &rc);
  if (!text) return rc;
  rc = gClipboardHolder.copyText(text);
  free(text);
  *outLines = end - first;
  return rc;
}

void View::copyVisibleText() {
  int first = state.topLine + 1, end = state.topLine + rows - 2;
  if (filterMode) first = skipListPad(this, clampLine(first), end);
  int lines = 0;
  int64_t bytes = 0;
  if (copyLines(first, end, &lines, &bytes)) return;
  if (filterMode)
    showMessageF("clip: visible filtered text, %ld lines, %ld bytes.", (long)lines, (long)bytes);
  else
    showMessageF("clip: screen copy, %ld lines, %ld bytes.", (long)lines, (long)bytes);
}

int View::copyWholeText() {
  int first, end;
  if (filterMode) {
    end = lineCount(0);
    first = skipListPad(this, 2, end);
  } else {
    if (!currentFileName[0]) return 1;
    TextBlock *block = textSet->findBlockByName(currentFileName);
    if (!block) return 2;
    first = block->firstLine + 2;
    if (block->clipboard && strlen(block->line(0)) < 3) first++;
    end = block->firstLine + block->lineCount - 1;  // the empty line that closes a block is not the file's
  }
  int lines = 0;
  int64_t bytes = 0;
  if (copyLines(first, end, &lines, &bytes)) return 0;
  if (filterMode)
    showMessageF("clip: all filtered text, %ld lines, %ld bytes.", (long)lines, (long)bytes);
  else
    showMessageF("clip: text copy, %ld lines, %ld bytes.", (long)lines, (long)bytes);
  return 0;
}

void View::copyToClipboard(bool all) {
  if (all)
    copyWholeText();
  else
    copyVisibleText();
}

void View::showClipboardStatus() {
  showMessage(gClipboardHolder.statusText(), false, false);
  recomposeAndRepaint(24113);
}
