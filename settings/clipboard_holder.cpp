/*
 * Moves text between the Windows clipboard and the program, and can hold a private copy of it.
 * Reading takes plain text first, then the name of a single dropped file, and hands back a
 * malloc'ed copy with a status number. Writing counts the text, replaces the clipboard's content
 * and, once that has worked, the held copy. With keepOwnCopy set, an unforced read is served from
 * the held copy alone. Both directions first need a window from the owner callback.
 */
#include "settings/clipboard_holder.h"

#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "settings/code_pages.h"
#include "settings/config_keywords.h"
#include "log/message_log.h"
#include "core/init_order.h"
#include "core/numbers.h"
#include "core/strings.h"

TARN_APP_GLOBAL ClipboardHolder gClipboardHolder;

namespace {

const int kDroppedNameMax = 512;

void trace(const char *text) {
  if (gVerbose.trace) logMessage("%s", text);
}

// A copy of at most length bytes of the text, or null after the out-of-memory report.
char *copyOf(const char *text, size_t length) {
  char *copy = (char *)malloc(length + 1);
  if (!copy) {
    reportOutOfMemory(2117705, (int64_t)length + 1);
    return nullptr;
  }
  memcpy(copy, text, length);
  copy[length] = 0;
  return copy;
}

// A block without a terminator yields its full size, so the caller never reads past it.
size_t boundedLength(const char *text, size_t size) {
  const char *end = (const char *)memchr(text, 0, size);
  return end ? (size_t)(end - text) : size;
}

// True when the file list of a drop block ends inside the block.
bool dropListEnds(const DROPFILES *drop, SIZE_T size) {
  // pFiles is the byte offset of the name list, so it must lie behind the header and inside the
  // block.
  if (size < sizeof(DROPFILES) || drop->pFiles < sizeof(DROPFILES) || drop->pFiles >= size) return false;
  const char *list = (const char *)drop + drop->pFiles;
  SIZE_T rest = size - drop->pFiles, unit = drop->fWide ? 2 : 1;
  // The list ends with an empty name, that is two zero characters in a row: 2 bytes, or 4 for wide
  // names. Stepping by whole characters keeps a wide comparison aligned, and the bound keeps it
  // inside the block.
  for (SIZE_T i = 0; i + 2 * unit <= rest; i += unit)
    if (!memcmp(list + i, "\0\0\0\0", 2 * unit)) return true;
  return false;
}

}  // namespace

HWND ClipboardHolder::ownerWindow() {
  if (!owner) {
    logError(0, "int. #2117701");
    return nullptr;
  }
  HWND window = owner();
  if (!window) logError(0, "int. #2117702");
  return window;
}

// The caller frees the result. Null comes with status 0 when only the size was wanted; otherwise
// the status tells which step failed.
char *ClipboardHolder::getText(int *outStatus, bool force, int64_t *outSize, bool sizeOnly) {
  int ignored;
  int &status = outStatus ? *outStatus : ignored;
  if (outSize) *outSize = 0;
  // Stays in force when there is no window or the clipboard cannot be opened.
  status = 2;
  HWND window = ownerWindow();
  if (!window) return nullptr;
  if (keepOwnCopy && !force) {
    status = heldText ? 0 : 10;
    if (!heldText) return nullptr;
    size_t length = strlen(heldText);
    if (outSize) *outSize = (int64_t)length;
    return sizeOnly ? nullptr : copyOf(heldText, length);
  }
  char *text = nullptr;
  if (IsClipboardFormatAvailable(CF_TEXT)) {
    if (!OpenClipboard(window)) return nullptr;
    text = readText(&status, outSize, sizeOnly);
    CloseClipboard();
    trace("clip.gettext");
  } else if (IsClipboardFormatAvailable(CF_HDROP)) {
    if (!OpenClipboard(window)) return nullptr;
    text = readDroppedName(&status);
    CloseClipboard();
    trace("clip.getdrop");
  } else {
    status = 1;
  }
  // A forced read also refreshes the held copy, so later unforced reads return this text.
  if (text && keepOwnCopy) setText(text);
  return text;
}

// Reads the open clipboard's text, never past the end of its block.
char *ClipboardHolder::readText(int *outStatus, int64_t *outSize, bool sizeOnly) {
  HANDLE data = GetClipboardData(CF_TEXT);
  *outStatus = 3;
  if (!data) return nullptr;
  SIZE_T size = GlobalSize(data);
  // This is the block's size, which may exceed the text's length; the held copy reports its exact
  // length instead.
  if (outSize) *outSize = (int64_t)size;
  *outStatus = 0;
  if (sizeOnly) return nullptr;
  const char *locked = (const char *)GlobalLock(data);
  *outStatus = 4;
  if (!locked) return nullptr;
  char *text = copyOf(locked, boundedLength(locked, size));
  GlobalUnlock(data);
  *outStatus = text ? 0 : 5;
  return text;
}

// The name of the one file of the open clipboard's file drop.
char *ClipboardHolder::readDroppedName(int *outStatus) {
  HANDLE data = GetClipboardData(CF_HDROP);
  *outStatus = 3;
  if (!data) return nullptr;
  const DROPFILES *locked = (const DROPFILES *)GlobalLock(data);
  *outStatus = 4;
  if (!locked) return nullptr;
  char *name = nullptr;
  *outStatus = 3;
  if (dropListEnds(locked, GlobalSize(data))) {
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    long files = (long)DragQueryFileA((HDROP)data, 0xFFFFFFFF, nullptr, 0);
    if (gVerbose.trace) logMessage("hdrop %lxh nfiles %ld", (unsigned long)(uintptr_t)data, files);
    char found[kDroppedNameMax + 1];
    if (files != 1) {
      logMessage("[blue] cannot process %ld filenames", files);
      *outStatus = 11;
    } else if (DragQueryFileA((HDROP)data, 0, found, sizeof found)) {
      name = copyOf(found, strlen(found));
      *outStatus = name ? 0 : 5;
    }
  }
  GlobalUnlock(data);
  return name;
}

void ClipboardHolder::count(const char *text) {
  byteCount = (int32_t)strlen(text);
  lineCount = wordCount = 0;
  bool inWord = false;
  for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
    if (*p == '\n') lineCount++;
    bool word = isWordChar(*p);
    if (word && !inWord) wordCount++;
    inWord = word;
  }
  // A last line without a newline counts too: "a\nb" and "a\nb\n" both give 2, and an empty text
  // gives 0.
  if (byteCount && text[byteCount - 1] != '\n') lineCount++;
}

// Puts the text on the clipboard: null, or the failure's message.
static const char *writeClipboard(HWND window, const char *text) {
  if (!OpenClipboard(window)) return "clipboard #1";
  const char *failure = nullptr;
  size_t length = strlen(text);
  HGLOBAL block = nullptr;
  void *target = nullptr;
  // Emptying also makes the window the clipboard's owner, so it has to come before
  // SetClipboardData.
  if (!EmptyClipboard()) {
    failure = "clipboard #2";
  } else if (!(block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, length + 1)) || !(target = GlobalLock(block))) {
    // Readers may take the whole block, not only up to the terminator: it holds nothing else.
    failure = "clipboard #3";
  } else {
    memcpy(target, text, length + 1);
    GlobalUnlock(block);
    // On success the system owns the block, and the pointer is dropped so that it is not freed
    // below.
    if (SetClipboardData(CF_TEXT, block))
      block = nullptr;
    else
      failure = "clipboard #4";
  }
  if (block) GlobalFree(block);
  CloseClipboard();
  return failure;
}

int ClipboardHolder::copyText(const char *text) {
  if (!text) return logError(0, "int. #2117709") + 9;
  // The counts change even when the write then fails; the held text does not.
  count(text);
  HWND window = ownerWindow();
  if (!window) return 9;
  status[0] = 0;
  ownWrites++;
  ownWriteDeadline = getTickCount64() + gClipWriteDelay;
  const char *failure = writeClipboard(window, text);
  ownWrites--;
  if (failure) return logError(0, "%s", failure) + 9;
  // Set again so that the delay runs from the end of the write, however long that took.
  ownWriteDeadline = getTickCount64() + gClipWriteDelay;
  // "abc\n" is a single line and is therefore reported as 4 chars.
  if (lineCount > 1)
    snprintf(status, sizeof status, "copied %d lines", lineCount);
  else
    snprintf(status, sizeof status, "copied %d chars", byteCount);
  setText(text);
  return 0;
}

void ClipboardHolder::stats(int *outBytes, int *outLines, int *outWords) const {
  *outBytes = byteCount;
  *outLines = lineCount;
  *outWords = wordCount;
}

// The old copy is freed first, so the argument must not point into it. Null just drops the held
// text.
void ClipboardHolder::setText(const char *text) {
  free(heldText);
  heldText = text ? copyOf(text, strlen(text)) : nullptr;
}

void ClipboardHolder::clear() {
  ClipboardOwnerLookup kept = owner;
  free(heldText);
  // Zeroes every member, so they must stay plain data; the held text has to be freed before its
  // pointer is lost, and the owner callback is carried across.
  memset(static_cast<void *>(this), 0, sizeof *this);
  owner = kept;
}
