/*
 * Parses the options that the commands have in common and holds the global settings some of them
 * change. processGeneralOption looks up the token at the caller's index in a rule table, picks the
 * option record to change and lets apply store a value or run an action. An action may take the
 * next token as its argument, which moves the caller's index. Bad arguments are reported through
 * parameterFailure, which ends the process or, in a host with a message callback, leaves 9 in
 * gOptionError; the parser's own answer only tells whether the option was recognized.
 */
#include "core/general_options.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "archive/load_limit.h"
#include "core/binary_text.h"
#include "core/coi.h"
#include "core/coi_table.h"
#include "core/console.h"
#include "core/date_parse.h"
#include "core/disk_cache.h"
#include "core/file_set.h"
#include "core/host_callbacks.h"
#include "core/md5.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"
#include "core/temp_files.h"
#include "core/tree_walker.h"
#include "net/proxy.h"

uint8_t gNamesFromStdin = 0;
uint8_t gQuoteNames = 0;
uint8_t gConsoleCharConv = 1;
uint8_t gForceCharConv = 0;
uint8_t gIncRef = 0;
uint8_t gWait = 0;
uint8_t gExtendedErrors = 0;
// In days. Only files older than this may have a difference of one hour ignored by
// compareFileTimes, and only with gIgnore3600 set.
int32_t gKeepStaleDays = 30;
// Owned copy made with strdup; referenceFolder frees it before storing a new one,
// releaseGeneralOptions at the end.
char *gSinceDir = nullptr;
int32_t gSinceMode = 0;
uint8_t gIgnoreTime = 0;
uint8_t gIgnore3600 = 0;
int32_t gTraceSel = 0;
// In bytes; the default is 300 times 1048576. Change it through setMemLimit, which also passes the
// limit on to the archive loader.
int64_t gMemLimit = 314572800;
uint8_t gSelfTest = 0;
uint8_t gCoiTrace = 0;
// Becomes 9 on a parameter failure inside a host. Nothing here sets it back, so it survives later
// options that succeed.
int32_t gOptionError = 0;

// "-to" keeps its target beyond the token list it came from.
static char gToTargetText[4097];

// Does not return when no host callback is set. With a callback it does, so the code after each
// call must leave the action itself and not go on with the bad argument.
int parameterFailure() {
  if (!gHostMessageCallback) exit(9);
  gOptionError = 9;
  return 9;
}

int setMemLimit(int64_t mib) {
  int64_t bytes = mib * 1048576;
  // The bound is in bytes, not MiB: 9 MiB are 9437184 bytes and refused, 10 MiB are 10485760 and
  // accepted. A refused value leaves the old limit in force.
  if (bytes < 10000000) return printError("ignoring memlimit, illegal value: %d", static_cast<int>(mib)) + 9;
  gMemLimit = bytes;
  // The loader takes the limit as low and high 32-bit halves: 4096 MiB are passed as 0 and 1.
  setMaxLoadSize(static_cast<uint32_t>(bytes), static_cast<uint32_t>(static_cast<uint64_t>(bytes) >> 32));
  return 0;
}

void setThreadPriority(int priority) { SetThreadPriority(GetCurrentThread(), priority); }

int currentProcessId() { return static_cast<int>(GetCurrentProcessId()); }

void releaseGeneralOptions() {
  free(gSinceDir);
  gSinceDir = nullptr;
}

namespace {

// kExact wants the whole token to be equal. kPrefix compares the rule's length, or the whole text
// when that is 0, and kStarts compares the whole text and ignores the length. Both accept further
// characters behind it.
enum Test : uint8_t { kExact, kPrefix, kStarts };
enum Record : uint8_t { kCallersRecord, kCurrentRecord, kSecondRecord };

// index points to the caller's own position, so moving it consumes tokens. token keeps the
// option's text even after argument has moved the index on.
struct Call {
  char **tokens;
  int count;
  int *index;
  Options *record;
  const char *token;
};

// Answers 0, or 9 after a reported failure.
typedef int (*Action)(Call &call, int32_t value);

// Exactly one of the two field pointers, the two global pointers and the action is set, and it
// decides where the value goes. Build rules with the helper functions below, which keep to this.
struct Rule {
  const char *text;
  uint8_t test;
  uint8_t length;  // characters a prefix test compares; 0 the option's whole text
  uint8_t record;
  uint8_t numberInToken;  // the value is the number behind the option text
  uint8_t Options::*byteField;
  int32_t Options::*intField;
  uint8_t *byteGlobal;
  int32_t *intGlobal;
  Action action;
  int32_t value;
};

// This and the next four helpers fill Rule by position, so a change to the order of its fields
// must be made in each of them.
constexpr Rule byteRule(const char *text, uint8_t test, uint8_t length, uint8_t Options::*field, int32_t value,
                        uint8_t record = kCallersRecord) {
  return {text, test, length, record, 0, field, nullptr, nullptr, nullptr, nullptr, value};
}
constexpr Rule intRule(const char *text, uint8_t test, uint8_t length, int32_t Options::*field, int32_t value,
                       uint8_t numberInToken = 0) {
  return {text, test, length, kCallersRecord, numberInToken, nullptr, field, nullptr, nullptr, nullptr, value};
}
constexpr Rule flagRule(const char *text, uint8_t test, uint8_t length, uint8_t *global, int32_t value) {
  return {text, test, length, kCallersRecord, 0, nullptr, nullptr, global, nullptr, nullptr, value};
}
constexpr Rule numberRule(const char *text, uint8_t test, uint8_t length, int32_t *global, int32_t value,
                          uint8_t numberInToken = 0) {
  return {text, test, length, kCallersRecord, numberInToken, nullptr, nullptr, nullptr, global, nullptr, value};
}
constexpr Rule actionRule(const char *text, uint8_t test, uint8_t length, Action action, int32_t value = 0,
                          uint8_t record = kCallersRecord) {
  return {text, test, length, record, 0, nullptr, nullptr, nullptr, nullptr, action, value};
}

// The token must begin with the whole option text, since its full length is skipped:
// "-keepstale=45" gives 45. Text that is no number gives 0.
int32_t numberBehind(const char *token, const char *option) {
  return static_cast<int32_t>(strtol(token + strlen(option), nullptr, 10));
}

// The option's argument, the next token; its absence ends the command line.
const char *argument(Call &call) {
  if (*call.index + 1 >= call.count) {
    printError("missing parameter after %s\n", call.token);
    parameterFailure();
    return nullptr;
  }
  // Leaves the caller's index on the argument, so the argument is not read again as an option of
  // its own.
  return call.tokens[++*call.index];
}

void applyWrapWidth(Options *record, int width) {
  if (!width) return;
  record->wrapWidth = width;
  // A binary width of 80 counts as not chosen and follows the wrap width. After "-wrapbin=100" a
  // "-wrap=120" changes only wrapWidth; without it both become 120.
  if (record->binaryTextWidth == 80) record->binaryTextWidth = width;
}

int acceptOnly(Call &, int32_t) { return 0; }

int debugOn(Call &call, int32_t) {
  call.record->debug = call.record->memCheck = 1;
  return 0;
}

int colorsOff(Call &, int32_t) {
  gColorOutput = gHelpColor = 0;
  return 0;
}

int noCase(Call &call, int32_t) {
  call.record->caseSensitive = 0;
  call.record->noCase = 1;
  return 0;
}

int literalMasks(Call &call, int32_t) {
  call.record->slashPatterns = call.record->wildcards = 0;
  return 0;
}

int wideSnap(Call &call, int32_t) {
  call.record->snap = call.record->snapWide = 1;
  return 0;
}

int unixMarkers(Call &, int32_t) {
  useUnixMarkers();
  return 0;
}

// "-qarc" passes 1 and sets quietArchives; "-zip" and "-arc" pass 0 and have the contents walked
// instead. Neither clears the mark the other has set.
int archivesAsFolders(Call &call, int32_t quiet) {
  call.record->archivesAsDirs = call.record->archiveSupport = 1;
  if (quiet)
    call.record->quietArchives = 1;
  else
    call.record->walkArchiveContents = 1;
  return 0;
}

int diskCacheOff(Call &, int32_t) {
  setDiskCacheEnabled(0);
  return 0;
}

int wrapToConsole(Call &call, int32_t rewrap) {
  if (rewrap) call.record->rewrap = 1;
  applyWrapWidth(call.record, consoleColumns());
  return 0;
}

int wrapToNumber(Call &call, int32_t rewrap) {
  if (rewrap) call.record->rewrap = 1;
  // The search for "=" cannot fail, because both rules that lead here compare a text ending in it.
  applyWrapWidth(call.record, atoi(strchr(call.token, '=') + 1));
  return 0;
}

int wrapBinary(Call &call, int32_t) {
  // The rule compares only "-wrapbin", so the forms with and without a number both arrive here.
  int width = startsWith(call.token, "-wrapbin=") ? atoi(call.token + 9) : consoleColumns();
  if (width) call.record->binaryTextWidth = width;
  return 0;
}

// The answer of setMemLimit is dropped on purpose of no stop: an illegal value is reported, the
// old limit stays and parsing goes on.
int memoryLimit(Call &call, int32_t) {
  setMemLimit(numberBehind(call.token, "-memlimit="));
  return 0;
}

int htmlOutput(Call &call, int32_t) {
  gHtmlOutput = 1;
  // Colors configured in the environment go before the built-in set. Only the exact "-htmlpage"
  // also prints the opening of the page.
  if (!getenv("PXK_COLORS")) parseColorConfig("file:1,head:4,examp:8");
  if (!strcmp(call.token, "-htmlpage")) printf("<font face=\"courier\" size=\"2\"><pre>\n");
  return 0;
}

// mode: 7 sets all selection bits, anything else adds its bits.
int referenceFolder(Call &call, int32_t mode) {
  const char *folder = argument(call);
  if (!folder) return 9;
  // Without this test a forgotten folder name would make the next option disappear as the
  // argument.
  if (folder[0] == '-') {
    printError("need directory name, no option allowed after %s\n", call.token);
    return parameterFailure();
  }
  free(gSinceDir);
  gSinceDir = strdup(folder);
  // With gSelfTest on, a folder that does not exist is accepted; "-stest" must come earlier on the
  // command line to have this effect.
  if (!gSelfTest && !isDirectory(folder)) {
    printError("no such directory: %s\n", folder);
    return parameterFailure();
  }
  // "-sinceadd" adds 1 and "-sincedif" adds 2, so both together give 3, the same as "-sincech"
  // alone.
  gSinceMode = mode == 7 ? 7 : gSinceMode | mode;
  return 0;
}

int traceSelection(Call &, int32_t bits) {
  gTraceSel |= bits;
  return 0;
}

int proxy(Call &call, int32_t) {
  const char *text = argument(call);
  if (!text) return 9;
  return setProxyText(text);
}

// isBefore: the option "-before", else "-since".
int timeWindow(Call &call, int32_t isBefore) {
  const char *text = argument(call);
  if (!text) return 9;
  int64_t time = 0;
  // The keyword parser answers true when it knows the word, the date parser nonzero when it fails,
  // so this fails only if neither can read the text.
  if (!parseTimeKeyword(text, &time) && parseDateTime(text, &time)) return parameterFailure();
  Options *record = call.record;
  if (isBefore) {
    record->before = time;
    // Whichever of the two options comes second checks the pair, so their order does not matter. 0
    // means not given, and equal times are refused: since 1000 with before 1000 would leave an
    // empty window.
    if (record->since && record->since >= time) {
      printError("-since greater or equal than -before was specified.\n");
      return parameterFailure();
    }
  } else {
    record->since = time;
    if (record->before && record->before <= time) {
      printError("-before lower or equal than -since was specified.\n");
      return parameterFailure();
    }
  }
  return 0;
}

int outputTarget(Call &call, int32_t toFile) {
  const char *target = argument(call);
  if (!target) return 9;
  // "-to" and "-tofile" share this one buffer, so the later option wins. The target is stored in
  // gOptions, whichever record the call carries.
  strcopy(gToTargetText, target, sizeof gToTargetText);
  gOptions.toTarget = gToTargetText;
  gOptions.toIsFile = static_cast<uint8_t>(toFile);
  return 0;
}

int tempFolder(Call &call, int32_t) {
  const char *folder = argument(call);
  if (!folder) return 9;
  setTempDir(folder);
  return 0;
}

int sinceToday(Call &call, int32_t) {
  int64_t time = 0;
  if (parseTimeKeyword("today", &time)) call.record->since = time;
  return 0;
}

int fileList(Call &call, int32_t) {
  const char *listName = argument(call);
  if (!listName) return 9;
  Coi *list = new (std::nothrow) Coi(listName, nullptr);
  if (!list) return printError("out of memory: %s\n", listName) + 9;
  CoiReleaser guard(list, false);
  if (list->open("rb")) {
    printError("cannot read filename list file: %s\n", listName);
    return parameterFailure();
  }
  char line[4096];
  while (list->readLine(line, sizeof line) > 0) {
    cutLineEnd(line);
    Coi *item = new (std::nothrow) Coi(line, nullptr);
    if (!item) break;
    if (gOptions.debug) printf("] add2flist.1: %s\n", line);
    gExplicitFiles.add(item, -1);
    Coi::destroy(item);
  }
  list->close();
  // Set in gOptions whichever record the call carries, and also when the list held no names.
  gOptions.fileListGiven = 1;
  return 0;
}

int threadPriority(Call &call, int32_t) {
  // The number is handed to Windows as it stands and may be negative: "-prio=-1" sets the same
  // priority as "-slow".
  setThreadPriority(numberBehind(call.token, "-prio="));
  return 0;
}

int slowBoth(Call &call, int32_t) {
  call.record->dirDelay = call.record->fileDelay = 10;
  return 0;
}

int slowPriority(Call &, int32_t) {
  setThreadPriority(THREAD_PRIORITY_BELOW_NORMAL);
  return 0;
}

// Tested in this order; the first rule that matches decides.
const Rule kRules[] = {
    flagRule("-stest", kExact, 0, &gSelfTest, 1),
    actionRule("-debug", kExact, 0, debugOn),
    intRule("-memcheck", kExact, 0, &Options::memCheck, 1),
    flagRule("-coi", kPrefix, 4, &gCoiTrace, 1),
    actionRule("-noop", kExact, 0, acceptOnly),
    intRule("-quiet", kExact, 0, &Options::quiet, 1),
    intRule("-quiet=2", kExact, 0, &Options::quiet, 2),
    byteRule("-nohead", kExact, 0, &Options::noHeader, 1),
    byteRule("-nocheck", kExact, 0, &Options::noCheck, 1),
    byteRule("-noinf", kPrefix, 6, &Options::noInfo, 1),
    byteRule("-nofile", kPrefix, 7, &Options::noFileNames, 1),
    byteRule("-noname", kPrefix, 7, &Options::noFileNames, 1),
    byteRule("-sim", kExact, 0, &Options::simulate, 1),
    byteRule("-norec", kExact, 0, &Options::recurse, 0),
    byteRule("-nosub", kPrefix, 6, &Options::recurse, 0),
    byteRule("-withsub", kExact, 0, &Options::recurse, 1),
    flagRule("-i", kExact, 0, &gNamesFromStdin, 1),
    intRule("-verbose", kExact, 0, &Options::verbose, 1),
    intRule("-verbose=2", kExact, 0, &Options::verbose, 2),
    intRule("-verbose=3", kExact, 0, &Options::verbose, 3),
    intRule("-verbose=4", kExact, 0, &Options::verbose, 4),
    byteRule("-showip", kExact, 0, &Options::showIp, 1),
    byteRule("-justrc", kExact, 0, &Options::justRc, 1),
    byteRule("-hid", kStarts, 0, &Options::includeHidden, 1),
    byteRule("-nohid", kStarts, 0, &Options::includeHidden, 0),
    byteRule("-yes", kExact, 0, &Options::assumeYes, 1),
    flagRule("-umlauts", kExact, 0, &gHighCharThreshold, 192),
    flagRule("-noumlauts", kExact, 0, &gHighCharThreshold, 255),
    flagRule("-noacc", kStarts, 0, &gHighCharThreshold, 255),
    byteRule("-utf", kStarts, 0, &Options::detectUtf16, 1),
    byteRule("-noutf", kStarts, 0, &Options::detectUtf16, 0),
    actionRule("-nocol", kExact, 0, colorsOff),
    flagRule("-col", kExact, 0, &gColorOutput, 1),
    byteRule("-case", kExact, 0, &Options::caseSensitive, 1),
    actionRule("-nocase", kExact, 0, noCase),
    byteRule("-withdirs", kExact, 0, &Options::withDirs, 1),
    byteRule("-wdir", kPrefix, 5, &Options::withDirs, 1),
    byteRule("-justdirs", kExact, 0, &Options::justDirs, 1),
    byteRule("-names", kExact, 0, &Options::namesOnly, 1),
    byteRule("-rel", kPrefix, 4, &Options::relativeNames, 1),
    byteRule("-absname", kPrefix, 8, &Options::absoluteNames, 1),
    flagRule("-quot", kPrefix, 5, &gQuoteNames, 1),
    flagRule("-nocconv", kExact, 0, &gConsoleCharConv, 0),
    flagRule("-cconv", kExact, 0, &gForceCharConv, 1),
    flagRule("-incref", kExact, 0, &gIncRef, 1),
    byteRule("-force", kExact, 0, &Options::force, 1),
    actionRule("-lit", kPrefix, 4, literalMasks),
    byteRule("-spat", kPrefix, 5, &Options::slashPatterns, 1),
    byteRule("-nospat", kPrefix, 7, &Options::slashPatterns, 0),
    numberRule("-bright", kExact, 0, &gBrightColors, 1),
    numberRule("-dark", kExact, 0, &gBrightColors, 0),
    byteRule("-nochain", kExact, 0, &Options::noChain, 1),
    byteRule("-showrc", kExact, 0, &Options::showRc, 1, kSecondRecord),
    byteRule("-exectime", kExact, 0, &Options::execTime, 1, kSecondRecord),
    byteRule("-nowarn", kPrefix, 7, &Options::noWarnings, 1),
    byteRule("-noerr", kPrefix, 6, &Options::noErrors, 1),
    byteRule("-nonote", kPrefix, 7, &Options::noNotes, 1),
    byteRule("-nofo", kPrefix, 5, &Options::nofo, 1),
    byteRule("-rawflags", kPrefix, 5, &Options::rawFlags, 1),
    byteRule("-ltarg", kPrefix, 6, &Options::listTargets, 1),
    intRule("-stoponerr", kPrefix, 10, &Options::stopCode, 9),
    byteRule("-echoonerr", kExact, 0, &Options::echoOnError, 1),
    byteRule("-rcfromerr", kPrefix, 10, &Options::keepErrorCodes, 9),
    flagRule("-waitonerr", kPrefix, 10, &gWaitOnError, 1),
    flagRule("-wait", kPrefix, 5, &gWait, 1),
    flagRule("-exterr", kPrefix, 7, &gExtendedErrors, 1),
    flagRule("-detail", kPrefix, 7, &gExtendedErrors, 1),
    byteRule("-showskip", kExact, 0, &Options::showSkipped, 1),
    byteRule("-allowdup", kStarts, 0, &Options::dropDuplicates, 0),
    intRule("-fast", kExact, 0, &Options::fast, 1),
    byteRule("-nover", kStarts, 0, &Options::verify, 0),
    byteRule("-verify", kStarts, 0, &Options::verify, 1),
    byteRule("-noprog", kExact, 0, &Options::noProgress, 1),
    byteRule("-notext", kExact, 0, &Options::noText, 1),
    byteRule("-test", kExact, 0, &Options::test, 1),
    flagRule("-oldmd5", kExact, 0, &gOldMd5, 1),
    byteRule("-text", kStarts, 0, &Options::textFilesOnly, 1),
    byteRule("-bin", kStarts, 0, &Options::binaryFilesOnly, 1),
    byteRule("-snap", kExact, 0, &Options::snap, 1),
    actionRule("-snapw", kPrefix, 6, wideSnap),
    actionRule("-upat", kExact, 0, unixMarkers),
    actionRule("-qarc", kExact, 0, archivesAsFolders, 1),
    actionRule("-zip", kExact, 0, archivesAsFolders, 0),
    actionRule("-arc", kExact, 0, archivesAsFolders, 0),
    byteRule("-nozip", kExact, 0, &Options::archivesAsDirs, 0),
    byteRule("-noarc", kExact, 0, &Options::archivesAsDirs, 0),
    byteRule("-extdom", kExact, 0, &Options::externalDomains, 1),
    byteRule("-xd", kExact, 0, &Options::archiveSupport, 1),
    byteRule("-cacheall", kExact, 0, &Options::cacheAll, 1),
    byteRule("-cachestat", kExact, 0, &Options::cacheStat, 1, kSecondRecord),
    actionRule("-nocache", kExact, 0, diskCacheOff),
    byteRule("-noipex", kStarts, 0, &Options::noIpExpansion, 1),
    byteRule("-crashtest", kStarts, 0, &Options::crashTest, 1),
    byteRule("-allbin", kExact, 0, &Options::includeBinary, 1),
    byteRule("-include-all-binaries", kExact, 0, &Options::includeBinary, 1),
    actionRule("-wrap", kExact, 0, wrapToConsole, 0),
    actionRule("-rewrap", kExact, 0, wrapToConsole, 1),
    actionRule("-wrap=", kStarts, 0, wrapToNumber, 0),
    actionRule("-rewrap=", kStarts, 0, wrapToNumber, 1),
    actionRule("-wrapbin", kPrefix, 8, wrapBinary),
    actionRule("-memlimit=", kPrefix, 0, memoryLimit),
    numberRule("-keepstale=", kPrefix, 0, &gKeepStaleDays, 0, 1),
    actionRule("-html", kPrefix, 5, htmlOutput),
    actionRule("-sincedir", kExact, 0, referenceFolder, 7),
    actionRule("-sd", kExact, 0, referenceFolder, 7),
    actionRule("-sinceadd", kExact, 0, referenceFolder, 1),
    actionRule("-sincedif", kPrefix, 9, referenceFolder, 2),
    actionRule("-sincech", kPrefix, 8, referenceFolder, 3),
    actionRule("-sc", kExact, 0, referenceFolder, 3),
    flagRule("-ignoretime", kPrefix, 11, &gIgnoreTime, 1),
    flagRule("-ignore3600", kExact, 0, &gIgnore3600, 1),
    flagRule("-noignore3600", kExact, 0, &gIgnore3600, 0),
    actionRule("-tracesel", kPrefix, 9, traceSelection, 6),
    actionRule("-tracedir", kPrefix, 9, traceSelection, 2),
    actionRule("-tracefile", kPrefix, 10, traceSelection, 4),
    byteRule("-usectime", kExact, 0, &Options::useCTime, 1),
    byteRule("-utc", kExact, 0, &Options::utcTimes, 1),
    byteRule("-gmt", kExact, 0, &Options::utcTimes, 1),
    actionRule("-proxy", kExact, 0, proxy),
    actionRule("-since", kExact, 0, timeWindow, 0),
    actionRule("-before", kExact, 0, timeWindow, 1),
    actionRule("-to", kExact, 0, outputTarget, 0),
    actionRule("-tofile", kExact, 0, outputTarget, 1),
    actionRule("-tmpdir", kExact, 0, tempFolder),
    flagRule("-keeptmp", kExact, 0, &gKeepTemp, 1),
    flagRule("-showtmp", kExact, 0, &gShowTemp, 1),
    actionRule("-today", kExact, 0, sinceToday),
    actionRule("-flist", kExact, 0, fileList),
    actionRule("-fl", kExact, 0, fileList),
    actionRule("-prio=", kPrefix, 6, threadPriority),
    intRule("-dirdelay=", kPrefix, 0, &Options::dirDelay, 0, 1),
    intRule("-filedelay=", kPrefix, 0, &Options::fileDelay, 0, 1),
    actionRule("-slow=3", kExact, 0, slowBoth),
    intRule("-slow=2", kExact, 0, &Options::dirDelay, 100),
    actionRule("-slow", kPrefix, 5, slowPriority),
    byteRule("-broad", kExact, 0, &Options::broad, 1, kCurrentRecord),
    byteRule("-firsthit", kExact, 0, &Options::firstHit, 1, kCurrentRecord),
};

bool matches(const Rule &rule, const char *token) {
  if (rule.test == kExact) return !strcmp(token, rule.text);
  // A length shorter than the text permits abbreviations: "-snapwide" would pass the rule "-snapw"
  // with 6. A length of 0 compares the full text, which options with a number behind "=" need.
  size_t length = rule.test == kPrefix && rule.length ? rule.length : strlen(rule.text);
  return !strncmp(token, rule.text, length);
}

// A rule's own choice goes first: "-broad" and "-firsthit" reach gOptions even when the caller
// asks for the second record, and "-showrc" reaches gOptionsDefault even when it does not.
Options *recordOf(const Rule &rule, bool secondRecord) {
  if (rule.record == kCurrentRecord) return &gOptions;
  if (rule.record == kSecondRecord || secondRecord) return &gOptionsDefault;
  return &gOptions;
}

// The action's answer is dropped here, so an action has to report its own failure, as
// parameterFailure does with gOptionError.
void apply(const Rule &rule, Call &call) {
  int32_t value = rule.numberInToken ? numberBehind(call.token, rule.text) : rule.value;
  if (rule.byteField)
    call.record->*rule.byteField = static_cast<uint8_t>(value);
  else if (rule.intField)
    call.record->*rule.intField = value;
  else if (rule.byteGlobal)
    *rule.byteGlobal = static_cast<uint8_t>(value);
  else if (rule.intGlobal)
    *rule.intGlobal = value;
  else
    rule.action(call, value);
}

}  // namespace

// True means that the token was recognized, even if its action failed, and *index then stands on
// the last token used. False leaves *index as it was, so the caller can try the token as something
// else.
bool processGeneralOption(char **tokens, int count, int *index, bool secondRecord) {
  if (*index < 0 || *index >= count || !tokens[*index]) return false;
  const char *token = tokens[*index];
  // The first match ends the search, so longer or exact texts must stand before a prefix that
  // covers them. If "-wait" came before "-waitonerr", the latter would set gWait, and "-slow=2"
  // would likewise end up in "-slow".
  for (const Rule &rule : kRules) {
    if (!matches(rule, token)) continue;
    Call call = {tokens, count, index, recordOf(rule, secondRecord), token};
    apply(rule, call);
    return true;
  }
  return false;
}
