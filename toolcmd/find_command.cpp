/*
 * Searches a file for lines that hold every pattern of the current row and shows them with the
 * hits marked. findInFile reads line by line, cuts the line end and asks lineMatches; a matching
 * line then puts the file into the command chain, counts for a name listing, or goes to a
 * HitPrinter, which writes the file header once before its first line. Files seen as binary take
 * another path, through a text extractor. Output goes to the command chain while that collects
 * text, else to the console.
 */
#include "toolcmd/find_command.h"

#include <cstdio>
#include <cstring>

#include "core/binary_text.h"
#include "core/coi.h"
#include "core/command_chain.h"
#include "core/console.h"
#include "core/file_helpers.h"
#include "core/masks.h"
#include "core/options.h"
#include "core/param_parser.h"
#include "core/printers.h"
#include "core/read_ahead.h"
#include "core/status_line.h"
#include "core/strings.h"
#include "toolcmd/tool_output.h"

namespace {

const int kLineLimit = 4096;
// A read of at least 4086 characters without a line end is taken as a piece of a longer line; a
// shorter one passes silently as a last line that has no line end.
const int kPieceLength = kLineLimit - 10;

// With no pattern in the row nothing can refuse a line, so every line matches.
bool lineMatches(const char *line) {
  for (int column = 0; gGrepPatterns.hasText(column); column++)
    if (!findText(line, gGrepPatterns.text(column), gOptions.caseSensitive, nullptr)) return false;
  return true;
}

// The lines with their prefix, header and marks for one file.
struct HitPrinter {
  Coi *item;
  bool headerShown;

  void header() {
    if (headerShown || gOptions.noFileNames || gOptions.pure) return;
    headerShown = true;
    if (gCommandChain.collectText)
      addChainFileHeader(item->name(), 2);
    else
      printConsoleFileHeader(item->name());
  }

  // The prefix before the line; false when there is none.
  bool prefix(unsigned number) {
    char text[32];
    if (gOptions.tool.findLineNumbers)
      snprintf(text, sizeof text, "   %04u ", number);
    else if (!gOptions.pure)
      strcopy(text, "   ", sizeof text);
    else
      return false;
    if (gCommandChain.collectText) {
      char blanks[32] = "";
      padRight(blanks, sizeof blanks, ' ', static_cast<int>(strlen(text)));
      gCommandChain.addText(text, blanks, 0);
    } else {
      gStatusLine.printf("%s", text);
    }
    return true;
  }

  void hit(const char *line, unsigned number) {
    header();
    bool prefixed = prefix(number);
    if (gOptions.justRc) return;
    char marks[kLineLimit + 1];
    markPatternHits(line, marks, sizeof marks);
    // In the chain the prefix is already an entry, so the line is joined to it; without a prefix
    // the line needs an entry of its own.
    if (!gCommandChain.collectText)
      printColored(line, marks, true);
    else if (prefixed)
      gCommandChain.joinText(line, marks, false);
    else
      gCommandChain.addText(line, marks, 0);
  }
};

void printHitName(const char *name, int hits) {
  char text[kLineLimit + 16];
  if (gOptions.tool.findCountHits)
    snprintf(text, sizeof text, "%05d : %s", hits, name);
  else
    snprintf(text, sizeof text, "%s", name);
  if (!gCommandChain.collectText) {
    printf("%s\n", text);
    return;
  }
  char blanks[kLineLimit + 16] = "";
  padRight(blanks, sizeof blanks, ' ', static_cast<int>(strlen(text)));
  gCommandChain.addText(text, blanks, 0);
}

int findInBinary(Coi *item) {
  if (item->open("rb")) return printWarning("cannot read.20: %s%s\n", item->name(), item->errorText());
  gOptions.filesCounted++;
  BinaryTextExtractor extractor(item);
  extractor.run(kExtractSearch);
  item->close();
  return 0;
}

}  // namespace

void markPatternHits(const char *line, char *marks, int size) {
  int length = static_cast<int>(strlen(line));
  if (length > size - 1) length = size - 1;
  memset(marks, ' ', length);
  marks[length] = 0;
  for (int column = 0; gGrepPatterns.hasText(column); column++) {
    const char *pattern = gGrepPatterns.text(column);
    int patternLength = static_cast<int>(strlen(pattern));
    int offset = 0;
    // Each search starts behind the previous hit, so hits do not overlap: "ab" in "xabab" is found
    // at 1, then from 3 at offset 0, marking columns 1 to 4. An empty pattern is passed over, as
    // it would never move the position on.
    for (int from = 0; patternLength && from < length &&
                       findText(line + from, pattern, gOptions.caseSensitive, &offset);
         from += offset + patternLength) {
      int start = from + offset;
      // The search sees the whole line even when marks is shorter, so a hit may run past the last
      // column.
      for (int i = start; i < start + patternLength && i < length; i++) marks[i] = 'i';
    }
  }
}

int findInFile(Coi *item) {
  gStatusLine.setInfo("%u files, %u dirs", static_cast<unsigned>(gOptions.filesCounted),
                      static_cast<unsigned>(gOptions.dirsCounted));
  gStatusLine.set("scan ", item->name(), nullptr, 2);
  WholeFileHold hold(item);
  if (item->isBinaryFile()) return findInBinary(item);
  if (item->open("r")) return printWarning("cannot read.21: %s%s\n", item->name(), item->errorText());
  gOptions.filesCounted++;
  char line[kLineLimit + 2] = {};
  HitPrinter printer = {item, false};
  unsigned number = 0;
  int hits = 0;
  bool warned = false;
  for (int length; (length = item->readLine(line, kLineLimit)) > 0;) {
    gOptions.tool.linesRead++;
    number++;
    if (line[length - 1] == '\n') {
      line[--length] = 0;
    } else if (length >= kPieceLength && !warned) {
      warned = true;
      printWarning("max line length %d reached, splitting input line(s) in file %s\n", kPieceLength, item->name());
    }
    if (!lineMatches(line)) continue;
    gOptions.tool.hitFound = 1;
    if (gCommandChain.collectFiles) {
      gCommandChain.addOutFile(item);
      break;
    }
    if (gOptions.namesOnly) {
      hits++;
      // One hit is enough to list the name; only a count needs the rest of the file.
      if (!gOptions.tool.findCountHits) break;
      continue;
    }
    printer.hit(line, number);
    if (gOptions.firstHit) break;
  }
  item->close();
  if (gOptions.namesOnly && hits) printHitName(item->name(), hits);
  return 0;
}
