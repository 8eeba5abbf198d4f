/*
 * Copies a text into a global memory block and hands it to the clipboard as CF_TEXT.
 * ClipboardScope closes the clipboard on every return path once it was opened, and the number in
 * each message tells which step failed.
 */
#include "toolcmd/clipboard_put.h"

#include <windows.h>

#include <cstring>

#include "core/printers.h"

namespace {

struct ClipboardScope {
  bool open;
  ClipboardScope() : open(OpenClipboard(nullptr) != 0) {}
  ~ClipboardScope() {
    if (open) CloseClipboard();
  }
};

}  // namespace

// A block the clipboard did not take is still ours, and freed.
int putClipboardText(const char *text) {
  ClipboardScope clipboard;
  if (!clipboard.open) return printError("clipboard #1\n") + 9;
  if (!EmptyClipboard()) return printError("clipboard #2\n") + 9;
  size_t length = strlen(text);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length + 10);
  char *copy = block ? static_cast<char *>(GlobalLock(block)) : nullptr;
  if (!copy) {
    if (block) GlobalFree(block);
    return printError("clipboard #3\n") + 9;
  }
  memcpy(copy, text, length + 1);
  GlobalUnlock(block);
  // On success the system owns the block, so it must not be freed or written afterwards.
  if (!SetClipboardData(CF_TEXT, block)) {
    GlobalFree(block);
    return printError("clipboard #4\n") + 9;
  }
  return 0;
}
