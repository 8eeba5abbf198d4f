// Files are rewritten through a temporary file with every line end as it was, and a carriage
// return inside a line stays in it: only the tabs or blanks change.
#include "toolcmd/tab_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/chunked_io.h"
#include "core/coi.h"
#include "core/command_chain.h"
#include "core/console.h"
#include "core/file_helpers.h"
#include "core/file_rewrite.h"
#include "core/file_set.h"
#include "core/file_status.h"
#include "core/options.h"
#include "core/output_buffer.h"
#include "core/printers.h"
#include "core/status_line.h"
#include "core/strings.h"
#include "core/tables.h"
#include "core/wide_paths.h"
#include "toolcmd/text_lines.h"
#include "toolcmd/tool_checks.h"
#include "toolcmd/tool_errors.h"
#include "toolcmd/tool_output.h"

namespace {

const int kLineLimit = 4096;
const int kMaxIndent = 60;
// 300 MiB. Files from this size on are skipped, so the length of a file or line that is read fits
// an int.
const int64_t kDetabLimit = 314572800;

// Never below 1, because the column arithmetic in entabLine divides by it.
int tabSize() { return gOptions.tool.toolTabSize > 0 ? gOptions.tool.toolTabSize : 1; }

// Votes for the indent width of a file. The counters are indexed by the width itself, 3 to 8, and
// must start at zero, so an instance needs the empty initializer.
struct IndentGuess {
  int counters[9];
  int best;
  int bestCount;

  void add(const char *line) {
    int blanks = 0;
    while (line[blanks] == ' ' && blanks < kMaxIndent) blanks++;
    // A line votes for every width that divides its indent; one without an indent would fit them
    // all and is left out. Indents of 4, 8 and 12 give width 4 three votes and widths 3, 6 and 8
    // one each, so 4 wins.
    for (int width = 3; blanks && width <= 8; width++) {
      if (blanks % width) continue;
      // Strictly greater, so on a tie the width that got there first stays: a single indent of 6
      // yields 3, not 6.
      if (++counters[width] > bestCount) {
        bestCount = counters[width];
        best = width;
      }
    }
  }
};

void listTabFile(const char *name) {
  // The heading depends on the count being 1, so the caller must have counted this file already.
  if (gOptions.tool.tabFiles == 1 && !gOptions.pure) printf("list of files containing tabs:\n");
  setTextColor(gColorFile);
  printf("%s\n", skipDotBackslash(name));
  setTextColor(-1);
  if (gCommandChain.collectFiles) addChainOutFileName(name, gFileSet.currentRootPath(false));
}

void reportGuess(const char *name, const IndentGuess &guess) {
  printf("indent %d: %s\n", guess.best, name);
  if (gOptions.verbose < 2) return;
  printf("   ");
  for (int width = 3; width <= 8; width++) printf("%2.2d/%3.3d ", width, guess.counters[width]);
  printf("\n");
}

// A file for detab and entab, read through once: open at its start again, with its size and
// whether it holds a tab.
struct DetabInput {
  FILE *file = nullptr;
  int64_t size = 0;
  bool tabs = false;

  DetabInput() = default;
  // A copy would close the same file a second time.
  DetabInput(const DetabInput &) = delete;
  DetabInput &operator=(const DetabInput &) = delete;
  ~DetabInput() { close(); }
  // Before the rewrite replaces the file.
  void close() {
    if (file) fclose(file);
    // Cleared so that the destructor does nothing after an early close.
    file = nullptr;
  }
};

// 5 after a warning when the file is empty, too large, unreadable or binary. The file is read
// in pieces through one buffer, not whole into fresh memory.
int openForDetab(const char *name, DetabInput *input) {
  input->size = getFileSize(name);
  // This case returns without a message from here, unlike the others below.
  if (input->size <= 0) return 5;
  if (input->size >= kDetabLimit) {
    gOptions.tool.tooLargeSkipped = 1;
    return printWarning("[nopre] skip: %s - file too large\n", name) + 5;
  }
  input->file = openFile(name, "rb");
  if (!input->file) return printWarning("cannot read.10: %s\n", name) + 5;
  // Static, so it takes no stack, but two calls must not run at the same time.
  static char piece[1 << 16];
  ContentScan scan;
  int64_t got = 0;
  // The start value of 1 just lets the loop begin; a read of nothing ends it. Each read asks for
  // no more than the remaining size, so a file that grows meanwhile is read up to the size first
  // seen.
  for (int64_t n = 1; n > 0 && got < input->size; got += n) {
    n = readBlock(piece, input->size - got < static_cast<int64_t>(sizeof piece) ? input->size - got : sizeof piece,
                  input->file);
    scan.add(piece, n);
  }
  if (got != input->size)
    return printWarning("cannot read: %s (%d %d)\n", name, static_cast<int>(got), static_cast<int>(input->size)) + 5;
  if (scan.binary) return skipBinaryFile(name, scan.zero);
  input->tabs = scan.tabs;
  // The callers read the lines from the start in a second pass.
  rewind(input->file);
  return 0;
}

// Writes the line with runs of blanks that end at a tab stop as tabs; the tabs written.
int entabLine(const char *line, int64_t length, OutputBuffer *out) {
  int size = tabSize(), tabs = 0;
  int64_t column = 0;
  for (int64_t i = 0; i < length;) {
    char c = line[i];
    // The next tab stop after the column: with a size of 4, column 5 leads to 8, and column 8 to
    // 12.
    int64_t stop = size * (column / size + 1);
    if (c == ' ') {
      int64_t run = 0;
      while (i + run < length && line[i + run] == ' ' && column + run < stop) run++;
      // A run counts only when it reaches the stop, and even one blank is enough. With a size of
      // 4, "a   b" becomes a, tab, b, while the blank in "ab c" ends at column 3 and stays.
      if (column + run == stop) {
        if (out) out->put('\t');
        tabs++;
        i += run;
        column = stop;
        continue;
      }
    }
    if (out) out->put(c);
    // A tab already in the line moves the column to the stop, which keeps the stops right for the
    // blanks after it.
    column = c == '\t' ? stop : column + 1;
    i++;
  }
  return tabs;
}

// Entabs every line from where the file stands, each with its own line end, into out when it
// is set; the tabs made, or -1 after the line when the file could not be read.
int64_t entabInput(const char *name, DetabInput *input, OutputBuffer *out) {
  int64_t tabs = 0;
  // Reading starts at the current position, so a second pass needs a rewind first. Without an
  // output the tabs are just counted.
  FileLines lines(input->file, input->size);
  const char *line;
  int64_t length;
  while (lines.next(&line, &length)) {
    tabs += entabLine(line, length, out);
    if (out) out->text(lines.ending);
  }
  if (lines.failed()) return printError("cannot read: %s\n", name) - 1;
  return tabs;
}

}  // namespace

void expandTabs(const char *source, int length, char *destination, int size, int tabSize) {
  if (tabSize < 1) tabSize = 1;
  int used = 0;
  for (int i = 0; i < length && used < size - 1; i++) {
    if (source[i] != '\t') {
      destination[used++] = source[i];
      continue;
    }
    // The output holds one character per column, so its length is the column: at 3 with a size of
    // 4 one blank is added, at 4 four are. Text that does not fit is cut, leaving room for the
    // closing zero.
    int blanks = tabSize - used % tabSize;
    while (blanks-- > 0 && used < size - 1) destination[used++] = ' ';
  }
  if (size > 0) destination[used] = 0;
}

int scanTabs(const char *name) {
  gOptions.filesCounted++;
  FILE *file = openFile(name, "rb");
  if (!file) return printError("cannot read.9: %s\n", name) + 9;
  resetLineReader();
  char line[kLineLimit + 2];
  bool binary = false, marked = false;
  IndentGuess guess = {};
  while (readBufferedLine(line, kLineLimit, file, &binary) > 0) {
    // A binary file ends the scan before it is counted, even when a tab was seen in an earlier
    // line.
    if (binary) {
      fclose(file);
      if (gOptions.verbose) printf("binary  : %s\n", name);
      return 0;
    }
    cutLineEnd(line);
    if (!marked && strchr(line, '\t')) {
      marked = true;
      // Without the full scan the first tab ends the reading, so the indent guess rests on the
      // lines before it.
      if (!gOptions.tool.tabScanAll) break;
    }
    guess.add(line);
  }
  fclose(file);
  // Counted before listTabFile, which prints its heading at the first file.
  if (marked) gOptions.tool.tabFiles++;
  // When a certain indent is wanted, the output is just the names whose best guess equals it; the
  // tab list and the guess report are left out.
  if (gOptions.tool.tabScanWanted) {
    if (guess.best && guess.best == gOptions.tool.tabScanWanted) printf("%s\n", name);
    return 0;
  }
  if (marked && !gOptions.verbose && !gOptions.quiet) listTabFile(name);
  if (gOptions.verbose) reportGuess(name, guess);
  return 0;
}

int detabFile(const char *name, const char *outName) {
  const char *target = outName ? outName : name;
  DetabInput input;
  if (int rc = openForDetab(name, &input)) return rc;
  gOptions.filesCounted++;
  // Without tabs nothing is written, not even to a separate output name.
  if (!input.tabs) return 0;
  ToolOptions &t = gOptions.tool;
  t.tabFiles++;
  if (t.tabListOnly) {
    if (t.tabFiles == 1) printf("list of files containing tabs:\n");
    printx("<file>%s<def>\n", skipDotBackslash(name));
    return 0;
  }
  // Without apply the output stays null, and the loop below still runs to count the tabs.
  bool apply = gOptions.assumeYes && !gOptions.simulate;
  // Asked before any folder is made or file opened, so a refusal leaves nothing behind.
  if (int rc = apply ? refuseRewrite(target) : 0) return rc;
  if (apply && outName && createParentDirs(outName)) return 9;
  gStatusLine.set("detab", target, nullptr, 0);
  FileRewrite rewrite;
  FILE *out = apply ? rewrite.open(target, "wb") : nullptr;
  if (apply && !out) return printError("cannot %swrite %s\n", outName ? "" : "over", target) + 9;
  int size8 = tabSize();
  OutputBuffer written(out);
  FileLines lines(input.file, input.size);
  const char *line;
  int64_t length;
  char *expanded = nullptr;
  int64_t capacity = 0, tabs = 0;
  while (lines.next(&line, &length)) {
    int64_t lineTabs = 0;
    for (int64_t i = 0; i < length; i++) lineTabs += line[i] == '\t';
    tabs += lineTabs;
    // An upper bound: each tab becomes at most size8 blanks, and one byte is for the closing zero.
    // A line of 10 characters with 2 tabs at size 8 reserves 27 bytes.
    int64_t needed = length + lineTabs * size8 + 1;
    if (needed > capacity) {
      // The old content is not needed, so the buffer is replaced rather than grown with a copy.
      free(expanded);
      capacity = needed;
      expanded = static_cast<char *>(malloc(static_cast<size_t>(capacity)));
      if (!expanded) return printError("out of memory\n") + 9;
    }
    expandTabs(line, static_cast<int>(length), expanded, static_cast<int>(capacity), size8);
    written.text(expanded);
    written.text(lines.ending);
  }
  free(expanded);
  written.flush();
  // Returns before the commit, so a partly read file does not replace the target.
  if (lines.failed()) return printError("cannot read: %s\n", name) + 9;
  // Target and input can be the same file, and Windows does not normally replace a file that is
  // still open.
  input.close();
  if (apply && rewrite.commit()) return printToolError("fwrite", "failed to write %s   \n", target) + 9;
  t.tabsReplaced += tabs;
  gStatusLine.setInfo("% 5lld tabs", static_cast<long long>(tabs));
  gStatusLine.finish(0);
  return 0;
}

int entabFile(const char *name, const char *outName) {
  const char *target = outName ? outName : name;
  DetabInput input;
  if (int rc = openForDetab(name, &input)) return rc;
  gOptions.filesCounted++;
  gOptions.tool.tabFiles++;
  printf("entab: %s\n", name);
  // The first pass counts without writing, so a file that would gain no tab is not rewritten.
  int64_t tabs = entabInput(name, &input, nullptr);
  if (tabs < 0) return 9;
  bool apply = gOptions.assumeYes && !gOptions.simulate && tabs > 0;
  if (!apply) {
    gOptions.tool.tabsReplaced += tabs;
    return 0;
  }
  if (int rc = refuseRewrite(target)) return rc;
  FileRewrite rewrite;
  FILE *out = rewrite.open(target, "wb");
  if (!out) return printError("cannot overwrite %s\n", target) + 9;
  // The counting pass left the file at its end.
  rewind(input.file);
  OutputBuffer written(out);
  tabs = entabInput(name, &input, &written);
  if (tabs < 0) return 9;
  // The buffered rest has to be in the file before the commit puts it in place.
  written.flush();
  input.close();
  if (rewrite.commit()) return printError("cannot overwrite %s\n", target) + 9;
  gOptions.tool.tabsReplaced += tabs;
  return 0;
}
