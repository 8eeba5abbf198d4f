// The chain state between chained file-tool commands.
#include "core/command_chain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "core/coi.h"
#include "core/console.h"
#include "core/file_helpers.h"
#include "core/init_order.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"

PXK_LIB_GLOBAL CommandChain gCommandChain;

// Longest line or file name handled in one piece; what exceeds it is cut off.
static const int kPieceSize = 4096;

// Creates only what is missing, so a repeated call keeps existing lists and their contents.
int CommandChain::init() {
  if (!inFiles) inFiles = new (std::nothrow) CoiTable();
  if (!outFiles) outFiles = new (std::nothrow) CoiTable();
  if (!inText) inText = new (std::nothrow) StringPipe();
  if (!outText) outText = new (std::nothrow) StringPipe();
  joinLine[0] = joinAttributes[0] = 0;
  if (!inFiles || !outFiles || !inText || !outText) return printError("out of memory: command chain\n") + 9;
  return 0;
}

// Empties the lists and pipes but keeps the objects, so the chain can run again without init. The
// null tests allow a call before init.
void CommandChain::reset() {
  collectFiles = useFiles = collectText = useText = 0;
  textToFiles = filesToText = 0;
  overflowReported = 0;
  for (CoiTable *files : {inFiles, outFiles})
    if (files) files->clear();
  for (StringPipe *text : {inText, outText})
    if (text) text->reset();
}

void CommandChain::free() {
  delete inFiles;
  delete outFiles;
  delete inText;
  delete outText;
  // The nulls make a second call harmless and let init build everything anew.
  inFiles = outFiles = nullptr;
  inText = outText = nullptr;
}

int CommandChain::addOutFile(Coi *item) { return outFiles ? outFiles->add(item, -1) : 9; }

Coi *CommandChain::inFile(int index) {
  if (!inFiles) return nullptr;
  return inFiles->get(index, __LINE__);
}

void CommandChain::dumpInputs() {
  // Only the inputs that the current command uses are printed, text before files.
  if (useText && inText) {
    printf("[indata]\n");
    for (int i = 0; i < inText->size(); i++) {
      const char *attributes = nullptr;
      const char *text = inText->getLine(i, __LINE__, &attributes);
      printColored(text ? text : "", attributes ? attributes : "", true);
    }
  }
  if (useFiles && inFiles) {
    printf("[infiles]\n");
    for (int i = 0; i < inFiles->size(); i++)
      if (Coi *item = inFiles->get(i, __LINE__)) printf("%s\n", item->name());
  }
}

int CommandChain::addText(const char *text, const char *attributes, int mode) {
  if (!outText) return 9;
  if (!attributes) attributes = "";
  // An empty text must be added here, since the loop below would produce no line for it.
  if (mode == 0 || !*text) return outText->addLine(text, attributes);
  int attributeLength = static_cast<int>(strlen(attributes));
  int rc = 0;
  // Each LF ends a piece, and empty pieces count: "a\n\nb" adds "a", an empty line and "b".
  for (const char *piece = text; *piece;) {
    int length = static_cast<int>(strcspn(piece, "\n"));
    int offset = static_cast<int>(piece - text);
    char line[kPieceSize + 1], lineAttributes[kPieceSize + 1] = "";
    strcopy(line, piece, (length < kPieceSize ? length : kPieceSize) + 1);
    cutLineEnd(line);
    int lineLength = static_cast<int>(strlen(line));
    // Attributes are indexed like the whole text, LFs included: in "ab\ncd" the line "cd" starts
    // at offset 3 and needs five attributes. If they don't reach its end, the line goes without.
    if (attributeLength >= offset + lineLength) strcopy(lineAttributes, attributes + offset, lineLength + 1);
    // A failed line is remembered, but the rest are still tried.
    if (outText->addLine(line, lineAttributes)) rc = 9;
    piece += length;
    if (*piece) piece++;
  }
  if (mode == 2 && text[strlen(text) - 1] == '\n' && outText->addLine("", "")) rc = 9;
  return rc;
}

// Copies the last output line and its attributes into the join buffers, appends there and writes
// the result back with setLine.
int CommandChain::joinText(const char *text, const char *attributes, bool newLine) {
  if (!outText) return 9;
  // An empty pipe has no last line to extend, so it gets an empty one even when no new line was
  // asked for.
  if ((outText->size() == 0 || newLine) && outText->addLine("", "")) return 9;
  int last = outText->size() - 1;
  if (last < 0) return printError("internal 200706102039") + 9;
  const char *lastAttributes = nullptr;
  const char *lastText = outText->getLine(last, __LINE__, &lastAttributes);
  strcopy(joinLine, lastText ? lastText : "", kJoinSize - 10);
  strcopy(joinAttributes, lastAttributes ? lastAttributes : "", kJoinSize - 10);
  int lineLength = static_cast<int>(strlen(joinLine));
  int textLength = static_cast<int>(strlen(text));
  // The joined line may have 4095 characters: 4000 plus 95 fits, 4000 plus 96 is refused and
  // leaves the stored line unchanged. The error appears once until reset clears the flag.
  if (lineLength + textLength > kJoinSize - 11) {
    if (!overflowReported) {
      overflowReported = 1;
      printError("line buffer overflow: cannot join \"%s\" and following\n", text);
      printNote("buffered lines may have %d characters max.\n", kJoinSize - 20);
    }
    return 1;
  }
  // Attributes stay in step with the text: blanks (the default colour) fill any gap.
  joinAttributes[lineLength < kJoinSize ? lineLength : kJoinSize - 1] = 0;
  padRight(joinAttributes, kJoinSize, ' ', lineLength);
  strcat(joinLine, text);
  // The length limit drops attributes that reach beyond the added text.
  strncat(joinAttributes, attributes ? attributes : "", textLength);
  padRight(joinAttributes, kJoinSize, ' ', lineLength + textLength);
  return outText->setLine(last, joinLine, joinAttributes);
}

void textToFileList() {
  CommandChain &chain = gCommandChain;
  if (!chain.inFiles) return;
  for (int i = 0; chain.inText && i < chain.inText->size(); i++) {
    const char *text = chain.inText->getLine(i, __LINE__, nullptr);
    char name[kPieceSize + 1];
    strcopy(name, text ? text : "", sizeof name);
    int length = static_cast<int>(strlen(name));
    // A line end left in the name would make it a different file name.
    if (length && name[length - 1] == '\n') name[length - 1] = 0;
    Coi *item = new (std::nothrow) Coi(name, nullptr);
    if (!item) continue;
    chain.inFiles->add(item, -1);
    // The list stored its own copy, so the temporary item goes.
    Coi::destroy(item);
  }
  // The text is now held as names; emptying the pipe leaves one form of the input only.
  if (chain.inText) chain.inText->reset();
  if (gOptions.verbose) printf("[chain converts text data to filename list]\n");
  chain.useFiles = 1;
  chain.useText = 0;
}

static void filesToTextLines(CommandChain &chain) {
  for (int i = 0; i < chain.inFileCount(); i++)
    if (Coi *item = chain.inFiles->get(i, __LINE__)) chain.inText->addLine(item->name(), "");
  // The message must come before the clear, as it reports the list's count.
  if (gOptions.verbose) printf("[chain converts filename list to text data, %d records]\n", chain.inFileCount());
  chain.inFiles->clear();
  chain.useFiles = 0;
  chain.useText = 1;
}

// Turns the finished command's output into the next one's input, then converts between names and
// lines where this was requested or the input kind is empty.
int swapChainBuffers(const char *nextCommand) {
  CommandChain &chain = gCommandChain;
  if (!chain.inFiles || !chain.inText) return printError("command chain not initialised\n") + 9;
  // Swapping pointers passes the results on without copying; the old inputs are emptied and serve
  // as the next outputs.
  std::swap(chain.inFiles, chain.outFiles);
  chain.outFiles->clear();
  // What the last command collected is what the next one uses.
  chain.useFiles = chain.collectFiles;
  std::swap(chain.inText, chain.outText);
  chain.outText->reset();
  chain.useText = chain.collectText;
  chain.collectFiles = chain.collectText = 0;
  int files = chain.inFileCount();
  int lines = chain.inText->size();
  // When both kinds were collected, the one with data wins. Data in both ends the whole program
  // with code 9.
  if (chain.useFiles && chain.useText) {
    if (files && lines) {
      printError("command chaining: cannot use text data AND filename list in parallel.\n");
      exit(9);
    }
    if (lines) chain.useFiles = 0;
    if (files) chain.useText = 0;
  }
  if (gOptions.verbose)
    printf("[chain swaps out and in, text2files=%d files2text=%d]\n", chain.textToFiles, chain.filesToText);
  // The requests are taken over and cleared at once, so they hold for this step only, even when it
  // fails.
  bool toFiles = chain.textToFiles, toText = chain.filesToText;
  chain.textToFiles = chain.filesToText = 0;
  if (toFiles && toText) return printError("command chaining stopped: cannot execute text2files AND files2text\n") + 9;
  if (!toFiles && !toText) {
    // With no explicit request, an empty text input is filled from the names, and below an empty
    // file list from the text lines.
    if (chain.useText && !chain.useFiles && !lines) {
      toText = true;
      if (gOptions.verbose) printf("[chain autoselects ftt from %d filenames.]\n", files);
    } else if (chain.useFiles && !chain.useText && !files) {
      toFiles = true;
      if (gOptions.verbose) printf("[chain autoselects ttf from %d text lines.]\n", lines);
    }
  }
  if (toText) filesToTextLines(chain);
  if (toFiles) {
    if (!lines) return (gOptions.quiet ? 0 : printNote("chaining stops before %s: no more filenames\n", nextCommand)) + 1;
    textToFileList();
  }
  // The counts are fetched anew, since a conversion above may have changed them.
  if (gOptions.verbose && chain.useFiles) printf("[chain passes %d files to %s]\n", chain.inFileCount(), nextCommand);
  if (gOptions.verbose && chain.useText) printf("[chain passes %d text lines to %s]\n", chain.inText->size(), nextCommand);
  return 0;
}
