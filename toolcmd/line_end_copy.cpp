#include "toolcmd/line_end_copy.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/binary_text.h"
#include "core/coi.h"
#include "core/file_helpers.h"
#include "core/file_rewrite.h"
#include "core/file_status.h"
#include "core/masks.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/status_line.h"
#include "core/tables.h"
#include "toolcmd/text_lines.h"
#include "toolcmd/tool_checks.h"
#include "toolcmd/tool_errors.h"
#include "toolcmd/tool_output.h"

static const int kMaxSnapTargets = 990;
static StringTable gSnapTargets;

int snapTargetLine(const char *name) {
  name = skipDotBackslash(name);
  fprintf(toolOutput(), ":# %s\n", name);
  if (gSnapTargets.size() >= kMaxSnapTargets) return printError("too many snapfile targets\n") + 9;
  return gSnapTargets.insert(name, -1);
}

namespace {

// The text with every line end, and a missing last one, as the mode asks, in a new buffer
// (the caller frees it); null when out of memory.
char *convertLineEnds(const char *text, int64_t size, int64_t *length) {
  int mode = gOptions.tool.lineEndMode;
  const char *lineEnd = (mode & 2) ? "\r\n" : (mode & 1) ? "\n" : "";
  int64_t endLength = static_cast<int64_t>(strlen(lineEnd)), lineCount = 0;
  const char *line;
  int64_t lineLength;
  for (TextLines counted(text, size); counted.next(&line, &lineLength);) lineCount++;
  char *out = static_cast<char *>(malloc(static_cast<size_t>(size + lineCount * endLength + 1)));
  if (!out) return nullptr;
  *length = 0;
  for (TextLines lines(text, size); lines.next(&line, &lineLength);) {
    memcpy(out + *length, line, static_cast<size_t>(lineLength));
    memcpy(out + *length + lineLength, lineEnd, static_cast<size_t>(endLength));
    *length += lineLength + endLength;
  }
  return out;
}

}  // namespace

// A file whose line ends are already as asked is not written again: its time stays. Under
// -sim the file that would be written is only named.
int writeFileCopy(const char *name, const char *outName) {
  int64_t size = getFileSize(name);
  char *text = loadFile(name, false);
  if (!text) return 9;
  MemFreeGuard guard(text);
  gOptions.filesCounted++;
  if (isBinaryContent(text, size)) return skipBinaryFile(name, text, size);
  const char *target = outName ? outName : name;
  bool overwrite = !outName || !stricmpText(outName, name);
  int64_t length = 0;
  char *copy = convertLineEnds(text, size, &length);
  if (!copy) return printError("out of memory: %s\n", name) + 9;
  MemFreeGuard copyGuard(copy);
  if (overwrite && length == size && !memcmp(copy, text, static_cast<size_t>(size))) return 0;
  if (gOptions.simulate) {
    if (!gOptions.quiet) printf("%s: %s\n", gOptions.tool.copyVerb, target);
    return 0;
  }
  if (int rc = refuseRewrite(target)) return rc;
  if (outName && createParentDirs(outName)) return 9;
  if (!gOptions.quiet) gStatusLine.set(gOptions.tool.copyVerb, target, nullptr, 0);
  FileRewrite rewrite;
  FILE *out = rewrite.open(target, "wb");
  if (!out) return printError("cannot %swrite %s\n", overwrite ? "over" : "", target) + 9;
  fwrite(copy, 1, static_cast<size_t>(length), out);
  int rc = rewrite.commit();
  if (!gOptions.quiet) gStatusLine.finish(0);
  if (rc) return printToolError("fwrite", "failed to write %s   \n", target) + 9;
  return 0;
}

int unwrapText(const char *text) {
  int longest = 0, current = 0;
  for (const char *c = text; *c; c++) {
    if (*c == '\n') {
      if (current > longest) longest = current;
      current = 0;
    } else if (*c != '\r') {
      current++;
    }
  }
  if (current > longest) longest = current;
  if (!gOptions.quiet) printf("[line break near %d]\n", longest);
  FILE *out = toolOutput();
  current = 0;
  for (const char *c = text; *c; c++) {
    if (*c == '\r') continue;
    if (*c != '\n') {
      fputc(*c, out);
      current++;
      continue;
    }
    if (current < longest - 1) fputc('\n', out);
    current = 0;
  }
  return 0;
}
