#include "archive/engine_messages.h"

#include <windows.h>

#include <cstdio>
#include <io.h>

#include "archive/zip_engine.h"

static bool writeAll(FILE *stream, const char *text, uint32_t length) {
  bool written = fwrite(text, 1, length, stream) == length;
  fflush(stream);
  return written;
}

// In test mode error texts also reach a terminal on standard error when standard output
// goes elsewhere.
static void echoToTerminal(UnzipState *state, int flags, const char *text, uint32_t length) {
  if (state->options.testOnly && (flags & 1) && !_isatty(_fileno(stdout)) && _isatty(_fileno(stderr)))
    writeAll(stderr, text, length);
}

// Walks the text for the pager; the bytes that may be written before a page is full.
static uint32_t pageBreak(UnzipState *state, const char *text, uint32_t length) {
  for (uint32_t i = 0; i < length; i++) {
    char c = text[i];
    bool lineEnd = c == '\n';
    if (c == '\r')
      state->lineColumn = 0;
    else if (c == '\t')
      state->lineColumn = (state->lineColumn / 8 + 1) * 8;
    else if (!lineEnd)
      state->lineColumn++;
    // A line that reaches the page width wraps on screen and counts as a line; a width of 0 turns
    // this off.
    if (lineEnd || (state->pageWidth && state->lineColumn >= state->pageWidth)) {
      state->lineColumn = 0;
      state->lineTotal++;
      if (++state->pageLines >= state->pageHeight)
        return i + 1;
    }
  }
  return length;
}

// Flag 1 selects standard error except in test mode, 0x20 asks for a fresh line before the text
// and 0x40 for a line end after it. Returns 1 when the text cannot be written.
int zipPrintMessage(UnzipState *state, const char *text, uint32_t length, int flags) {
  // Memory extraction prints nothing unless textOutput is set.
  if (state->memoryOutput && !state->textOutput)
    return 0;
  FILE *stream = (flags & 1) && !state->options.testOnly ? stderr : stdout;
  bool addNewline = (flags & 0x40) && ((length && text[length - 1] != '\n') ||
                                       (!length && !state->atLineStart));
  if ((flags & 0x20) && !state->atLineStart) {
    writeAll(stream, "\n", 1);
    echoToTerminal(state, flags, "\n", 1);
    state->atLineStart = 1;
  }
  while (state->pagerOn && state->pauseFn && length) {
    uint32_t piece = pageBreak(state, text, length);
    // The text ends on this page, so the rest is written below without a prompt.
    if (piece == length)
      break;
    if (!writeAll(stream, text, piece))
      return 1;
    state->atLineStart = 1;
    char prompt[32];
    snprintf(prompt, sizeof prompt, "--More--(%lu)", (unsigned long)state->lineTotal);
    state->pauseFn(state, prompt, 1);
    text += piece;
    length -= piece;
  }
  if (length && !writeAll(stream, text, length))
    return 1;
  echoToTerminal(state, flags, text, length);
  if (addNewline) {
    writeAll(stream, "\n", 1);
    state->atLineStart = 1;
  } else if (length) {
    state->atLineStart = text[length - 1] == '\n';
  }
  return 0;
}

int zipNullMessage(UnzipState *, const char *, uint32_t, int) { return 0; }

int zipNoInput(UnzipState *, char *, int *size, int) {
  *size = 0;
  return 0;
}

// Refuses at once and leaves the retry count and the buffer untouched.
int zipNoPassword(UnzipState *, int *, char *, int, const char *, const char *) { return 5; }
