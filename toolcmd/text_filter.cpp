// With -write a file is rewritten only when the output differs from the input, through a
// temporary file; a file whose lines the reader must split or that holds binary content is
// not rewritten, as its lines could not come back as they were.
#include "toolcmd/text_filter.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "core/chain_commands.h"
#include "core/binary_text.h"
#include "core/coi.h"
#include "core/command_chain.h"
#include "core/console.h"
#include "core/file_helpers.h"
#include "core/file_rewrite.h"
#include "core/general_options.h"
#include "core/md5.h"
#include "core/options.h"
#include "core/param_parser.h"
#include "core/pipes.h"
#include "core/printers.h"
#include "core/snapfile_writer.h"
#include "core/status_line.h"
#include "core/strings.h"
#include "toolcmd/coi_close_guard.h"
#include "toolcmd/filter_entries.h"
#include "toolcmd/filter_line.h"
#include "toolcmd/filter_processing.h"
#include "toolcmd/filter_selection.h"
#include "toolcmd/tool_output.h"

// filterFile and the helpers here read this global, while checkFilterOptions fills whichever
// struct it is handed and returns the entry count separately. The checked flags, along with
// arguments, start and count, must therefore be in this object before a file is run.
FilterOptions gFilterOptions;
FilterState gFilterState;

// Zeroing the whole object is valid because it holds just plain arrays and an integer. The null
// ring pointers matter: addLine allocates a slot when it finds null, and the destructor can free
// unused slots.
FilterState::FilterState() { memset(this, 0, sizeof *this); }

FilterState::~FilterState() {
  for (char *slot : ring) free(slot);
}

void FilterState::addLine(const char *line) {
  // Slots are allocated on first use and then kept for reuse, so a filter without pre-context
  // costs no line buffers. When memory runs out the line is not stored and next stays where it is.
  if (!ring[next]) ring[next] = static_cast<char *>(malloc(kLineSize));
  if (!ring[next]) return;
  strcopy(ring[next], line, kFilterLineSize);
  used[next] = 1;
  // The ring overwrites its oldest line once kSlots lines are stored: after slot 104 comes slot 0.
  next = (next + 1) % kSlots;
}

const char *FilterState::lineBack(int k) const {
  if (k < 1 || k > kSlots) return nullptr;
  // Checks each slot from the newest back to k, so a gap ends the history. After two stored lines,
  // lineBack(2) gives the older one and lineBack(3) gives null.
  for (int i = 1; i <= k; i++)
    if (!used[(next - i + kSlots) % kSlots]) return nullptr;
  return ring[(next - k + kSlots) % kSlots];
}

// Marks the slots free but keeps their buffers and the write position, so later lines go on from
// next without new allocations.
void FilterState::clearUsed() { memset(used, 0, sizeof used); }

namespace {

// Reading a line of at least this length that has no line end is taken as a sign that the reader
// split it; see readLine. The message in rewriteFile shows the same number.
const int kPieceLength = kFilterLineSize - 10;
const int kPrefixSize = 41;

// The per-file state of a filter run.
struct FilterRun {
  Coi *item = nullptr;
  const char *source = nullptr;  // the name for messages, or null
  FilterBlocks blocks = {0, 0, 0};
  // Counts lines read, from 1, including the snapfile headers and names that are not filtered.
  unsigned lineNumber = 0;
  // The number the next output line will get, so it starts at 1. It advances for each wrapped
  // piece and each extra mark too.
  unsigned outputCount = 1;
  int changes = 0;
  // Counts lines that passed the selection; context lines and context marks are not included.
  int linesOut = 0;
  // Dropped lines still to be shown as post-context. Each selected line sets it back to the full
  // postContext count.
  int postCountdown = 0;
  bool headerPrinted = false;
  bool fileChanged = false;
  bool unwritable = false;  // the file holds lines the reader split, or binary bytes
  bool snapMode = false;
  // Set after a snapfile prefix line, when the next line is expected to be a file name.
  bool pendingName = false;
  char fileName[300] = "";
  char prefix[kPrefixSize] = ":file:";
  PXKMD5 inputDigest;
  PXKMD5 outputDigest;
  StringTable outLines;
};

void digestLine(PXKMD5 &digest, const char *line) {
  // An empty line adds one byte, since hashing nothing would leave the digest as it was and an
  // added or removed blank line would go unnoticed.
  if (line[0])
    digest.update(line, static_cast<int64_t>(strlen(line)));
  else
    digest.update("\n", 1);
}

void numberPrefix(const FilterRun &run, unsigned outputCount, char *prefix, int size, bool console) {
  prefix[0] = 0;
  const char *format = console ? "<prefix>%03u<def> " : "%03u ";
  if (gFilterOptions.lineNumbers) strcatf(prefix, size, format, run.lineNumber);
  if (gFilterOptions.outputCount) strcatf(prefix, size, format, outputCount);
}

// One piece of an output line to the chain or the console.
void writePiece(FilterRun &run, const char *text, const char *attributes) {
  char numbers[64];
  if (gCommandChain.collectText) {
    numberPrefix(run, run.outputCount, numbers, sizeof numbers, false);
    char line[kFilterLineSize + 80], marks[kFilterLineSize + 80];
    snprintf(line, sizeof line, "%s%s%s", run.headerPrinted ? "   " : "", numbers, text);
    int prefixLength = static_cast<int>(strlen(line) - strlen(text));
    memset(marks, ' ', prefixLength);
    strcopy(marks + prefixLength, attributes, sizeof marks - prefixLength);
    if (gFilterOptions.addLineEnd)
      gCommandChain.addText(line, marks, 0);
    else
      gCommandChain.joinText(line, marks, false);
    return;
  }
  numberPrefix(run, run.outputCount, numbers, sizeof numbers, gOptions.wrapWidth > 0);
  if (run.headerPrinted) fputs("   ", stdout);
  if (gOptions.wrapWidth > 0)
    printx("%s", numbers);
  else
    fputs(numbers, stdout);
  if (gColorOutput)
    printColored(text, attributes, false);
  else
    fputs(text, stdout);
  if (gFilterOptions.addLineEnd) fputc('\n', stdout);
}

// Outputs the current line (and the extra text after it); 0 or 9.
int emitFilterLine(FilterRun &run, const char *extra) {
  // With -write nothing is printed: lines collect in outLines until the input has been read
  // completely, because the target is usually the file being read. The output digest covers the
  // number prefixes too, so -lnum or -count alone makes the file differ.
  if (gFilterOptions.write) {
    for (const char *text : {static_cast<const char *>(gFilterLine), extra}) {
      if (!text) continue;
      char numbers[64], line[kFilterLineSize];
      numberPrefix(run, run.outputCount, numbers, sizeof numbers, false);
      snprintf(line, sizeof line - 10, "%s%s", numbers, text);
      if (run.outLines.insert(line, -1)) return printError("out of memory\n") + 9;
      digestLine(run.outputDigest, line);
      run.outputCount++;
    }
    return 0;
  }
  if (gOptions.justRc) return 0;
  // Each active number column takes four characters of the wrap width. With a width of 80 and both
  // -lnum and -count, 72 remain for the text. If nothing remains, the line is written unwrapped.
  int width = gOptions.wrapWidth - (gFilterOptions.lineNumbers ? 4 : 0) - (gFilterOptions.outputCount ? 4 : 0);
  int length = static_cast<int>(strlen(gFilterLine));
  if (gOptions.wrapWidth <= 0 || width < 1 || length <= width) {
    writePiece(run, gFilterLine, gFilterAttributes);
    run.outputCount++;
  } else {
    for (int at = 0; at < length;) {
      int piece = length - at < width ? length - at : width;
      // Looks backwards for a tab, blank or comma and cuts just behind it. With width 10, "alpha
      // beta gamma" first tries 10 characters, finds the blank at index 5 and writes "alpha " as 6
      // characters; the remaining 10 fit and end the loop. Without such a character the piece is
      // cut at the full width.
      for (int k = piece - 1; at + piece < length && k > 0; k--) {
        char c = gFilterLine[at + k - 1];
        if (c == '\t' || c == ' ' || c == ',') {
          piece = k;
          break;
        }
      }
      char text[kFilterLineSize + 1], marks[kFilterLineSize + 1];
      strcopy(text, gFilterLine + at, piece + 1);
      // Cuts the attributes at the same offset and length as the text, so colours stay on their
      // characters across the wrap.
      strcopy(marks, gFilterAttributes + at, piece + 1);
      writePiece(run, text, marks);
      run.outputCount++;
      at += piece;
    }
  }
  if (extra) {
    if (gCommandChain.collectText)
      gCommandChain.addText(extra, "", 0);
    else
      printf("%s\n", extra);
    run.outputCount++;
  }
  fflush(stdout);
  return 0;
}

// A line of its own without processing (a context mark).
int emitPlainLine(FilterRun &run, const char *text) {
  // Overwrites the current line, so a caller that still needs that line must save it first, as
  // emitPreContext does.
  strcopy(gFilterLine, text, kFilterLineSize);
  fillAttrLine(' ');
  return emitFilterLine(run, nullptr);
}

int processAndEmit(FilterRun &run, const char *extra) {
  const FilterOptions &o = gFilterOptions;
  // The processing entries work on the global current line and add to run.changes, which later
  // helps decide whether the file is rewritten.
  if (parseFilterOptions(o.arguments, o.start, o.count, &run.changes, run.lineNumber, run.outputCount)) return 9;
  return emitFilterLine(run, extra);
}

// The dropped lines stored before the current one, in the pre-context colour.
int emitPreContext(FilterRun &run) {
  const FilterOptions &o = gFilterOptions;
  if (!o.preContext && !o.preMark) return 0;
  // Marks and stored lines are emitted through the same global line buffer as the selected line,
  // so that line and its attributes are set aside here and put back at the end.
  strcopy(gFilterState.savedLine, gFilterLine, FilterState::kLineSize);
  strcopy(gFilterState.savedAttributes, gFilterAttributes, FilterState::kLineSize);
  int rc = 0;
  // While post-context is still running the output is contiguous with the previous hit, so no
  // separating mark is written.
  if (o.preMark && !run.postCountdown) rc = emitPlainLine(run, o.preMark);
  // Runs from the oldest line to the newest to keep file order. With -precontext=3 and two lines
  // dropped since the last hit, k = 3 yields null and is skipped, then k = 2 and k = 1 are
  // written.
  for (int k = o.preContext; k >= 1 && !rc; k--) {
    const char *line = gFilterState.lineBack(k);
    if (!line) continue;
    strcopy(gFilterLine, line, kFilterLineSize);
    fillAttrLine(o.preColor);
    rc = processAndEmit(run, nullptr);
  }
  strcopy(gFilterLine, gFilterState.savedLine, kFilterLineSize);
  strcopy(gFilterAttributes, gFilterState.savedAttributes, kFilterLineSize);
  return rc;
}

void printFileHeader(FilterRun &run) {
  // Runs before each selected line but prints once per file name; snapfileLine clears
  // headerPrinted when another name begins inside a snapfile.
  if (run.headerPrinted || !run.fileName[0] || gFilterOptions.write || !gFilterOptions.showFileNames ||
      gOptions.noFileNames)
    return;
  run.headerPrinted = true;
  const char *name = skipDotBackslash(run.fileName);
  if (gCommandChain.collectText)
    addChainFileHeader(name, 0);
  else if (!gCommandChain.collectFiles)
    printConsoleFileHeader(name);
}

// The first output line of a file with -hitfiles; 1 when the file needs no further reading.
int passHitFile(FilterRun &run) {
  // The first selected line is enough to pass the file on, so later ones skip this through
  // linesOut. A result of 1 makes runLines stop reading with success.
  if (!gFilterOptions.hitFiles || !gCommandChain.collectFiles || run.linesOut) return 0;
  if (!run.fileName[0]) {
    printError("wrong chaining mode: filter collects text but not filenames.\n");
    return printNote("try to insert +ttf or +texttofilenames.\n") + 9;
  }
  // A rewrite needs the whole file read, so filterFile adds the item after the rewrite instead.
  if (gFilterOptions.write) return 0;
  if (!run.item) return printError("int. #141271849") + 9;
  gCommandChain.addOutFile(run.item);
  return 1;
}

// The next input line into the current line; false at the end.
bool readLine(FilterRun &run, FILE *input, StringPipe *pipe) {
  const char *attributes = nullptr;
  if (pipe) {
    const char *text = pipe->next(&attributes);
    if (!text) return false;
    strcopy(gFilterLine, text, kFilterLineSize);
  } else if (run.item) {
    int length = run.item->readLine(gFilterLine, kFilterLineSize);
    if (length <= 0) return false;
    // Such a part would be written back with a line end in the middle of the original line. The
    // flag stops just the rewrite; filtering to the console or chain carries on.
    if (length >= kPieceLength && gFilterLine[length - 1] != '\n') run.unwritable = true;
    if (gFilterOptions.write && isBinaryContent(gFilterLine, length)) run.unwritable = true;
  } else {
    bool binary = false;
    if (readBufferedLine(gFilterLine, kFilterLineSize, input, &binary) <= 0) return false;
  }
  cutLineEnd(gFilterLine);
  // Attributes from the chain are used when they cover the whole text; otherwise the line gets
  // blank attributes, so both buffers match in length.
  if (attributes && strlen(attributes) >= strlen(gFilterLine))
    strcopy(gFilterAttributes, attributes, static_cast<int>(strlen(gFilterLine)) + 1);
  else
    fillAttrLine(' ');
  run.lineNumber++;
  return true;
}

// Snapfile headers and name lines; true when the line is not part of the text.
bool snapfileLine(FilterRun &run) {
  if (!gOptions.snap) return false;
  // The header counts only as the very first line. Its lprefix value replaces the default ":file:"
  // and ends at a comma or line end, so "lprefix=:x:,more" gives ":x:".
  if (run.lineNumber == 1 && startsWith(gFilterLine, kSnapHeader)) {
    run.snapMode = true;
    const char *prefix = strstr(gFilterLine, "lprefix=");
    if (prefix) {
      strcopy(run.prefix, prefix + 8, kPrefixSize);
      run.prefix[strcspn(run.prefix, ",\r\n")] = 0;
    }
    return true;
  }
  if (!run.snapMode) return false;
  if (startsWith(gFilterLine, run.prefix)) {
    run.pendingName = true;
    return true;
  }
  // The line right after a prefix line is the name of the next embedded file and becomes the
  // current name for headers.
  if (!run.pendingName) return false;
  run.pendingName = false;
  strcopy(run.fileName, gFilterLine, 291);
  run.headerPrinted = false;
  if (gOptions.verbose) gStatusLine.set("scan", run.fileName, nullptr, 0);
  // With snapWide the name line is also filtered as text; otherwise it is consumed here.
  return !gOptions.snapWide;
}

int runLines(FilterRun &run, FILE *input, StringPipe *pipe, int lineLimit) {
  const FilterOptions &o = gFilterOptions;
  while (readLine(run, input, pipe)) {
    if (run.lineNumber > 100000 && !(run.lineNumber & 0xFFFF) && userAbort(false, false)) return 9;
    if (snapfileLine(run)) continue;
    digestLine(run.inputDigest, gFilterLine);
    bool trace = gOptions.verbose >= 2 && run.lineNumber == 2;
    if (trace) fprintf(stderr, run.source ? "[read file %s, find:" : "[read stdin, find:", run.source);
    // The depths before and after the patterns show whether this line closed a block, which is
    // where the -addmark text belongs.
    int includeBefore = run.blocks.includeDepth, cutBefore = run.blocks.cutDepth;
    // 0 means the line is selected and 1 that it is dropped; higher values end the run and are
    // returned as they are.
    int rc = applyFilterPatterns(o.arguments, o.start, o.count, trace, run.blocks, run.source, run.lineNumber);
    if (rc > 1) return rc;
    const char *extra = nullptr;
    if (o.addMark && includeBefore > 0 && run.blocks.includeDepth == 0) extra = o.addMark;
    // The line that closes a cut block is dropped itself, so the mark takes its place and goes on
    // as a selected line. For an include block the mark follows the closing line as extra.
    if (o.addMark && rc == 1 && cutBefore > 0 && run.blocks.cutDepth == 0) {
      strcopy(gFilterLine, o.addMark, kFilterLineSize);
      fillAttrLine('i');
      rc = 0;
    }
    // A dropped line is stored only outside post-context. Lines already shown as post-context thus
    // never appear again as pre-context of the next hit.
    if (rc == 1 && !run.postCountdown) {
      run.changes++;
      if (o.preContext) gFilterState.addLine(gFilterLine);
    } else if (rc == 1) {
      fillAttrLine(o.postColor);
      if (processAndEmit(run, nullptr)) return 9;
      if (!--run.postCountdown && o.postMark && emitPlainLine(run, o.postMark)) return 9;
    } else {
      int hit = passHitFile(run);
      if (hit) return hit == 1 ? 0 : hit;
      run.linesOut++;
      printFileHeader(run);
      if (emitPreContext(run)) return 9;
      run.postCountdown = o.postContext;
      if (processAndEmit(run, extra)) return 9;
      if (o.writeAll || run.changes || (gOptions.force && run.linesOut)) run.fileChanged = true;
      // Forgets the stored lines once they were offered as pre-context, so the next hit sees just
      // the lines dropped after this one.
      gFilterState.clearUsed();
    }
    if (lineLimit >= 0 && static_cast<int>(run.lineNumber) >= lineLimit) break;
  }
  return 0;
}

int rewriteFile(FilterRun &run, const char *target, bool explicitTarget) {
  uint8_t input[16], output[16];
  memcpy(input, run.inputDigest.digest(), 16);
  memcpy(output, run.outputDigest.digest(), 16);
  // Comes before the unwritable test, so a file whose text did not change gives no error even if
  // it holds overlong lines. -writeall skips the comparison.
  if (!memcmp(input, output, 16) && !gFilterOptions.writeAll) return 0;
  if (run.unwritable)
    return printError("lines longer than %d characters or binary content, not rewritten: %s\n", kPieceLength, target) +
           9;
  gStatusLine.setInfo("% 5d changes", run.changes);
  gStatusLine.set("write", target, nullptr, 2);
  // A simulated run still reports the change and the errors above, but stops before directories or
  // files are touched.
  if (gOptions.simulate) return 0;
  if (int refused = refuseRewrite(target)) return refused;
  if (explicitTarget && createParentDirs(target)) return 9;
  FileRewrite rewrite;
  FILE *out = rewrite.open(target, "w");
  if (!out) return printError("failed to write to: %s\n", target) + 9;
  for (int i = 0; i < run.outLines.size(); i++) fprintf(out, "%s\n", run.outLines.items[i]);
  if (rewrite.commit()) return printError("failed to write to: %s\n", target) + 9;
  // Set only after a successful commit, so simulated and unchanged files do not count as changed.
  gFilterOptions.changed = 1;
  return 0;
}

int openBlocks(const FilterRun &run) {
  if (gOptions.noCheck) return 0;
  const char *name = run.source ? run.source : "";
  if (run.blocks.includeDepth > 0) {
    printError("%d filter -inc block(s) open at end of: %s", run.blocks.includeDepth, name);
    printNote("one or more blocks starts were not followed by a block end.\n");
    return printNote("add option -nocheck to ignore missing block endings.\n") + 5;
  }
  if (run.blocks.cutDepth > 0) {
    printError("%d filter -cut block(s) open at end of: %s", run.blocks.cutDepth, name);
    printNote("one or more block starts were not followed by a block end\n");
    return printNote("add option -nocheck to ignore missing block endings.\n") + 5;
  }
  return 0;
}

// Opens the item for the filter; 0, or 9 after an error.
int openItem(Coi *item) {
  if (gFilterOptions.skipBinary && item->isBinaryFile()) {
    gOptions.tool.skippedBinaries++;
    if (gOptions.verbose) printf("skipping binary file: %s\n", item->name());
    // Tells filterFile to skip the file without an error; it turns the negative value into 0.
    return -1;
  }
  if (gFilterOptions.write) {
    // The output lines are held in memory until the end of the input, hence the size limit for
    // rewriting.
    if (item->size() > gMemLimit) return printError("input file too large: %s (adjust -memlimit)\n", item->name()) + 9;
    if (!item->isWritable()) return printError("readonly file, cannot overwrite: %s\n", item->name()) + 9;
    // Reached for binary files when -bin has switched off the skipping above.
    if (item->isBinaryFile()) return printError("binary file, cannot rewrite: %s\n", item->name()) + 9;
  }
  if (item->open("rb")) return printError("cannot read file: %s%s\n", item->name(), item->errorText()) + 9;
  if (gOptions.verbose) gStatusLine.set("scan", item->name(), nullptr, 0);
  return 0;
}

struct ContextSpec {
  const char *prefix;
  int maximum;
  bool pre, post;
};

// The limit of 100 keeps pre-context within the 105 ring slots. Post-context only counts down and
// stores nothing, so its maximum of 0 means unlimited.
const ContextSpec kContextSpecs[] = {{"-precontext=", 100, true, false}, {"-precon=", 100, true, false},
                                     {"-postcontext=", 0, false, true},  {"-postcon=", 0, false, true},
                                     {"-context=", 100, true, true}};

// A context option into the options; 1 when the argument is none, 0 or 9 otherwise.
int takeContext(const char *argument, FilterOptions &options) {
  for (const ContextSpec &spec : kContextSpecs) {
    if (!startsWith(argument, spec.prefix)) continue;
    int count = 0;
    char color = ' ';
    const char *mark = nullptr;
    if (parseContextSpec(argument + strlen(spec.prefix), &count, &color, &mark, spec.maximum)) return 9;
    if (spec.pre) {
      options.preContext = count;
      options.preColor = color;
      // The combined -context= form sets count and colour for both sides, but its mark is used
      // only after the post-context.
      if (!spec.post) options.preMark = mark;
    }
    if (spec.post) {
      options.postContext = count;
      options.postColor = color;
      options.postMark = mark;
    }
    return 0;
  }
  return 1;
}

// The flag options of the table; true when the argument is one.
bool takeFlag(const char *argument, FilterOptions &options) {
  if (!strcmp(argument, "-lnum")) options.lineNumbers = 1;
  else if (!strcmp(argument, "-count") || !strcmp(argument, "-cnt")) options.outputCount = 1;
  else if (!strcmp(argument, "-c")) gOptions.caseSensitive = 1;
  else if (!strcmp(argument, "-join")) options.addLineEnd = 0;
  else if (startsWith(argument, "-bin")) options.skipBinary = 0;
  else if (startsWith(argument, "-nofile")) options.showFileNames = 0;
  else if (!strcmp(argument, "-hitfiles")) options.hitFiles = 1;
  else if (startsWith(argument, "-write") || !strcmp(argument, "-rewrite")) {
    // The prefix match above also accepts -writeall, which therefore sets both flags.
    options.write = 1;
    if (!strcmp(argument, "-writeall")) options.writeAll = 1;
  } else return false;
  if (!strcmp(argument, "-global-unique")) options.globalUnique = 1;
  return true;
}

int secondInputName(const char *argument) {
  printError("unexpected parameter: %s\n", argument);
  if (argument[0] == '<' || argument[0] == '>') {
    printNote("if you try to redirect output, there might be a quote count problem.\n");
    return printNote("try using -spat ... and \\q instead of \\\"\n") + 9;
  }
  printNote("filter does not support short dir+file selection syntax.\n");
  return printNote("specify a single input file, or -dir ... -file ... format.\n") + 9;
}

}  // namespace

int parseContextSpec(const char *text, int *count, char *color, const char **mark, int maximum) {
  *count = atoi(text);
  // The limit applies only when maximum is above 0; a text without leading digits counts as 0
  // lines.
  if (maximum > 0 && *count > maximum) return printError("-(pre)context supports only up to %d lines\n", maximum) + 9;
  const char *c = text + strspn(text, "0123456789");
  if (*c != ':' && *c != ',') return 0;
  c++;
  char name[41];
  int length = static_cast<int>(strspn(c, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
  // A colour name longer than the buffer ends the parse with success, leaving colour and mark as
  // the caller set them.
  if (length > 40) return 0;
  strcopy(name, c, length + 1);
  if (length) *color = colorNameToCode(name, ' ');
  c += length;
  // The mark is the whole rest of the argument, further colons included: "3:green:a:b" gives 3
  // lines, colour green and mark "a:b". An empty colour as in "3::--" keeps the caller's colour.
  // The pointer refers into the argument, which must stay alive while the options are used.
  if (*c == ':' || *c == ',') *mark = c + 1;
  return 0;
}

int checkFilterOptions(char **arguments, int count, int start, int *patternCount, FilterOptions &options,
                       const char **inputName, int *fileSetIndex, const char *command) {
  bool selectionSeen = false, processingSeen = false;
  int i = start;
  for (; i < count; i++) {
    const char *argument = arguments[i];
    if (!strcmp(argument, "-global-unique")) options.globalUnique = 1;
    if (takeFlag(argument, options)) continue;
    int context = takeContext(argument, options);
    if (context == 9) return 9;
    if (!context) continue;
    FilterEntry entry = classifyFilterEntry(argument);
    if (entry.kind != kFilterOther) {
      // The last parameter must lie inside the array: with count 5, an entry at index 4 that needs
      // one parameter gives 4 + 1 >= 5 and is refused.
      if (i + entry.parameters >= count)
        return printError(entry.kind == kFilterProcessing ? "missing parameter after %s\n"
                                                          : "missing parameter(s) after %s\n",
                          argument) +
               9;
      bool selection = entry.kind == kFilterSelection || entry.kind == kFilterBlock;
      // For each line runLines applies the whole selection before the processing, so a selection
      // placed after a processing entry could not see the processed text. A chained second filter
      // can.
      if (selection && processingSeen) {
        printError("selection options (%s) are not allowed after processing options.\n", argument);
        return printNote("say +filter %s instead.\n", argument) + 9;
      }
      selectionSeen = selectionSeen || selection;
      processingSeen = processingSeen || entry.kind == kFilterProcessing;
      // Here -form stands where the separator characters belong and would otherwise be swallowed
      // as the parameter.
      if (entry.kind == kFilterProcessing && entry.parameters &&
          (matchOption(argument, "-sep") || matchOption(argument, "-blocksep")) && !strcmp(arguments[i + 1], "-form"))
        return printError("%s must be followed by separator characters, e.g. %s \"; \"\n", argument, argument) + 9;
      if (startsWith(argument, "-addmark")) options.addMark = arguments[i + 1];
      i += entry.parameters;
      continue;
    }
    if (argument[0] != '-' && argument[0] != '+') {
      // The first plain argument is the input name, so *inputName must be null on entry for one to
      // be accepted.
      if (*inputName) return secondInputName(argument);
      *inputName = argument;
      continue;
    }
    if (isFileSetOption(argument)) {
      *fileSetIndex = i;
      break;
    }
    int chainEnd = 0;
    if (followChain(command, arguments, count, i, &chainEnd, false)) {
      if (gOptions.verbose) printf("[filter npats=%d before %s]\n", i - start, argument);
      break;
    }
    // Gets the index by address so that it can step over parameters; gOptionError then separates
    // an accepted option from a faulty one.
    if (processGeneralOption(arguments, count, &i, false)) {
      if (gOptionError) return 9;
      continue;
    }
    return printError("unknown option: %s\n", argument) + 9;
  }
  *patternCount = i - start;
  if (!gOptions.force && !gOptions.noInfo && !gOptions.assumeYes && options.write) {
    if (selectionSeen)
      printNote("line selection option(s) AND -write may cause massive changes.\n");
    else if (options.lineNumbers || options.outputCount)
      printNote("-lnum or -count AND -write will change all selected files.\n");
  }
  // The -write path stores lines unwrapped, so the combination is refused.
  if (gOptions.wrapWidth > 0 && options.write) return printError("-wrap together with -write is not supported.\n") + 9;
  return 0;
}

int filterFile(Coi *item, FILE *input, StringPipe *pipe, int lineLimit, const char *writeName) {
  FilterOptions &o = gFilterOptions;
  // Keys survive from file to file only with -global-unique. Case sensitivity is set only while
  // the table is empty, so it stays the same for keys already stored.
  if (!o.globalUnique || !gFilterKeys.size()) {
    gFilterKeys.clear();
    gFilterKeys.setCaseSensitive(gOptions.caseSensitive);
  }
  FilterRun run;
  run.item = item;
  run.source = item ? item->name() : nullptr;
  strcopy(run.fileName, run.source ? run.source : "", sizeof run.fileName);
  CoiCloseGuard guard(item);
  if (item) {
    int rc = openItem(item);
    if (rc) return rc < 0 ? 0 : rc;
  } else if (o.write) {
    return printError("-write requires a filename.\n") + 9;
  }
  int rc = runLines(run, input, pipe, lineLimit);
  // Closed before the rewrite, which may replace this very file.
  if (item && item->isOpen()) item->close();
  if (rc) return rc;
  const char *target = writeName ? writeName : run.source;
  // Lines dropped after the last output line are changes too.
  run.fileChanged = run.fileChanged || o.writeAll || run.changes > 0;
  bool cutNeverEnded = run.blocks.cutStar == 1 && !gOptions.noCheck;
  // An unended cut from the start would leave empty or partial text. Without -write this ends with
  // 99; with -write the run continues, but the condition below keeps the file from being
  // rewritten, even when -noinfo hides the warning.
  if (cutNeverEnded && !o.write) {
    printError("filter -cut from * end marker not found, stopped processing.");
    return printNote("add -nocheck to continue with empty text.\n") + 99;
  }
  if (cutNeverEnded && !gOptions.noInfo) {
    printWarning("filter -cut from * end marker not found, will not rewrite.\n");
    printNote("add -noinfo to hide this message.\n");
  }
  if (o.write && run.fileChanged && !cutNeverEnded && target && (rc = rewriteFile(run, target, writeName != nullptr)))
    return rc;
  // Without -write, changed means that at least one line was selected.
  if (!o.write && run.linesOut) o.changed = 1;
  rc = openBlocks(run);
  if (o.write && o.hitFiles && run.fileChanged && gCommandChain.collectFiles && item) gCommandChain.addOutFile(item);
  return rc;
}
