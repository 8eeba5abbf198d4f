/*
 * Decides whether the current line passes: 0 yes, 1 no, 9 after an error. The entries are walked
 * in order and collect their findings in a LineVerdict, hits of positive patterns and block
 * markers are coloured on the way, and decide weighs the findings at the end. Two things outlast a
 * line: the block depths in FilterBlocks, which the caller must hand in again with the next line,
 * and the lines remembered in gFilterKeys for -unique.
 */
#include "toolcmd/filter_selection.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/masks.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"
#include "toolcmd/filter_entries.h"
#include "toolcmd/filter_line.h"

KeyMap gFilterKeys;

namespace {

// What the entries found on the current line.
struct LineVerdict {
  // drop rejects the line whatever else was found, while stay saves a marker line that the block
  // depth alone would reject.
  bool anyHit, excluded, positives, negatives, drop, stay, plainInclude, starSeen;
};

int caseFlag() { return gOptions.caseSensitive ? kMatchCase : 0; }

bool matchAt(const char *pattern, int flags, int from, int *offset, int *length) {
  if (!matchstr(gFilterLine + from, pattern, caseFlag() | flags, offset, length)) return false;
  *offset += from;
  return true;
}

// Marks every occurrence; true when there was one.
bool markAll(const char *pattern) {
  bool hit = false;
  int lineLength = static_cast<int>(strlen(gFilterLine));
  for (int from = 0, offset, length; from <= lineLength && matchAt(pattern, 0, from, &offset, &length);) {
    hit = true;
    markAttributes(offset, length, 'i');
    from = offset + (length ? length : 1);
  }
  return hit;
}

bool markOne(const char *pattern, int flags) {
  int offset, length;
  if (!matchAt(pattern, flags, 0, &offset, &length)) return false;
  markAttributes(offset, length, 'i');
  return true;
}

bool matches(const char *pattern, int flags) {
  int offset, length;
  return matchAt(pattern, flags, 0, &offset, &length);
}

bool isBlankLine() {
  for (const char *c = gFilterLine; *c; c++)
    if (!isspace(static_cast<unsigned char>(*c))) return false;
  return true;
}

void traceEntry(const char *word, const char *pattern) { fprintf(stderr, " %s\"%s\"", word, pattern); }

// -unique: a kept line or a new one passes, a line seen before is excluded. Like the empty-
// and blank-line filters it only excludes: with positive entries a line must still hit one.
bool uniqueExcludes(char **arguments, int from, int end, LineVerdict &v) {
  bool keep = false;
  // The keep entries count only when they stand behind -unique in the list.
  for (int i = from; i < end && !keep; i++) {
    const char *entry = arguments[i];
    if (!strcmp(entry, "-keep-empty"))
      keep = !gFilterLine[0];
    else if (!strcmp(entry, "-keep-blank"))
      keep = gFilterLine[0] && isBlankLine();
    else if (!strcmp(entry, "-keep") && i + 1 < end)
      keep = findText(gFilterLine, arguments[++i], gOptions.caseSensitive, nullptr);
  }
  if (keep || !gFilterKeys.has(gFilterLine)) {
    // The line is remembered at once, even if a later entry rejects it, so its next appearance
    // counts as a repeat. Kept lines are not stored.
    if (!keep) gFilterKeys.put(gFilterLine, nullptr);
    return false;
  }
  v.excluded = true;
  return true;
}

void endWithoutStart(bool include, const char *entry, const char *fileName, unsigned lineNumber) {
  if (include)
    printError("filter -inc: found end of block without start: %s", gFilterLine);
  else
    printError("filter %s found end of block without start: %s", entry, gFilterLine);
  printNote("file %s line %u\n", fileName ? fileName : "", lineNumber);
  printNote("add option -nocheck to ignore unexpected block endings.\n");
}

// One -inc, -cut or -ex block on the current line; 0, or 9 after an error.
int applyBlock(char **arguments, int at, LineVerdict &v, FilterBlocks &blocks, const char *fileName,
               unsigned lineNumber) {
  const char *entry = arguments[at], *from = arguments[at + 1], *until = arguments[at + 3];
  bool include = startsWith(entry, "-inc"), keepMarkers = strlen(entry) > 4 && entry[4] == '-';
  if (strcmp(arguments[at + 2], "to")) {
    if (include) return printError("filter -inc: missing \"to\" keyword") + 9;
    return printError("filter %s: missing \"to\" keyword", entry) + 9;
  }
  bool fromStar = !strcmp(from, "*"), untilStar = !strcmp(until, "*");
  // -cut and -ex share one depth, and so do several -inc entries, so the blocks of different
  // entries add to the same count.
  int32_t &depth = include ? blocks.includeDepth : blocks.cutDepth;
  bool dropMarker = include ? keepMarkers : !keepMarkers;  // "-inc-" drops its markers, "-cut-" keeps them
  if (fromStar || untilStar) {
    if (v.starSeen) {
      printError("filter %s: only one -inc or -cut with * allowed", entry);
      return printNote("... you may try \"+filter %s\" instead of \"%s\".\n", entry, entry) + 9;
    }
    v.starSeen = true;
    const char *marker = fromStar ? until : from;
    if (!include && fromStar) blocks.cutStar |= 1;
    if (depth == 0 && markOne(marker, 0)) {
      // -1 means the marker has been passed: being neither 0 nor positive, it stops a second
      // search and does not count as an open cut in decide.
      depth = -1;
      if (!include && fromStar) blocks.cutStar |= 2;
      v.drop = v.drop || dropMarker;
      return 0;
    }
    // Before the marker an include from the start and a cut to the end pass lines; after it the others.
    bool passes = (depth == 0) == (include == fromStar);
    // With "-inc * to END" lines pass while the depth is 0 and are dropped once it is -1; "-cut *
    // to END" works the other way round.
    v.drop = v.drop || !passes;
    return 0;
  }
  if (include) v.plainInclude = true;
  // The start is tested first, so a line that holds both markers opens a block and its end marker
  // is not looked at.
  if (markOne(from, 0)) {
    depth++;
    if (include && keepMarkers) v.drop = true;
    // The depth already counts this line as inside the cut, so the marker needs stay to survive.
    if (!include && keepMarkers) v.stay = true;
    return 0;
  }
  if (!markOne(until, 0)) return 0;
  // On the end line the depth may already be back at 0: -inc then needs stay to keep the line, and
  // -cut needs drop to remove it.
  if (depth > 0) {
    depth--;
    if (include && !keepMarkers) v.stay = true;
    if (!include && !keepMarkers) v.drop = true;
    return 0;
  }
  if (gOptions.noCheck) return 0;
  endWithoutStart(include, entry, fileName, lineNumber);
  return 9;
}

// One positive or negative pattern entry; true when the remaining entries are not examined.
bool applyPattern(const char *entry, bool first, bool trace, LineVerdict &v) {
  struct Rule {
    const char *prefix;
    int skip;
    bool positive, required, all;
    int flags;
    bool stopOnHit;  // a hit ends the examination (anchored negatives)
    const char *word;
  };
  // The prefixes match the pattern entries in the selection list of classifyFilterEntry; one known
  // there but not here would be passed over without effect. The number is the length of the
  // prefix, where the pattern begins.
  static const Rule kRules[] = {
      {"-ls+", 4, true, false, false, kMatchAtStart, false, "LINE START "},
      {"-le+", 4, true, false, false, kMatchAtEnd, false, "LINE END "},
      {"+ls+", 4, true, true, false, kMatchAtStart, false, "LINE MUST START "},
      {"-ls!", 4, false, false, false, kMatchAtStart, true, "NOT "},
      {"-ls:", 4, false, false, false, kMatchAtStart, true, "NOT "},
      {"-le!", 4, false, false, false, kMatchAtEnd, true, "NOT "},
      {"-le:", 4, false, false, false, kMatchAtEnd, true, "NOT "},
      {"-+", 2, true, false, true, 0, false, "OR "},
      {"++", 2, true, true, true, 0, false, "AND "},
      {"-!", 2, false, false, false, 0, false, "NOT "},
      {"-:", 2, false, false, false, 0, false, "NOT "}};
  for (const Rule &r : kRules) {
    if (!startsWith(entry, r.prefix)) continue;
    const char *pattern = entry + r.skip;
    if (trace) {
      if (!strcmp(r.prefix, "-+"))
        traceEntry(first ? "OPTIONAL " : "OR ", pattern);
      else if (!strcmp(r.prefix, "++"))
        traceEntry(first ? "" : "AND ", pattern);
      else if (r.positive && !r.required && !first)
        fprintf(stderr, " OR %s\"%s\"", r.word, pattern);
      else
        traceEntry(r.word, pattern);
    }
    if (!r.positive) {
      v.negatives = true;
      bool hit = matches(pattern, r.flags);
      if (hit) v.excluded = true;
      // After an unanchored negative the later entries are still examined, but none of them can
      // clear excluded.
      return hit && r.stopOnHit;
    }
    v.positives = true;
    bool hit = r.all ? markAll(pattern) : markOne(pattern, r.flags);
    if (hit) v.anyHit = true;
    // One missing required pattern is enough: with -+foo ++bar the line "foo" has a hit from the
    // first entry, yet the second excludes it.
    if (!hit && r.required) v.excluded = true;
    return !hit && r.required && r.flags;  // a failed "+ls+" ends the examination
  }
  return false;
}

// The order is the precedence: block results come before the patterns, so a pattern hit cannot
// bring back a line inside a cut. Without positive entries, a line the blocks let through passes
// unless it was excluded.
int decide(const LineVerdict &v, const FilterBlocks &blocks) {
  if (blocks.cutDepth > 0 && !v.stay) return 1;
  if (v.drop) return 1;
  if (v.plainInclude && blocks.includeDepth == 0 && !v.stay) return 1;
  if (v.positives) return v.anyHit && !v.excluded ? 0 : 1;
  return v.excluded ? 1 : 0;
}

}  // namespace

int applyFilterPatterns(char **arguments, int start, int count, bool trace, FilterBlocks &blocks, const char *fileName,
                        unsigned lineNumber) {
  LineVerdict v = {};
  int end = start + count;
  bool first = true, stopped = false;
  // Once stopped, the later entries are not looked at, block markers included, so their depths do
  // not move on that line.
  for (int i = start; i < end && !stopped; i++) {
    const char *entry = arguments[i];
    FilterEntry kind = classifyFilterEntry(entry);
    if (kind.kind == kFilterBlock) {
      if (end - i < 4) return 9;
      if (applyBlock(arguments, i, v, blocks, fileName, lineNumber)) return 9;
      i += kind.parameters;
      continue;
    }
    if (kind.kind == kFilterSelection && kind.parameters == 0) {
      if (!strcmp(entry, "-no-empty-lines") || !strcmp(entry, "-no-blank-lines")) {
        bool empty = entry[4] == 'e' ? !gFilterLine[0] : isBlankLine();
        v.excluded = v.excluded || empty;
        stopped = empty;
      } else if (!strcmp(entry, "-unique") || !strcmp(entry, "-global-unique")) {
        stopped = uniqueExcludes(arguments, i + 1, end, v);
      } else if (!startsWith(entry, "-keep-")) {
        stopped = applyPattern(entry, first, trace, v);
        first = false;
      }
      // A -keep- entry does nothing at its own place, as uniqueExcludes has read ahead to it.
      continue;
    }
    // Passing over the parameters keeps a -keep pattern such as "-+x" from being taken for an
    // entry.
    i += kind.parameters;
  }
  if (trace) fprintf(stderr, v.positives || v.negatives ? "]\n" : " ALL LINES: no filters given.]\n");
  return decide(v, blocks);
}
