// The chain-aware printers: a command's lines go into the chain's output text while the
// step collects text, else into the open redirect file, else to the console in colours.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/command_chain.h"
#include "core/console.h"
#include "core/file_helpers.h"
#include "core/general_options.h"
#include "core/masks.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/status_line.h"
#include "core/strings.h"
#include "core/wide_paths.h"

namespace {

// The text buffers have one byte more for the terminator; vsnprintf cuts longer output to this
// length.
const int kLineSize = 4096;

struct TextTag {
  const char *tag;
  char letter;
};

const TextTag kColorTags[] = {{"[red]", 'r'},  {"[green]", 'g'}, {"[blue]", 'b'}, {"[yellow]", 'y'},
                              {"[cyan]", 'c'}, {"[magenta]", 'm'}, {"[def]", ' '}};

void writeConsoleText(const char *text) {
  bool convert = gConsoleCharConv && (gForceCharConv || gConsoleAvailable);
  for (const char *c = text; *c; c++) putchar(convert ? ansiToDosChar(*c) : *c);
  fflush(stdout);
}

// Each line of the text, cut at LF, into the chain, the redirect file or the console.
void deliverLines(CommandChain &chain, const char *text) {
  for (const char *piece = text; *piece;) {
    int length = static_cast<int>(strcspn(piece, "\n"));
    char line[kLineSize + 1];
    // The size includes the terminator: for "ab\ncd" length is 2 and the size 3, which takes just
    // "ab".
    strcopy(line, piece, (length < kLineSize ? length : kLineSize) + 1);
    if (chain.collectText) {
      chain.addText(line, "", 0);
    } else if (gOptions.redirectFile) {
      fprintf(gOptions.redirectFile, "%s\n", line);
    } else {
      gStatusLine.clear();
      printColored(line, "", true);
    }
    piece += length;
    // Skips a single LF, so "a\n\nb" yields an empty line in the middle, while an LF at the very
    // end adds no line.
    if (*piece) piece++;
  }
}

}  // namespace

int chainAddColoredText(const char *text, const char *attributes, int mode) {
  return gCommandChain.addText(text, attributes, mode);
}

// Writes straight to the console, even while the chain collects text, and adds no line end of its
// own.
int chainPrintf(const char *format, ...) {
  char text[kLineSize + 1];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  writeConsoleText(text);
  return 0;
}

int pipePrintf(StringPipe *pipe, const char *format, ...) {
  char text[kLineSize + 1];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (!pipe) {
    writeConsoleText(text);
    return 0;
  }
  int length = static_cast<int>(strlen(text));
  // The pipe takes separate lines, so one LF at the end is dropped; the console branch above
  // prints it as it is.
  if (length && text[length - 1] == '\n') text[length - 1] = 0;
  return pipe->addLine(text, "");
}

// Flag 2 starts a new line before the text and flag 1 completes the line with it; with neither,
// the text is joined to what the chain already has. The attributes are the fill letter repeated to
// the text's length, so 'r' with "abc" gives "rrr".
int chainPrintfAttr(CommandChain &chain, char fill, int flags, const char *format, ...) {
  char text[kLineSize + 1], attributes[kLineSize + 1] = "";
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  padRight(attributes, sizeof attributes, fill, static_cast<int>(strlen(text)));
  if (chain.collectText) {
    if ((flags & 2) && chain.addText("", "", 0)) return 9;
    if (flags & 1) return chain.addText(text, attributes, 0);
    return chain.joinText(text, attributes, flags & 2);
  }
  gStatusLine.clear();
  if (flags & 2) printf("\n");
  printColored(text, attributes, flags & 1);
  return 0;
}

int printColorTagged(bool join, const char *format, ...) {
  char raw[kLineSize + 1], text[kLineSize + 1], attributes[kLineSize + 1];
  va_list args;
  va_start(args, format);
  vsnprintf(raw, sizeof raw, format, args);
  va_end(args);
  char letter = ' ';
  int used = 0;
  // A tag is taken out, and its letter holds for the characters after it until the next tag:
  // "[red]no[def] ok" gives the text "no ok" with the attributes "rr" and three blanks.
  for (const char *c = raw; *c;) {
    const TextTag *match = nullptr;
    for (const TextTag &tag : kColorTags)
      if (startsWithNoCase(c, tag.tag)) match = &tag;
    if (match) {
      letter = match->letter;
      c += strlen(match->tag);
      continue;
    }
    // A doubled bracket prints as one. In "[[red]" the first bracket begins no tag, so both are
    // consumed for one '[' and the rest follows as plain text: "[red]".
    bool doubled = (c[0] == '[' || c[0] == ']') && c[1] == c[0];
    text[used] = *c;
    attributes[used++] = letter;
    c += doubled ? 2 : 1;
  }
  // Each step writes at most one character for those it reads, so used cannot pass the length of
  // raw.
  text[used] = attributes[used] = 0;
  if (gCommandChain.collectText)
    return join ? gCommandChain.joinText(text, attributes, false) : gCommandChain.addText(text, attributes, 2);
  printColored(text, attributes, !join);
  fflush(stdout);
  return 0;
}

int redirectPrintf(CommandChain &chain, const char *path, bool toFile, const char *format, ...) {
  // There is one global redirect file, so a second redirect is refused while it is open. The error
  // answers here are a code added to what printError returns.
  if (gOptions.redirectFile) return printError("redirect file already open") + 9;
  if (toFile) {
    if (int rc = createParentDirs(path)) return printError("cannot create dir: %s\n", path) + rc;
    gOptions.redirectFile = openFile(path, "w");
    if (!gOptions.redirectFile) return printError("cannot write: %s\n", path) + 9;
  } else {
    // Without toFile the path is only a heading, and the lines go wherever deliverLines sends
    // them.
    printf("\n:file:\n%s\n", path);
  }
  char text[kLineSize + 1];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  deliverLines(chain, text);
  if (toFile) {
    fclose(gOptions.redirectFile);
    // Must follow the close: with the old pointer left in place, deliverLines could write to a
    // closed file and the next redirect would be refused.
    gOptions.redirectFile = nullptr;
    printf("written: %s\n", path);
  }
  return 0;
}

int printLines(CommandChain &chain, const char *format, ...) {
  char text[kLineSize + 1];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  deliverLines(chain, text);
  return 0;
}
