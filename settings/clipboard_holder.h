#pragma once
// The program's one gate to the system clipboard for plain text. It reads text, or a single
// file name copied in Explorer, and writes text, remembering the last text written with its
// counts. The first view's window owns the clipboard for every operation.
#include <windows.h>

#include <cstdint>

// The window that opens the clipboard: the first view's, or null while there is none. The
// program start installs it.
typedef HWND (*ClipboardOwnerLookup)();

struct ClipboardHolder {
  ClipboardOwnerLookup owner;
  uint8_t keepOwnCopy;  // reads are served from the held text, and texts read are kept
  char *heldText;
  int32_t byteCount, lineCount, wordCount;
  char status[200];
  // Raised while the holder writes; views ignore clipboard changes until the deadline tick.
  int32_t ownWrites;
  int64_t ownWriteDeadline;

  // A new text the caller frees, or null. Status: 0 success, 1 neither text nor a file drop,
  // 2 cannot open, 3 no data, 4 cannot lock, 5 out of memory, 10 no held text (keep-own-copy),
  // 11 not exactly one file name. Size: the clipboard block's bytes or the held text's length.
  char *getText(int *outStatus, bool force, int64_t *outSize, bool sizeOnly);
  // 0, or 9 after a logged failure.
  int copyText(const char *text);
  bool hasText() const { return heldText != nullptr; }
  const char *statusText() const { return status; }
  void stats(int *outBytes, int *outLines, int *outWords) const;
  void setText(const char *text);
  // Frees the held text and zeroes everything but the owner lookup.
  void clear();

private:
  HWND ownerWindow();
  void count(const char *text);
  char *readText(int *outStatus, int64_t *outSize, bool sizeOnly);
  char *readDroppedName(int *outStatus);
};

extern ClipboardHolder gClipboardHolder;
