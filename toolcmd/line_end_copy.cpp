#include "toolcmd/line_end_copy.h"

#include <cstdio>
#include <cstring>

#include "core/coi.h"
#include "core/file_helpers.h"
#include "core/file_rewrite.h"
#include "core/file_status.h"
#include "core/masks.h"
#include "core/options.h"
#include "core/output_buffer.h"
#include "core/printers.h"
#include "core/status_line.h"
#include "core/tables.h"
#include "core/wide_paths.h"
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

const char *askedLineEnd() {
  int mode = gOptions.tool.lineEndMode;
  return (mode & 2) ? "\r\n" : (mode & 1) ? "\n" : "";
}

// One pass over the file from its start: 5 after the line when it is binary, 9 after the line
// when it cannot be read, else 0 with *same set when every line already ends as asked.
int scanLineEnds(const char *name, FILE *in, int64_t size, bool *same) {
  const char *lineEnd = askedLineEnd();
  ContentScan scan;
  FileLines lines(in, size);
  const char *line;
  int64_t length;
  *same = true;
  while (lines.next(&line, &length)) {
    scan.add(line, length);
    scan.add(lines.ending, static_cast<int64_t>(strlen(lines.ending)));
    *same = *same && !strcmp(lines.ending, lineEnd);
  }
  if (lines.failed()) return printError("cannot read: %s\n", name) + 9;
  if (scan.binary) return skipBinaryFile(name, scan.zero);
  rewind(in);
  return 0;
}

// Writes the file from where it stands with every line end, and a missing last one, as the
// mode asks; 9 after the line when it cannot be read.
int copyLineEnds(const char *name, FILE *in, int64_t size, FILE *out) {
  const char *lineEnd = askedLineEnd();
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
  return 0;
}

}  // namespace

// The file is read in pieces, not whole into fresh memory: once to see that it is text and
// whether it changes, once as it is written. A file whose line ends are already as asked is
// not written again: its time stays. Under -sim the file that would be written is only named.
int writeFileCopy(const char *name, const char *outName) {
  int64_t size = getFileSize(name);
  if (size < 0) return printError("file not found: %s", name) + 9;
  FILE *in = openFile(name, "rb");
  if (!in) return printError("cannot read.4: %s\n", name) + 9;
  FileCloseGuard closeInput(in);
  gOptions.filesCounted++;
  const char *target = outName ? outName : name;
  bool overwrite = !outName || !stricmpText(outName, name), same = false;
  if (int rc = scanLineEnds(name, in, size, &same)) return rc;
  if (overwrite && same) return 0;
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
  if (int rc = copyLineEnds(name, in, size, out)) return rc;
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
