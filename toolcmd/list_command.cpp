/*
 * Builds the lines of a file listing and sends each to one destination. The entry points for a
 * file and for a folder add to the totals in gOptions.tool, and printListLine picks the size or
 * the name listing by listMode. That listing formats the columns before the name and calls
 * emitListEntry, which sorts the line into gListedFiles, writes it to the redirected output, hands
 * the file to the chain, or prints it. Folder summaries of the size listing do not pass through
 * emitListEntry and rely on byte and file counts already added up by the caller.
 */
#include "toolcmd/list_command.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/coi.h"
#include "core/command_chain.h"
#include "core/console.h"
#include "core/date_parse.h"
#include "core/file_helpers.h"
#include "core/general_options.h"
#include "core/library_startup.h"
#include "core/options.h"
#include "core/status_line.h"
#include "core/strings.h"
#include "core/tables.h"
#include "core/wide_paths.h"

namespace {

const int kTextSize = 4096;
const char kIndent[] = "                                                                                                ";
// Indentation is the first characters of kIndent, taken by "%.*s", so kIndent must be at least
// this long.
const int kMaxIndent = 10;

int indentOf(int depth) { return depth < kMaxIndent ? depth : kMaxIndent; }

bool isLinkItem(Coi *item) {
  if (item->isNetOrArchive(true)) return false;
  DWORD attributes = pathAttributes(item->name());
  // A failed lookup has to be ruled out first: INVALID_FILE_ATTRIBUTES has every bit set and would
  // pass for a link.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

const char *refPrefix(unsigned refFlags) {
  if (gOptions.pure) return "";
  // The strongest difference wins: flags 3, time and content, give only "[dif] ".
  if (refFlags & 4) return "[add] ";
  if (refFlags & 2) return "[dif] ";
  if (refFlags & 1) return "[tim] ";
  return "";
}

// The sort key letter of the list options, or 0: the name key wins over size, size over time.
char sortKey() {
  const ToolOptions &t = gOptions.tool;
  // The sign picks the case of the letter: a listSortSize of -1 gives 's', 1 gives 'S'.
  if (t.listSortName) return t.listSortName > 0 ? 'N' : 'n';
  if (t.listSortSize) return t.listSortSize > 0 ? 'S' : 's';
  if (t.listSortTime) return t.listSortTime > 0 ? 'T' : 't';
  return 0;
}

int colorOf(unsigned flags) {
  // The first match wins, so a hidden link gets the link colour. A content difference alone has no
  // colour and gives -1, which writeListLine also uses to set the colour back.
  if (flags & kListLink) return gColorLink;
  if (flags & kListHidden) return gColorFile;
  if (flags & 4) return gColorWarning;
  if (flags & 1) return gColorTime;
  return -1;
}

int columnWidth() {
  int width = gOptions.tool.listSizeWidth;
  // At most 190, so that the padded column fits the 200 characters of sizeText.
  return width < 1 ? 1 : width > 190 ? 190 : width;
}

// One line of the size listing for a file of at least the minimum size.
int sizeListingLine(const char *prefix, const char *name, Coi *item, unsigned flags, int indent, int64_t size) {
  const ToolOptions &t = gOptions.tool;
  // Without a positive minimum size the size listing has no file lines, only folder summaries.
  if (gOptions.quiet || t.listMinSize <= 0 || size < t.listMinSize) return 0;
  // Units are decimal and cut, not rounded: 2999999 bytes show as 2 mb or 2999 kb.
  long long value = size;
  if (t.listUnit == 'b')
    return emitListEntry(prefix, name, item, flags, "%12lld,              %.*s%s%s", value, indent, kIndent, "", "");
  if (t.listUnit == 'k')
    return emitListEntry(prefix, name, item, flags, "%10lld kb,              %.*s%s%s", value / 1000, indent, kIndent,
                         "", "");
  return emitListEntry(prefix, name, item, flags, "%5lld mb,               %.*s%s%s", value / 1000000, indent,
                       kIndent, "", "");
}

int nameListingLine(const char *prefix, const char *name, Coi *item, unsigned flags, const char *sizeText,
                    const char *timeText) {
  char separator = gOptions.tool.listTabs ? '\t' : ' ';
  switch (gOptions.tool.listLayout) {
    case 0: return emitListEntry(prefix, name, item, flags, "%s%s", "", "");
    case 1: return emitListEntry(prefix, name, item, flags, "%s%c%s%s", sizeText, separator, "", "");
    case 2: return emitListEntry(prefix, name, item, flags, "%s%c%s%s", timeText, separator, "", "");
    // The two-column layouts hold the first column times 256 plus the second: 258 is size (1),
    // then time (2); 513 is the reverse.
    case 258:
      return emitListEntry(prefix, name, item, flags, "%s%c%s%c%s%s", sizeText, separator, timeText, separator, "", "");
    case 513:
      return emitListEntry(prefix, name, item, flags, "%s%c%s%c%s%s", timeText, separator, sizeText, separator, "", "");
    default: return 0;
  }
}

void writeListLine(const char *line, unsigned flags) {
  if (gCommandChain.collectText) {
    gCommandChain.addText(line, "", 0);
    return;
  }
  gStatusLine.clear();
  setTextColor(colorOf(flags));
  printf("%s\n", line);
  setTextColor(-1);
}

}  // namespace

int emitListEntry(const char *prefix, const char *name, Coi *item, unsigned flags, const char *format, ...) {
  char text[kTextSize + 1];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  const char *quote = gQuoteNames ? "\"" : "";
  // A sort key goes before all other destinations, since no line can be written until the last one
  // is known. The line starts with the length of the columns in five digits, 13 characters giving
  // "00013 ".
  if (char key = sortKey()) {
    char line[2 * kTextSize + 32];
    snprintf(line, sizeof line, "%05u %s%s%.*s%s", static_cast<unsigned>(strlen(text)), text, quote, 4006, name,
             quote);
    if (item->setExtraText(line) || gListedFiles.addSorted(item, key, gOptions.caseSensitive)) return 9;
  } else if (gOptions.redirectFile) {
    printLines(gCommandChain, "%s%s%s%s%s", prefix, text, quote, name, quote);
  } else if (gCommandChain.collectFiles) {
    gCommandChain.addOutFile(item);
  } else {
    char line[2 * kTextSize + 32];
    snprintf(line, sizeof line, "%s%s%s%s%s", prefix, text, quote, name, quote);
    writeListLine(line, flags);
  }
  gOptions.tool.listedLines++;
  if (!gOptions.quiet && !gOptions.noHeader) {
    gStatusLine.setInfo("%u files", static_cast<unsigned>(gOptions.tool.listedLines));
    gStatusLine.set("scan", name, nullptr, 2);
  }
  return 0;
}

int printListLine(int depth, Coi *item, bool isDir, unsigned refFlags) {
  // Only the three reference bits are kept, so that a caller's other bits cannot be read as list
  // flags.
  unsigned flags = (refFlags & 7) | (isDir ? kListDir : 0) | (item->isHidden() ? kListHidden : 0) |
                   (isLinkItem(item) ? kListLink : 0);
  const char *name = gOptions.relativeNames ? item->rootRelName() : item->name();
  if (!name) return 9;
  int64_t size = isDir ? 0 : item->size();
  const ToolOptions &t = gOptions.tool;
  char timeText[64], sizeText[200];
  strcopy(timeText, formatTime(item->time(), (t.listCompactTime ? 3 : 0) | (t.listTabs ? 4 : 0)), sizeof timeText);
  if (isDir)
    snprintf(sizeText, sizeof sizeText, "%*s", columnWidth(), "[dir]");
  else
    snprintf(sizeText, sizeof sizeText, "%*lld", columnWidth(), static_cast<long long>(size));
  const char *prefix = refPrefix(refFlags);
  if (t.listMode == 1) return sizeListingLine(prefix, name, item, flags, indentOf(depth), size);
  if (t.listMode == 2) return nameListingLine(prefix, name, item, flags, sizeText, timeText);
  return 0;
}

int listFileEntry(Coi *item, int depth, int *, int *, int64_t *bytes, int64_t *dirNewest, int64_t *treeNewest,
                  unsigned refFlags) {
  // A line that fails is not counted: the totals below change only after it.
  int rc = printListLine(depth, item, false, refFlags);
  if (rc) return rc;
  int64_t size = item->size(), time = item->time();
  ToolOptions &t = gOptions.tool;
  t.listedFiles++;
  t.listedBytes += size;
  if (item->isHidden()) t.hiddenFiles++;
  // The newest times are only ever raised, so the caller must set start values; a null pointer
  // leaves that result out.
  if (dirNewest && time > *dirNewest) *dirNewest = time;
  if (treeNewest && time > *treeNewest) *treeNewest = time;
  if (bytes) *bytes += size;
  return 0;
}

int listDirSize(Coi *item, int depth, int files, int, int64_t bytes, int64_t *, int64_t *) {
  ToolOptions &t = gOptions.tool;
  t.listedDirs++;
  if (item->isHidden()) t.hiddenDirs++;
  const char *name = skipDotBackslash(item->name());
  if (t.listMode == 2) {
    if (strcmp(name, ".") && (gOptions.withDirs || gOptions.justDirs)) return printListLine(depth, item, true, 0);
    return 0;
  }
  if (t.listMode != 1 || t.listNoDirSizes) return 0;
  long long value = bytes;
  // Quiet leaves only the total of depth 0, in mb whatever the unit and without regard to the
  // minimum size.
  if (gOptions.quiet) {
    if (depth == 0) printf("%5lld mb %s\n", value / 1000000, name);
    return 0;
  }
  if (bytes < t.listMinSize) return 0;
  char line[kTextSize + 64];
  int indent = indentOf(depth);
  if (t.listUnit == 'b')
    snprintf(line, sizeof line, "%12lld, %5d files, %.*s%s", value, files, indent, kIndent, name);
  else if (t.listUnit == 'k')
    snprintf(line, sizeof line, "%10lld kb, %5d files, %.*s%s", value / 1000, files, indent, kIndent, name);
  else
    snprintf(line, sizeof line, "%5lld mb, %5d files, %.*s%s", value / 1000000, files, indent, kIndent, name);
  if (gCommandChain.collectText) return gCommandChain.addText(line, "", 0);
  if (depth <= t.listColorDepth) setTextColor(gColorFile);
  printf("%s\n", line);
  setTextColor(-1);
  return 0;
}
