/*
 * Turns a parameter text or an argument vector into folder roots, masks, patterns and explicit
 * files, which it leaves in global lists. processFlatDirParms splits a text and hands the vector
 * to processDirParms, which takes leading general options and then goes on to a parameter file,
 * the long syntax or the short one. A parameter file is split in turn and sent through
 * processDirParms again. One ParseState carries the section and flags of one such call, and
 * finalChecks judges them at the end. Failure is answered as 9, success as 0.
 */
#include "core/param_parser.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/chain_commands.h"
#include "core/coi.h"
#include "core/content_cache.h"
#include "core/file_helpers.h"
#include "core/file_set.h"
#include "core/general_options.h"
#include "core/init_order.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"
#include "core/tables.h"

int32_t gTokenCount = 0;
// Set when every token of the last flat text was an absolute path or URL. processDirParms reads it
// through the short syntax but does not set it.
uint8_t gAllAbsolute = 0;
uint8_t gPlusDirMasks = 0;
PXK_LIB_GLOBAL NamedArray gGrepPatterns("grep");
PXK_LIB_GLOBAL NamedArray gIncludeBinaryExts("incbin");

static const int kTextLimit = 4096;
// A parameter file may name further ones, up to this depth; deeper means it names itself.
static const int kMaxParamFileDepth = 8;

// The token copies of the flat text (level 0) and of each open parameter file; their item
// arrays are the argument vectors. They stay until a text of the same level replaces them.
PXK_LIB_GLOBAL static StringTable gTokenLists[kMaxParamFileDepth + 1];
// Parameter files open at the moment. The next one uses gTokenLists[depth + 1], so at depth 7 it
// takes the last slot, 8.
static int gParamFileDepth = 0;

namespace {

// The section decides what a bare word means: words such as -dir and -file switch it, and
// sectionToken acts on it. In kNoSection a bare word is dropped without an error.
enum Section { kNoSection, kDirSection, kFileSection, kPatSection, kAddbinSection, kAnySection, kSubSection };

// State of one processDirParms call. The tokens belong to the caller. The flags can lose bits on
// the way, in nameList, and finalChecks goes by what is left.
struct ParseState {
  const char *command;
  int count;
  char **tokens;
  int flags;
  int *endIndex;
  int section;
  bool fileFirst;   // -file came before -dir
  bool dirSeen;
  bool fileSeen;    // since the last -dir
  bool fileGiven;   // anywhere
  bool patGiven;
  bool addbinGiven;
  bool added;
  int maskResult;   // mask order errors fail the text once it was read whole
};

void collect(ParseState &s, int result) {
  if (result) s.maskResult = 9;
}

// 1 when the token at *index is a general option (taken), 0 when not, 9 after its failure.
int takeOption(ParseState &s, int *index) {
  // An option that was recognised may still have failed, which only gOptionError tells. The index
  // goes by address, and callers carry on one past where it is left.
  if (!processGeneralOption(s.tokens, s.count, index, false)) return 0;
  return gOptionError ? 9 : 1;
}

bool isArchiveToken(const char *token) {
  // The mask test comes first as it needs no item. Without memory for an item the answer is no.
  if (isArchiveMask(token)) return true;
  Coi *item = new (std::nothrow) Coi(token, nullptr);
  if (!item) return false;
  bool entry = item->archiveEntryKind() != 0;
  Coi::destroy(item);
  return entry;
}

bool isUrlToken(const char *token) { return startsWith(token, "http://") || startsWith(token, "ftp://"); }

// Strips the quotes of a quoted token and appends it; counts absolute names (paths and URLs)
// and switches archive mode on for archive tokens when asked.
int addToken(StringTable &list, const char *raw, bool detectArchives, int *absolute) {
  char token[kTextLimit + 1];
  strcopy(token, raw, sizeof token);
  char *text = token;
  int length = static_cast<int>(strlen(text));
  // A quoted "a b" becomes a b, also when the closing quote is missing. A lone quote is kept, and
  // an empty pair gives an empty token.
  if (text[0] == '"' && length > 1) {
    text++;
    length--;
    if (text[length - 1] == '"') text[--length] = 0;
  }
  if (gOptions.debug) printf("token: <<%s>>\n", text);
  if (list.insert(text, -1)) return 9;
  if (absolute && (isAbsolutePath(text) || isUrlToken(text))) ++*absolute;
  // This changes the options while the text is still being split, so archive mode is on before the
  // first token is parsed.
  if (detectArchives && isArchiveToken(text)) setArchiveMode(1, 1);
  return 0;
}

// Splits the text in place: blanks, tabs and line ends separate tokens, a double quote keeps
// them together up to the closing quote, '#' and ';' start remarks.
int tokenize(char *text, StringTable &list, bool detectArchives, int *absolute) {
  char *cursor = text;
  for (;;) {
    // Remarks are recognised only here, where a token may start, so a;b stays one token.
    skipBlanksAndComments(&cursor);
    if (!*cursor) return 0;
    char *start = cursor;
    if (*cursor == '"') {
      char *close = strchr(cursor + 1, '"');
      // Without a closing quote the token runs to the end of the text. After one it still runs on
      // to the next blank, so characters glued to the quote stay in the token.
      cursor = close ? close : cursor + strlen(cursor);
    }
    cursor = skipUntilChars(cursor, " \t\r\n");
    // On the final zero the cursor must not move, or the next round would read past the text.
    if (*cursor) *cursor++ = 0;
    if (addToken(list, start, detectArchives, absolute)) return 9;
  }
}

// An item of that name with one reference for the caller: the cached one, else a new one.
Coi *referencedItem(const char *name) {
  if (Coi *cached = gContentCache.get(name)) return cached;
  Coi *item = new (std::nothrow) Coi(name, nullptr);
  if (!item) {
    printError("out of memory: %s\n", name);
    return nullptr;
  }
  // Matches the reference that comes with a cached item, so callers can release either kind alike.
  item->incref("parms");
  return item;
}

bool isParamFileOption(const char *token) {
  return !strcmp(token, "-fileset") || !strcmp(token, "-view") || startsWith(token, "-from=");
}

int readParamFile(ParseState &s, int index) {
  const char *option = s.tokens[index];
  // In -from=list.txt the name starts after 6 characters; the other two options take the next
  // token.
  const char *name = startsWith(option, "-from=") ? option + 6 : index + 1 < s.count ? s.tokens[index + 1] : nullptr;
  if (!name) return printError("missing filename after %s\n", option) + 9;
  if (gParamFileDepth >= kMaxParamFileDepth)
    return printError("parameter files nested deeper than %d levels: %s\n", kMaxParamFileDepth, name) + 9;
  char *text = loadFile(name, false);
  if (!text) return 9;
  // Each depth has its own list, so the outer vector, which option and name point into, stays
  // valid. Clearing ends the vector of an earlier file at this depth.
  StringTable &list = gTokenLists[gParamFileDepth + 1];
  list.clear();
  int rc = tokenize(text, list, false, nullptr);
  // The list holds copies, so the text can go before the tokens are parsed.
  free(text);
  if (rc) return 9;
  gTokenCount = list.count;
  gParamFileDepth++;
  // Only the two automatic flags are passed on, so command mode does not reach into the file.
  rc = processDirParms(s.command, list.count, list.items, 0, s.flags & (kParamAutoMasks | kParamAutoRoot), nullptr,
                       nullptr);
  gParamFileDepth--;
  return rc;
}

// Decides whether this -dir begins a new layer. In -dir a -file .txt -dir b the second -dir does.
// In -dir a -dir b it does too, but the mask * is added first, while a's layer is still the
// current one. In -file .txt -dir a the masks came first and belong to a, so the layer stays.
int dirOption(ParseState &s) {
  s.dirSeen = true;
  bool newLayer = false;
  const char *trace = "] -dir: no begin layer\n";
  if (s.section == kFileSection && !s.fileFirst) {
    newLayer = true;
    trace = "] -dir: begin layer\n";
  } else if (s.section == kSubSection) {
    newLayer = true;
    trace = "] -dir: begin layer.3\n";
  } else if (s.section == kDirSection && !s.fileFirst) {
    collect(s, gFileSet.addFileMask("*"));
    newLayer = true;
    trace = "] -dir: begin layer.2\n";
  }
  if (gOptions.debug) printf("%s", trace);
  if (newLayer && gFileSet.beginLayer(false)) return 9;
  s.section = kDirSection;
  s.fileSeen = false;
  return 0;
}

// When the masks come first, a later -file begins the layer instead of -dir: in -file .txt -dir a
// -file .c -dir b the second layer starts at the second -file.
int fileOption(ParseState &s) {
  s.fileSeen = s.fileGiven = true;
  if (startsWith(s.command, "freezeto=")) return printError("no -file masks supported with freezeto command.\n") + 9;
  // Folder masks after -sub still belong to the -dir before them.
  if (s.section != kDirSection && s.section != kSubSection)
    s.fileFirst = true;
  else if (s.fileFirst && gFileSet.beginLayer(false))
    return 9;
  s.section = kFileSection;
  return 0;
}

int anyName(ParseState &s, const char *name) {
  Coi *item = referencedItem(name);
  if (!item) return 9;
  CoiReleaser guard(item, true);
  s.added = true;
  if (item->isTravelDir()) return gFileSet.addRoot(item->name(), __LINE__, true);
  if (gOptions.debug) printf("add2flist.2: %s\n", name);
  return gExplicitFiles.add(item, -1) ? 9 : 0;
}

int sectionToken(ParseState &s, const char *token) {
  switch (s.section) {
    case kDirSection:
      s.added = true;
      return gFileSet.addRoot(token, __LINE__, true);
    case kFileSection:
      collect(s, gFileSet.addFileMask(token));
      return 0;
    case kPatSection: {
      // One backslash is dropped as an escape: \+foo becomes the pattern +foo and \\foo becomes
      // \foo, while \foo stays as it is. Without the escape, longToken would take a leading minus
      // for an option.
      bool escaped = startsWith(token, "\\\\") || startsWith(token, "\\+") || startsWith(token, "\\-");
      return gGrepPatterns.addText(escaped ? token + 1 : token);
    }
    case kAddbinSection:
      return gIncludeBinaryExts.addText(token);
    case kAnySection:
      return anyName(s, token);
    case kSubSection:
      s.added = true;
      return gFileSet.addDirMask(token);
    default:
      return 0;
  }
}

// A folder mask among the roots; a '+' mask keeps the files of the root itself out.
int rootSectionMask(ParseState &s, const char *token) {
  // A mask needs a root to work on, so -dir +src first gets the root "." and then the mask.
  if (!gFileSet.rootCount() && gFileSet.addRoot(".", __LINE__, false)) return 9;
  if (token[0] == '+') gPlusDirMasks = 1;
  collect(s, gFileSet.addDirMask(token));
  s.added = true;
  return 0;
}

// The order of the tests matters: the words of the syntax come before the general options, and
// bare words come last. In command mode -copy, -zip, -pat and -addbin are not accepted and
// processGeneralOption is not asked, so such words end in the error for unknown parameters.
int longToken(ParseState &s, int *index) {
  const char *token = s.tokens[*index];
  bool commandMode = s.flags & kParamCommandMode;
  if (!strcmp(token, "-debug")) {
    gOptions.debug = 1;
    return 0;
  }
  if (!strcmp(token, "-dir")) return dirOption(s);
  if (!strcmp(token, "-sub") || !strcmp(token, "-subdir")) {
    if (s.section != kDirSection) return printError("-sub[dir] is allowed only after -dir") + 9;
    s.section = kSubSection;
    return 0;
  }
  if (!strcmp(token, "-any")) {
    gAnyGiven = 1;
    s.section = kAnySection;
    return 0;
  }
  // A negated mask goes to the folder masks directly after -dir and to the file masks in other
  // sections. After -sub it is left to sectionToken, which adds it as a folder mask.
  if (isNegationChar(token[0]) && s.section != kSubSection) {
    collect(s, s.section == kDirSection ? gFileSet.addDirMask(token) : gFileSet.addFileMask(token));
    s.added = true;
    return 0;
  }
  if (s.section == kDirSection && (token[0] == '+' || hasWildcard(token))) return rootSectionMask(s, token);
  if (!commandMode && !strcmp(token, "-copy")) return gFileSet.setRootCommand(1);
  if (!commandMode && !strcmp(token, "-zip")) return gFileSet.setRootCommand(2);
  if (!strcmp(token, "-file")) return fileOption(s);
  if ((!commandMode && !strcmp(token, "-pat")) || (!commandMode && !strcmp(token, "-addbin")) ||
      !strcmp(token, "-include-binary-files")) {
    bool pat = !strcmp(token, "-pat");
    (pat ? s.patGiven : s.addbinGiven) = true;
    s.section = pat ? kPatSection : kAddbinSection;
    return 0;
  }
  if (commandMode && (!strcmp(token, "-yes") || !strcmp(token, "-justrc"))) {
    (token[1] == 'y' ? gOptions.assumeYes : gOptions.justRc) = 1;
    return 0;
  }
  if (!commandMode) {
    int taken = takeOption(s, index);
    if (taken) return taken == 9 ? 9 : 0;
  }
  // The one word with a minus that may pass on to sectionToken, where it is added as a file mask.
  bool all = !strcmp(token, "-all");
  if (all && s.section != kFileSection) return printError("wrong context for -all. use within -file.\n") + 9;
  if (token[0] == '-' && !all) {
    printError("unknown dir or file parameter: %s\n", token);
    printNote("try to specify %s before -dir ... -file\n", token);
    return 9;
  }
  return sectionToken(s, token);
}

// Reads up to -enddir, a chained command or the end of the vector. For -dir a -enddir x, read from
// index 0, *endIndex becomes 3, the position of x.
int parseLong(ParseState &s, int index) {
  for (int i = index; i < s.count; i++) {
    if (!strcmp(s.tokens[i], "-enddir")) {
      *s.endIndex = i + 1;
      return 0;
    }
    if (followChain(s.command, s.tokens, s.count, i, s.endIndex, true)) return 0;
    if (gOptions.debug) printf("] \"%s\" [\n", s.tokens[i]);
    if (longToken(s, &i)) return 9;
  }
  return 0;
}

// A mask after a folder in the short syntax; archive names become path masks while
// archives are walked like folders.
int shortMask(const char *token) {
  if (gOptions.quietArchives || !gOptions.archiveSupport || !gOptions.archivesAsDirs || !isArchiveName(token))
    return gFileSet.addFileMask(token);
  // If a.zip counts as an archive name, it becomes the path mask *a.zip. A negation character
  // stays in front of the star, and a token with a wildcard of its own is taken unchanged.
  char mask[90];
  if (hasWildcard(token))
    strcopy(mask, token, sizeof mask);
  else if (isNegationChar(token[0]))
    snprintf(mask, sizeof mask, "%c*%s", token[0], token + 1);
  else
    snprintf(mask, sizeof mask, "*%s", token);
  if (gOptions.verbose >= 2) printNote("auto-converting %s to path mask %s\n", token, mask);
  return gFileSet.addDirMask(mask);
}

// With a folder first, src .cpp .h makes one root and two masks. General options may stand between
// the masks; other words with a minus are refused, except -all, which goes on as a mask.
int folderWithMasks(ParseState &s, int index, Coi *folder) {
  if (gFileSet.addRoot(folder->name(), __LINE__, false)) return 9;
  s.added = true;
  const char *first = s.tokens[index];
  for (int i = index + 1; i < s.count; i++) {
    if (followChain(s.command, s.tokens, s.count, i, s.endIndex, false)) return 0;
    const char *token = s.tokens[i];
    int taken = takeOption(s, &i);
    if (taken == 9) return 9;
    if (taken) continue;
    if (!strcmp(token, "-file"))
      return printError("mixing of short and long syntax not allowed. you may try -dir %s -file ...\n", first) + 9;
    if (!strcmp(token, "-dir"))
      return printError("mixing of short and long syntax not allowed. you may try -dir %s ...\n", first) + 9;
    if (token[0] == '-' && strcmp(token, "-all")) {
      printError("unexpected option in short filename list: %s\n", token);
      printNote("try specifying %s directly after %s\n", token, s.command);
      return 9;
    }
    if (shortMask(token)) return 9;
  }
  return 0;
}

// A URL named again in the list is requested once.
bool urlNamedBefore(const ParseState &s, int from, int i) {
  // The comparison is by exact text, so two spellings of one URL count as two.
  if (!isUrlToken(s.tokens[i])) return false;
  for (int j = from; j < i; j++)
    if (!strcmp(s.tokens[j], s.tokens[i])) return true;
  return false;
}

// A folder among the names is a root, also in a list of relative names: read as a file it
// could only fail.
int nameList(ParseState &s, int index) {
  // Once a folder is among the names the automatic flags stay, so that finalChecks can still
  // complete it with masks.
  bool rootAdded = false;
  for (int i = index; i < s.count; i++) {
    if (followChain(s.command, s.tokens, s.count, i, s.endIndex, false)) break;
    const char *token = s.tokens[i];
    if (urlNamedBefore(s, index, i)) continue;
    if (token[0] == '-') {
      int taken = takeOption(s, &i);
      if (taken == 9) return 9;
      if (!taken) return printError("wrong context or unknown option: %s\n", token) + 9;
      continue;
    }
    Coi *item = referencedItem(token);
    if (!item) return 9;
    CoiReleaser guard(item, true);
    s.added = true;
    if (item->isTravelDir()) {
      if (gFileSet.addRoot(item->name(), __LINE__, false)) return 9;
      rootAdded = true;
      continue;
    }
    if (gOptions.debug) printf("add2flist.3: %s\n", token);
    if (gExplicitFiles.add(item, -1)) return 9;
  }
  // A plain list of files gets no "." root and no "*" masks.
  if (!gAllAbsolute && !rootAdded) s.flags &= ~(kParamAutoMasks | kParamAutoRoot);
  return 0;
}

int parseShort(ParseState &s, int index) {
  Coi *item = referencedItem(s.tokens[index]);
  if (!item) return 9;
  CoiReleaser guard(item, true);
  // src .txt is a folder with a mask. C:\a C:\b is all absolute and goes to nameList, which makes
  // two roots of it instead of taking C:\b for a mask.
  if (!gAllAbsolute && item->isTravelDir()) return folderWithMasks(s, index, item);
  return nameList(s, index);
}

// General options, then the long syntax (a token beginning with '-') or the short one.
int parseBody(ParseState &s, int index) {
  // Roots and masks go into a layer, so one is begun before any token is read. dirOption relies on
  // it for the first -dir.
  if (gFileSet.beginLayer(false)) return 9;
  const char *token = s.tokens[index];
  while (token[0] == '-') {
    int taken = takeOption(s, &index);
    if (taken == 9) return 9;
    if (!taken) break;
    index++;
    // The empty string ends the loop when options used up the vector, and the test for an empty
    // token below then answers 0.
    token = index < s.count ? s.tokens[index] : "";
  }
  if (token[0] == '-') return parseLong(s, index);
  if (!token[0] || followChain(s.command, s.tokens, s.count, index, s.endIndex, false)) return 0;
  return parseShort(s, index);
}

int finalChecks(ParseState &s, bool *somethingAdded) {
  // Starts from the mask errors that collect() kept. Later checks can set 9 but never clear it, so
  // one run reports every problem.
  int result = s.maskResult;
  if (s.addbinGiven && !gIncludeBinaryExts.currentRowSize())
    result = printError("please supply a list of file extensions after -addbin or -include-binary-files.\n") + 9;
  if (s.patGiven && !gGrepPatterns.currentRowSize())
    result = printError("please supply some pattern words after option -pat.\n") + 9;
  if (s.fileSeen && !gFileSet.fileMasks.rowSize(gFileSet.currentLayer))
    result = printError("please supply some file extensions after option -file.\n") + 9;
  if (s.dirSeen && !gFileSet.rootCount())
    result = printError("please supply some directory names after option -dir.\n") + 9;
  int autoFlags = s.flags & (kParamAutoMasks | kParamAutoRoot);
  // Comes after the check for missing roots, so that an automatic root cannot hide a -dir without
  // names.
  if (!gOptions.fileListGiven && autoFlags && gFileSet.autoComplete(autoFlags)) result = 9;
  if ((s.dirSeen || s.fileGiven) && gFileSet.checkLayers()) result = 9;
  if (gOptions.debug) gFileSet.dump();
  gFileSet.rewind();
  if (gSinceDir && !gFileSet.rootCount()) return printError("-sincedir/add/diff requires two directories.\n") + 9;
  if (somethingAdded) *somethingAdded = s.added;
  return result || gOptionError ? 9 : 0;
}

}  // namespace

void skipBlanksAndComments(char **cursor) {
  char *p = *cursor;
  // Blanks and further remarks can follow a remark, so both skips repeat until a token or the end.
  // A last remark without a line feed stops at the closing zero.
  for (;;) {
    p = skipChars(p, " \t\r\n");
    if (*p != '#' && *p != ';') break;
    p = skipUntilChars(p, "\n");
    if (*p) p++;
  }
  *cursor = p;
}

bool hasWildcard(const char *text) { return strpbrk(text, "*?") != nullptr; }

bool endsWithBackslashChar(const char *text) {
  size_t length = strlen(text);
  return length && text[length - 1] == '\\';
}

// Removes all of them, so a text made of backslashes alone becomes empty.
void trimTrailingBackslashes(char *text) {
  size_t length = strlen(text);
  while (length && text[length - 1] == '\\') text[--length] = 0;
}

bool isFileSetOption(const char *text) {
  return !strcmp(text, "-dir") || !strcmp(text, "-file") || !strcmp(text, "-fileset") || !strcmp(text, "-view") ||
         startsWith(text, "-from=");
}

int processFlatDirParms(const char *firstToken, const char *text, int flags) {
  if (gOptions.debug) printf("processFlatDirParms\n");
  gAllAbsolute = 0;
  if (!text) text = "";
  int length = static_cast<int>(strlen(text));
  // The limit is that of the local buffer: a longer text is refused, as strcopy would otherwise
  // have to cut it.
  if (length > kTextLimit)
    return printError("parameter text too long: %d characters, at most %d allowed\n", length, kTextLimit) + 9;
  // tokenize writes zeros into its text, so it gets a copy and the caller's stays whole.
  char buffer[kTextLimit + 1];
  strcopy(buffer, text, sizeof buffer);
  StringTable &list = gTokenLists[0];
  list.clear();
  int absolute = 0;
  // Added in one piece, so blanks inside it do not split it as they would in the text.
  if (firstToken && addToken(list, firstToken, true, &absolute)) return 9;
  if (tokenize(buffer, list, true, &absolute)) return 9;
  gTokenCount = list.count;
  // Two absolute names among three tokens give false. The count test keeps an empty text, with 0
  // == 0, from passing as all absolute.
  gAllAbsolute = gTokenCount > 0 && absolute == gTokenCount;
  return processDirParms("", list.count, list.items, 0, flags, nullptr, nullptr);
}

// Both outputs can stay unwritten, after an early failure or with a parameter file, so callers
// give them a value first. gOptionError is cleared here, so an older failure cannot fail this
// call.
int processDirParms(const char *command, int count, char **tokens, int start, int flags, int *endIndex,
                    bool *somethingAdded) {
  gOptionError = 0;
  gPlusDirMasks = 0;
  int unusedEnd = 0;
  ParseState s = {command, count, tokens, flags, endIndex ? endIndex : &unusedEnd, kNoSection, false, false,
                  false, false, false, false, false, 0};
  int index = start;
  for (; index < count; index++) {
    int taken = takeOption(s, &index);
    if (taken == 9) return 9;
    if (!taken) break;
  }
  if (index >= count) {
    // With nothing but options the current folder becomes the root, if the caller asked for that
    // and no file list was given.
    if (!gOptions.fileListGiven && (flags & kParamAutoRoot) && gFileSet.addRoot(".", __LINE__, false)) return 9;
  } else if (isParamFileOption(tokens[index])) {
    // Tokens after the option and its name are not read. finalChecks is skipped here because the
    // inner call runs it.
    return readParamFile(s, index);
  } else if (parseBody(s, index)) {
    return 9;
  }
  return finalChecks(s, somethingAdded);
}

// Takes the name without splitting it, so blanks or a leading minus do no harm. A URL skips the
// folder test.
int addSingleDirRoot(const char *name) {
  gAllAbsolute = gPlusDirMasks = 0;
  if (!isUrlToken(name)) {
    Coi *item = referencedItem(name);
    if (!item) return 9;
    CoiReleaser guard(item, true);
    if (!item->isTravelDir()) return printError("directory not found: %s\n", name) + 9;
  }
  if (gFileSet.beginLayer(true) || gFileSet.addRoot(name, __LINE__, false) || gFileSet.autoComplete(3)) return 9;
  if (gOptions.debug) gFileSet.dump();
  gFileSet.rewind();
  return 0;
}

// Ends the argument vectors of every level, so nothing may still point into their tokens.
void releaseParamTokens() {
  for (StringTable &list : gTokenLists) list.clear();
  gTokenCount = 0;
}
