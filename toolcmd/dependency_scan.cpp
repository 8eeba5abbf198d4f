/*
 * Finds which files mention which other files by plain text search and prints the chains that
 * follow. The targets are gathered first, because their names also fill the character set that
 * compaction relies on; then each source is loaded, normalised and searched, and a hit goes into
 * the column of its target. Listing walks those columns backwards: it looks for targets that have
 * the current name among their references and recurses into them. Names on both sides pass through
 * the same folding, so plain string comparison is enough. A result of 9 ends the scan or the
 * listing.
 */
#include "toolcmd/dependency_scan.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/coi.h"
#include "core/command_chain.h"
#include "core/file_helpers.h"
#include "core/file_status.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/status_line.h"
#include "core/strings.h"
#include "core/tree_walker.h"
#include "core/wide_paths.h"
#include "toolcmd/tool_output.h"

NamedArray gRefDst("RefDst");
StringTable gScanSources;
StringTable gScanSourceExts;

namespace {

const int kRows = 2 + kMaxRefsPerTarget;
// A reference name that ends at a tab may have up to 196 characters, and a longer one is an error.
// An entry without a tab is cut to 190 instead.
const int kNameLimit = 196;
const int kWholeLimit = 190;
const uint8_t kGap = 0xFF;

// Indexed by the unsigned byte value and filled from the folded target names, so without "-case"
// it holds the lower-case forms.
bool gTargetChars[256];

// Row 0 has one cell per target, so its length is the number of targets; before the first target
// there is no row to ask.
int targetCount() { return gRefDst.rowCount ? gRefDst.rowSize(0) : 0; }

// Target names, source names and list entries must all pass through here before they are compared.
void foldName(char *name) {
  toBackslashes(name);
  if (!gOptions.caseSensitive) changeCase(name, 2);
}

// The content prepared for the search: compacted to runs of target characters, or with
// zero bytes as blanks, '/' as '\' and, without "-case", lower-cased.
void prepareContent(char *content, int64_t size) {
  bool fold = !gOptions.caseSensitive;
  if (gOptions.tool.depCompact) {
    int64_t used = 0;
    bool inGap = false;
    // Compacts in place, which works because used never passes i. A whole run of other characters
    // leaves one gap byte, so texts on either side of it cannot join into a false hit: with the
    // target "a.h", the content <"a.h"; > becomes gap, a.h, gap.
    for (int64_t i = 0; i < size; i++) {
      uint8_t c = static_cast<uint8_t>(content[i]);
      if (fold) c = static_cast<uint8_t>(tolower(c));
      if (gTargetChars[c]) {
        content[used++] = static_cast<char>(c);
        inGap = false;
      } else if (!inGap) {
        content[used++] = static_cast<char>(kGap);
        inGap = true;
      }
    }
    content[used] = 0;
    return;
  }
  for (int64_t i = 0; i < size; i++) {
    char &c = content[i];
    // A zero byte would end the strstr search early and hide everything behind it.
    if (!c) c = ' ';
    if (c == '/') c = '\\';
    if (fold) c = static_cast<char>(tolower(static_cast<uint8_t>(c)));
  }
}

// The text searched for a target: its name part with depMatchNamePart, without the
// extension with depStripExtension.
void searchedText(const char *target, char *out, int size) {
  const char *part = target;
  if (gOptions.tool.depMatchNamePart) {
    const char *slash = strrchr(target, '\\');
    if (slash) part = slash + 1;
    if (gOptions.debug) printf("REL *%s* \n", part);
  }
  strcopy(out, part, size);
  if (gOptions.tool.depStripExtension) {
    char *dot = strrchr(out, '.');
    if (dot) *dot = 0;
    if (gOptions.debug) printf("BAS *%s* \n", out);
  }
}

// Records a hit of target i at hit within content.
int recordHit(int i, const char *content, const char *hit, int searchedLength, const char *searched,
              const char *sourceName, const char *root) {
  // The count goes on rising past the ten stored references, so readers of row 1 have to cap it
  // before they use it as a row index.
  int previous = gRefDst.numAt(1, i, __LINE__);
  gRefDst.setNum(1, i, previous + 1);
  const char *start = hit, *end = hit + searchedLength;
  while (start > content && isDepWordChar(static_cast<uint8_t>(start[-1]))) {
    start--;
    if (*start == ':') break;
  }
  while (*end && isDepWordChar(static_cast<uint8_t>(*end))) end++;
  const char *source = sourceName;
  if (gOptions.relativeNames && !(source = relativeToFirstRoot(sourceName, root))) return 9;
  if (previous >= kMaxRefsPerTarget) {
    gOptions.tool.depOverflow = 1;
    return 0;
  }
  // The first hit goes to row 2, the tenth to row 11. Without detail the entry is the source name
  // alone, without a tab.
  if (!gOptions.tool.depDetail) return gRefDst.setText(previous + 2, i, source);
  char line[3 * 4096];
  int wordLength = static_cast<int>(end - start);
  if (wordLength == searchedLength)
    snprintf(line, sizeof line, "%s\t%s\t[by text \"%.*s\"]", source, gRefDst.textAt(0, i), wordLength, start);
  else
    snprintf(line, sizeof line, "%s\t%s\t[by text \"%s\" within \"%.*s\"]", source, gRefDst.textAt(0, i), searched,
             wordLength, start);
  return gRefDst.setText(previous + 2, i, line);
}

void writeName(const char *name) {
  if (gOptions.tool.depToChainFiles && gCommandChain.collectFiles) {
    addChainOutFileName(name, nullptr);
    return;
  }
  chainPrintfAttr(gCommandChain, ' ', 0, "%s", name);
}

}  // namespace

// The test for zero is needed because strchr also finds the terminator of its list, which would
// carry the widening in recordHit past the end of the content.
bool isDepWordChar(unsigned char c) { return isalnum(c) || (c && strchr("#-./:\\_", c)); }

bool isInStringTable(const StringTable &table, const char *text) {
  for (int i = 0; i < table.size(); i++)
    if (!strcmp(table.items[i], text)) return true;
  return false;
}

void clearDependencyScan() {
  gRefDst.clear();
  gScanSources.clear();
  gScanSourceExts.clear();
  memset(gTargetChars, 0, sizeof gTargetChars);
  gOptions.tool.depOverflow = 0;
}

// Adds one column: all twelve rows get a cell, so that one index addresses the same target in
// every row and recordHit can set cells that already exist.
int collectDepTargets(Coi *item) {
  gStatusLine.setInfo("%u targets", static_cast<unsigned>(targetCount() + 1));
  gStatusLine.set("scan", item->name(), nullptr, 2);
  const char *source = item->name();
  if (gOptions.relativeNames && item->rootRelName()) source = item->rootRelName();
  char name[4097];
  strcopy(name, source, sizeof name);
  foldName(name);
  for (const char *c = name; *c; c++) gTargetChars[static_cast<uint8_t>(*c)] = true;
  while (gRefDst.rowCount < kRows)
    if (gRefDst.addRow(__LINE__)) return 9;
  if (gRefDst.addTextToRow(0, name) || gRefDst.addNumToRow(1, 0, __LINE__)) return 9;
  for (int row = 2; row < kRows; row++)
    if (gRefDst.addTextToRow(row, "")) return 9;
  return 0;
}

int collectDepSources(const char *name) {
  gStatusLine.setInfo("%u sources", static_cast<unsigned>(gScanSources.size() + 1));
  gStatusLine.set("scan", name, nullptr, 2);
  if (gScanSources.insert(name, -1)) return 9;
  if (gOptions.tool.depCollectExts) return gScanSourceExts.insert(name, -1);
  return 0;
}

// A file that is too large or cannot be read is reported and passed over with the result of the
// message call; an empty one gives 0 without a message.
int scanFileForTargets(const char *sourceName, const char *root, int number, int count) {
  if (userAbort(false, false)) return 9;
  gStatusLine.setInfo("%d files of %d", number, count);
  gStatusLine.setWithProgress("scan", sourceName, count, number, "files");
  if (gOptions.debug) gStatusLine.finish(0);
  int64_t size = getFileSize(sourceName);
  if (size <= 0) return 0;
  if (size >= gOptions.tool.depMaxFileSize) return printWarning("file too large, skipping: %s\n", sourceName);
  FILE *file = openFile(sourceName, "rb");
  if (!file) return printError("cannot read.8: %s\n", sourceName);
  char *content = static_cast<char *>(malloc(static_cast<size_t>(size) + 10));
  if (!content) {
    fclose(file);
    return printError("cannot read: %s (%d %d)\n", sourceName, 0, static_cast<int>(size));
  }
  MemFreeGuard guard(content);
  int64_t got = static_cast<int64_t>(fread(content, 1, static_cast<size_t>(size), file));
  fclose(file);
  if (got != size) return printError("cannot read: %s (%d %d)\n", sourceName, static_cast<int>(got), static_cast<int>(size));
  content[size] = 0;
  prepareContent(content, size);
  char self[4097];
  strcopy(self, sourceName, sizeof self);
  foldName(self);
  for (int i = 0; i < targetCount(); i++) {
    const char *target = gRefDst.textAt(0, i);
    // A file that names itself is not its own dependency.
    if (!target || !strcmp(target, self)) continue;
    char searched[4097];
    searchedText(target, searched, sizeof searched);
    // An empty search text would match every file; it arises when the extension is stripped from a
    // name part such as ".cfg". Only the first hit counts, so row 1 holds the number of sources,
    // not of occurrences.
    const char *hit = searched[0] ? strstr(content, searched) : nullptr;
    if (hit && recordHit(i, content, hit, static_cast<int>(strlen(searched)), searched, sourceName, root)) return 9;
  }
  return 0;
}

// A reference entry's source name ends at its first tab, or with the entry. Names are
// compared in the form the targets are kept in (lower-cased unless "-case").
int listDependencies(StringTable &visited, const char *entry, int depth, bool printStart, uint8_t *separatorState) {
  int nameLength = static_cast<int>(strcspn(entry, "\t"));
  if (entry[nameLength] && nameLength > kNameLimit)
    return printError("buffer overflow #ld01 %d %d\n", kNameLimit, nameLength) + 9;
  int keep = entry[nameLength] ? nameLength : nameLength < kWholeLimit ? nameLength : kWholeLimit;
  char current[kNameLimit + 1];
  strcopy(current, entry, keep + 1);
  if (depth > 0 || printStart) {
    writeName(current);
    *separatorState |= 1;
  }
  // The start name is made relative like the recorded sources, but after printing, so the output
  // shows it as given.
  if (depth == 0 && gOptions.relativeNames) {
    const char *relative = relativeToFirstRoot(current, nullptr);
    if (!relative) return 9;
    strcopy(current, relative, sizeof current);
  }
  foldName(current);
  // Marked before the recursion, so two files that mention each other do not recurse without end.
  visited.insert(current, -1);
  for (int i = 0; i < targetCount(); i++) {
    int hits = gRefDst.numAt(1, i, __LINE__);
    int stored = hits < kMaxRefsPerTarget ? hits : kMaxRefsPerTarget;
    for (int k = 0; k < stored; k++) {
      const char *reference = gRefDst.hasTextAt(k + 2, i) ? gRefDst.textAt(k + 2, i) : nullptr;
      if (!reference) return printError("internal: unexpected NULL in RefDst %d %d %d\n", k, i, hits) + 9;
      int sourceLength = static_cast<int>(strcspn(reference, "\t"));
      if (sourceLength > kNameLimit) return printError("buffer overflow #ld02 %d %d\n", kNameLimit, sourceLength) + 9;
      char source[kNameLimit + 1];
      strcopy(source, reference, sourceLength + 1);
      foldName(source);
      const char *target = gRefDst.textAt(0, i);
      if (strcmp(source, current) || isInStringTable(visited, target)) continue;
      // The tab bit is used up by the first separator. Starting with state 2 and printStart, a
      // chain from a to b to c comes out as a, tab, b, blank, c.
      if (*separatorState & 1) {
        writeName((*separatorState & 2) ? "\t" : " ");
        *separatorState &= ~3;
      }
      if (listDependencies(visited, target, depth + 1, printStart, separatorState)) return 9;
      // One matching reference is enough to reach this target.
      break;
    }
  }
  return 0;
}
