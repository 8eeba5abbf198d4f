#include "toolcmd/line_end_copy.h"

#include <cstdio>
#include <cstring>

#include "core/coi.h"
#include "core/file_helpers.h"
#include "core/file_status.h"
#include "core/masks.h"
#include "core/options.h"
#include "core/output_buffer.h"
#include "core/printers.h"
#include "core/status_line.h"
#include "core/tables.h"
#include "toolcmd/file_rewrite.h"
#include "toolcmd/text_lines.h"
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

int writeFileCopy(const char *name, const char *outName) {
  // Read in pieces as it is written, not whole into fresh memory.
  int64_t size = getFileSize(name);
  if (size < 0) return printError("file not found: %s", name) + 9;
  FILE *in = fopen(name, "rb");
  if (!in) return printError("cannot read.4: %s\n", name) + 9;
  FileCloseGuard closeInput(in);
  gOptions.filesCounted++;
  const char *target = outName ? outName : name;
  if (refuseReadOnly(target)) return 9;
  if (outName && createParentDirs(outName)) return 9;
  bool overwrite = !outName || !stricmpText(outName, name);
  if (!gOptions.quiet) gStatusLine.set(gOptions.tool.copyVerb, target, nullptr, 0);
  FileRewrite rewrite;
  FILE *out = rewrite.open(target, "wb");
  if (!out) return printError("cannot %swrite %s\n", overwrite ? "over" : "", target) + 9;
  int mode = gOptions.tool.lineEndMode;
  const char *lineEnd = (mode & 2) ? "\r\n" : (mode & 1) ? "\n" : "";
  OutputBuffer written(out);
  FileLines lines(in, size);
  const char *line;
  int64_t length;
  while (lines.next(&line, &length)) {
    written.write(line, static_cast<size_t>(length));
    written.text(lineEnd);
  }
  written.flush();
  if (lines.failed()) return printError("cannot read: %s\n", name) + 9;
  closeInput.close();  // the copy may replace it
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
