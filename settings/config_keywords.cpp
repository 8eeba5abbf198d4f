// The FTP client's header needs winsock2.h ahead of windows.h.
#include <winsock2.h>

#include "settings/config_keywords.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "store/load_stats.h"
#include "log/message_log.h"
#include "settings/shell_hooks.h"
#include "core/binary_text.h"
#include "core/disk_cache.h"
#include "core/general_options.h"
#include "core/host_callbacks.h"
#include "core/strings.h"
#include "net/ftp_client.h"

// Applies one configuration entry, a keyword with its text value, to whatever that keyword
// controls. processConfigKeyword turns the value into a number, refuses one that overflows where a
// number is wanted, then offers the entry to gConfigTable and after that to each matching rule of
// kChain. The rule's handler reads the text or the number, writes to gConfigFile, to a global or
// to another module through a call, and returns 0 to accept or nonzero to refuse. Some handlers
// correct an out-of-range number instead of refusing it. configLineId searches the same table and
// chain, so both functions agree on which keywords exist.
int32_t gFixedTabSize = 0;
int32_t gSearchDelay = 800;
// Starts apart from gSearchDelay (1200 against 800); a searchdelay entry that takes effect makes
// the two equal.
int32_t gSearchDelayDefault = 1200;
int32_t gBackPale = 5;
int32_t gClipWriteDelay = 750;
uint8_t gBlockRadar = 0;
// This and gIsolatedMode start as the pair 1, 1, which is the "master" row in frameMode.
uint8_t gStartMasterMode = 1;
uint8_t gIsolatedMode = 1;
uint8_t gLeanStart;

// The words and the "0x" prefix are matched in lower case only, so "Yes" falls through to atoi and
// gives 0. Decimal text stops at the first other character: "12abc" gives 12. Hexadecimal uses all
// 32 bits, so "0xFFFFFFFF" becomes -1, which the handlers that refuse negative numbers then
// reject.
int configNumber(const char *value) {
  if (!strcmp(value, "yes") || !strcmp(value, "true") || !strcmp(value, "on")) return 1;
  if (!strcmp(value, "no") || !strcmp(value, "false") || !strcmp(value, "off")) return 0;
  if (!strncmp(value, "0x", 2)) return (int)strtoul(value + 2, nullptr, 16);
  return atoi(value);
}

bool readInt32(const char *text, int32_t *out, const char **end) {
  char *stop;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make a
  // good number look bad.
  errno = 0;
  long long n = strtoll(text, &stop, 10);
  // Set before the checks, so the caller learns where reading stopped even when the number is
  // refused.
  if (end) *end = stop;
  // Two kinds of overflow are caught: "3000000000" fits in long long and fails the range test,
  // while a text of thirty digits fails by ERANGE. In each failing case out keeps its old value.
  if (stop == text || errno == ERANGE || n < INT32_MIN || n > INT32_MAX) return false;
  *out = (int32_t)n;
  return true;
}

// A switch word or a text without digits is a number too (0): only digits can overflow.
bool configNumberFits(const char *value) {
  if (!strncmp(value, "0x", 2)) {
    errno = 0;
    unsigned long long n = strtoull(value + 2, nullptr, 16);
    // The limit is the unsigned 32-bit maximum, not INT32_MAX, because configNumber accepts the
    // full bit pattern: "0xFFFFFFFF" passes and "0x100000000" does not.
    return errno != ERANGE && n <= 0xFFFFFFFFull;
  }
  const char *digits = skipWhite(value);
  // The sign is skipped only for the digit test below; readInt32 starts again from value and so
  // sees the sign.
  if (*digits == '-' || *digits == '+') digits++;
  int32_t n;
  return !isdigit((unsigned char)*digits) || readInt32(value, &n);
}

// Reads a number, then jumps behind the next colon, so "10:20:300" fills three values and returns
// 3. An empty text or a trailing colon, as in "10:20:", gives -1 because the last piece has no
// digits. Values read before the failure stay in the array, and numbers beyond max are not looked
// at.
int readColonNumbers(const char *text, int32_t *values, int max) {
  int count = 0;
  for (const char *p = text; p && count < max; count++) {
    if (!readInt32(p, &values[count])) return -1;
    p = strchr(p, ':');
    if (p) p++;
  }
  return count;
}

namespace {

// One entry of the keyword chain: the current keyword, its value and its number.
struct Entry {
  // Both pointers are borrowed from the caller of processConfigKeyword; a handler that keeps the
  // text has to copy it.
  const char *keyword;
  const char *value;
  // Comes from configNumber. A text rule may receive digits that overflow, so its handler has to
  // work from value and leave this alone.
  int n;
  // The word "default" has no digits and therefore the number 0. Handlers in which it must leave
  // the setting as it is, rather than set it to 0, ask this first.
  bool isDefault() const { return !strcmp(value, "default"); }
};

// Returns 0 when the entry is accepted; processConfigKeyword takes any other result as a refusal.
typedef int (*Handler)(const Entry &entry);

struct ChainRule {
  const char *keyword;
  bool prefix;  // the rule also takes keywords that go on behind it
  bool text;    // the value is a text: its digits are not a number that could overflow
  Handler handler;
  int lineId;   // the setting or pseudo id whose line the entry records, 0 for none
};

// The three builders fix the two flags, so a row of kChain shows its kind by the builder's name. A
// prefixed rule counts as a number rule too, which puts it under the overflow check.
constexpr ChainRule number(const char *keyword, Handler handler, int lineId = 0) {
  return ChainRule{keyword, false, false, handler, lineId};
}
constexpr ChainRule prefixed(const char *keyword, Handler handler, int lineId = 0) {
  return ChainRule{keyword, true, false, handler, lineId};
}
constexpr ChainRule text(const char *keyword, Handler handler, int lineId = 0) {
  return ChainRule{keyword, false, true, handler, lineId};
}

ConfigFile &config() { return gConfigFile; }

const char *onOff(int n) { return n ? "on" : "off"; }

// The text is passed through "%s", so a percent sign in it is printed and not taken as a format.
// Adding 9 to the result of logError lets a handler report and refuse in one return statement.
int refuse(const char *text) { return logError(0, "%s", text) + 9; }

// A number the Parts give no meaning below zero.
int refuseNegative(const Entry &e) {
  if (e.n >= 0) return 0;
  return logError(0, "wrong %s value, use 0 or more", e.keyword) + 9;
}

// A switch of the chain keeps the low byte of the number.
int storeByte(const Entry &entry, uint8_t *field, const char *format) {
  *field = (uint8_t)entry.n;
  // Logs the stored byte, not the entry's number: 256 is stored and shown as 0. A null format
  // makes the switch silent.
  if (format) logMessage(format, (long)*field);
  return 0;
}

int clampInt(int n, int low, int high) { return n < low ? low : n > high ? high : n; }

// A delay or time that is negative or does not fit its 32-bit field is refused (9).
int badTime(const Entry &e) {
  // The text is read again in 64 bits because clipAutoDelay passes pieces converted by atoi, which
  // cannot report an overflow. For "5000000000" exact is above INT32_MAX and the value is refused
  // whatever n holds. A hexadecimal value reads as 0 here, so it is judged by n alone.
  long long exact = strtoll(e.value, nullptr, 10);
  if (e.n >= 0 && exact >= 0 && exact <= INT32_MAX) return 0;
  return logError(0, "wrong %s value, use 0 to %ld", e.keyword, (long)INT32_MAX) + 9;
}

int maxLoad(const Entry &e) {
  if (e.isDefault()) return 0;
  // A limit below 20 is complained about but not refused: 20 takes its place and the entry counts
  // as handled.
  if (e.n < 20) {
    gSafeLoadLimitMb = 20;
    logError(0, "wrong maxload value, specify at least 20");
    return 0;
  }
  gSafeLoadLimitMb = e.n;
  config().loadLimitGiven = 1;
  logMessage("safe load limit = %ld mbytes", (long)e.n);
  return 0;
}

int maxCache(const Entry &e) {
  if (e.isDefault()) return 0;
  int n = e.n;
  // Too small a limit is raised to 200 and still applied, so "50" logs an error and then sets 200.
  if (n < 200) {
    n = 200;
    logError(0, "wrong maxcache value, specify at least 200");
  } else {
    logMessage("cache limit = %ld mbytes", (long)n);
  }
  // The result becomes the handler's status, so a nonzero one marks the entry as refused.
  return setMemLimit(n);
}

int autoLoadConfig(const Entry &e) {
  // Both fields get the same byte, so the entry takes effect at once as well as being kept as the
  // configured value.
  config().reloadOnActivateConfigured = config().reloadOnActivate = (uint8_t)e.n;
  if (!e.n) logMessage("autoloadconfig = %s", "off");
  return 0;
}

int fileMonDelay(const Entry &e) {
  if (badTime(e)) return 9;
  config().fileMonitorInterval = e.n;
  logMessage("file monitor delay = %ld", (long)e.n);
  return 0;
}

int fileMonWait(const Entry &e) {
  if (badTime(e)) return 9;
  config().fileMonitorMaxWait = e.n;
  logMessage("file monitor max wait = %ld", (long)e.n);
  return 0;
}

int fileMonOptions(const Entry &e) {
  strcopy(config().fileMonitorOptions, e.value, sizeof config().fileMonitorOptions);
  logMessage("file monitor options = %s", config().fileMonitorOptions);
  return 0;
}

int oneClickSearchDelay(const Entry &e) {
  if (badTime(e)) return 9;
  config().oneClickSearchDelay = e.n;
  if (e.n != 300) logMessage("o/c search delay = %ld", (long)e.n);
  return 0;
}

int userKeys(const Entry &e) {
  config().userKeysActive = (uint8_t)e.n;
  if (!e.n) logMessage("user keys = %s", "off");
  return 0;
}

int searchDelay(const Entry &e) {
  // Numbers up to 10, and 800, are accepted without changing either delay. A word such as
  // "default" has the number 0 and ends here too.
  if (e.n <= 10 || e.n == 800) return 0;
  gSearchDelay = gSearchDelayDefault = e.n;
  logMessage("search delay = %ld msec", (long)e.n);
  return 0;
}

int mouseBookDelay(const Entry &e) {
  int n = e.n;
  if (n < 0) {
    // Every negative number is stored as -1, the one value that stands for blocked.
    n = -1;
    logMessage("mouse over book blocks search");
  } else if (n < 50 || n > 30000) {
    // An out-of-range delay is replaced by 5000, not moved to the nearest limit: both 40 and 40000
    // become 5000. That includes 0, so only a negative number blocks the search.
    n = 5000;
  }
  config().bookmarkSearchDelay = n;
  if (n >= 0 && n != 3000 && n != 5000) logMessage("mouse over book search delay = %ld msec", (long)n);
  return 0;
}

int wordShowTime(const Entry &e) {
  if (e.n <= 0) {
    config().wordShowTime = 0;
    logMessage("mouseword highlight off");
    return 0;
  }
  // A positive time is moved to the nearest limit: 50 becomes 100 and 20000 becomes 10000. Zero is
  // kept apart above because clamping would turn "off" into 100.
  config().wordShowTime = clampInt(e.n, 100, 10000);
  if (config().wordShowTime != 1500) logMessage("mouseword show time = %ld msec", (long)config().wordShowTime);
  return 0;
}

int wordShowDelay(const Entry &e) {
  config().wordShowDelay = e.n > 0 ? clampInt(e.n, 100, 10000) : 0;
  if (e.n > 0 && config().wordShowDelay != 100)
    logMessage("temporary word highlight delay = %ld msec", (long)config().wordShowDelay);
  return 0;
}

int background(const Entry &e) {
  config().backgroundPicture = e.value;
  logMessage("background = %s", e.value);
  return 0;
}

int backgroundAlign(const Entry &e) {
  static const char *const kAligns[] = {"desktop", "window"};
  for (const char *align : kAligns)
    if (!strcmp(e.value, align)) {
      // Stores the table's own literal, which lives as long as the program, instead of the text of
      // the entry.
      config().backgroundAlign = align;
      logMessage("background-align = %s", align);
      return 0;
    }
  logError(0, "background-align: wrong value \"%s\"", e.value);
  logMessage("... supply desktop or window.");
  return 9;
}

int backFlip(const Entry &e) {
  config().backFlip = (uint8_t)e.n;
  logMessage("backflip = %s", onOff(e.n));
  return 0;
}

int backRepeat(const Entry &e) {
  config().backRepeat = (uint8_t)e.n;
  logMessage("backrepeat = %s", onOff(e.n));
  return 0;
}

int backRepeatMirrored(const Entry &e) {
  config().backRepeatMirrored = (uint8_t)e.n;
  logMessage("backreprev = %s", onOff(e.n));
  return 0;
}

int backPale(const Entry &e) {
  gBackPale = e.n;
  if (e.n < 1 || e.n > 30) {
    gBackPale = 4;
    logError(0, "wrong backpale, only 1 to 30 supported.");
  }
  logMessage("background paleness = %ld", (long)e.n);
  return 0;
}

// The numbers of an area or space text are read when the frame is placed; one that does not
// fit is refused here, where the entry's line is known.
int colonNumbers(const Entry &e) {
  // The numbers are only checked here and then dropped; area and space keep the text itself. Five
  // is the number of values looked at, so a sixth would pass unread.
  int32_t values[5];
  if (readColonNumbers(e.value, values, 5) >= 0) return 0;
  return logError(0, "wrong number in %s: %.40s", e.keyword, e.value) + 9;
}

int area(const Entry &e) {
  if (e.isDefault()) return 0;
  if (colonNumbers(e)) return 9;
  strcopy(config().area, e.value, sizeof config().area);
  logMessage("area = %s", config().area);
  return 0;
}

int space(const Entry &e) {
  if (e.isDefault()) return 0;
  if (colonNumbers(e)) return 9;
  strcopy(config().space, e.value, sizeof config().space);
  if (gVerbose.trace) logMessage("space = %s", config().space);
  return 0;
}

int linuxMode(const Entry &e) {
  if (e.isDefault()) return 0;
  config().linuxMode = (uint8_t)e.n;
  if (e.n) logMessage("linux mode = %s", "on");
  return 0;
}

int fastLoad(const Entry &e) {
  config().fastLoad = (uint8_t)e.n;
  logMessage("[blue] fastload = %s", onOff(e.n));
  return 0;
}

int cursorBlinkSpeed(const Entry &e) {
  if (e.n < 1000 || e.n > 5000) return refuse("cursorblinkspeed must be 1000 ... 5000");
  config().cursorBlinkSpeed = e.n;
  return 0;
}

int autoSelectFont2(const Entry &e) {
  if (refuseNegative(e)) return 9;
  config().autoFont2Width = e.n;
  if (e.n) logMessage("[blue] autoselectfont2 for width >= %ld", (long)e.n);
  return 0;
}

int border(const Entry &e) {
  int32_t width = 0, height = 0;
  const char *comma = strchr(e.value, ',');
  // The height is optional: "4,6" gives 4 and 6, while "4" gives a height of 0. Both numbers are
  // read into locals first, so a bad height leaves the old width in place as well. The overflow
  // check is made here because the rule is a text rule.
  if (!readInt32(e.value, &width) || (comma && !readInt32(comma + 1, &height)) || width < 0 || height < 0)
    return logError(0, "wrong border value, use width,height of 0 or more: %.40s", e.value) + 9;
  config().borderWidth = width;
  config().borderHeight = height;
  logMessage("borderwidth = %ld", (long)config().borderWidth);
  return 0;
}

int borderWidth(const Entry &e) {
  if (refuseNegative(e)) return 9;
  config().borderWidth = e.n;
  logMessage("borderwidth = %ld", (long)e.n);
  return 0;
}

int borderHeight(const Entry &e) {
  if (refuseNegative(e)) return 9;
  config().borderHeight = e.n;
  logMessage("borderheight = %ld", (long)e.n);
  return 0;
}

int noUmlauts(const Entry &e) {
  // Only a nonzero value acts; 0 leaves the threshold as it is and does not set it back.
  if (!e.n) return 0;
  gHighCharThreshold = 255;
  logMessage("umlauts excluded on selection");
  return 0;
}

int tabSize(const Entry &e) {
  // Must come before n is used, because "default" would otherwise store 0, which is a setting of
  // its own.
  if (e.isDefault()) return 0;
  if (refuseNegative(e)) return 9;
  gFixedTabSize = e.n;
  logMessage("fixed tab size = %ld", (long)e.n);
  return 0;
}

// Serves keywords for which the chain itself has nothing to store. Its rule still marks the entry
// as handled, so no unknown keyword is reported, and can record the line.
int accepted(const Entry &) { return 0; }

int frameMode(const Entry &e) {
  // Once start-up has finished the entry is accepted unread, so applying the configuration again
  // cannot change the two mode bytes, and a wrong mode name is not reported either.
  if (config().startupFinished || e.isDefault()) return 0;
  static const struct {
    const char *name;
    uint8_t master, isolated;
  } kModes[] = {{"master", 1, 1}, {"isolated", 0, 1}, {"overscan", 0, 0}};
  for (const auto &mode : kModes)
    if (!strcmp(e.value, mode.name)) {
      gStartMasterMode = mode.master;
      gIsolatedMode = mode.isolated;
      return 0;
    }
  return refuse("invalid framemode, ignoring.\n");
}

int startLean(const Entry &e) {
  gLeanStart = (uint8_t)e.n;
  if (e.n) logMessage("start lean = %ld", (long)e.n);
  return 0;
}

int startBookmarkSet(const Entry &e) {
  if (refuseNegative(e)) return 9;
  config().startBookmarkSet = e.n;
  if (e.n > 1) logMessage("start bookmark set = %ld", (long)e.n);
  return 0;
}

int jumpByCtrlCursor(const Entry &e) {
  return storeByte(e, &config().jumpByCtrlCursor, "jump results by ctrl+cursor = %ld");
}
int jumpByShiftWheel(const Entry &e) {
  return storeByte(e, &config().jumpByShiftWheel, "jump results by shift+mwheel = %ld");
}
int jumpByLButtonWheel(const Entry &e) {
  return storeByte(e, &config().jumpByLButtonWheel, "jump results by lbutton+mwheel = %ld");
}
int exitFilterOnSingleHit(const Entry &e) {
  return storeByte(e, &config().exitFilterOnSingleHit, "exit filter on single hit = %ld");
}
int extraHighlightSingleHit(const Entry &e) {
  return storeByte(e, &config().extraHighlightSingleHit, "extra highlight single hit = %ld");
}
int farBookSearch(const Entry &e) {
  return storeByte(e, &config().farBookmarkSearch, "far bookmark searching = %ld");
}
int checkBookFiles(const Entry &e) {
  return storeByte(e, &config().checkBookmarkFiles, "check bookmark files on startup = %ld");
}
int filterOnCtrlF(const Entry &e) { return storeByte(e, &config().filterOnCtrlF, "filter on CTRL+F = %ld"); }
int blockRadar(const Entry &e) { return storeByte(e, &gBlockRadar, "block radar = %ld"); }
int shiftHighlight(const Entry &e) { return storeByte(e, &config().shiftHighlight, nullptr); }
int clipAllowDups(const Entry &e) { return storeByte(e, &config().clipAllowDups, nullptr); }
int clipAddSeparator(const Entry &e) { return storeByte(e, &config().clipAddSeparator, nullptr); }

int reloadScanMaxTime(const Entry &e) {
  if (badTime(e)) return 9;
  // Seconds become milliseconds. The cast widens before the multiplication, since anything above
  // 2147483 seconds would overflow 32 bits when multiplied by 1000.
  config().reloadScanTimeLimit = (int64_t)e.n * 1000;
  if (e.n != 15) logMessage("reload scan max time = %ld sec", (long)e.n);
  return 0;
}

int autoSurf(const Entry &e) {
  config().autoSurf = (uint8_t)e.n;
  logMessage("autosurf = %s", onOff(e.n));
  return 0;
}

int centralBookDir(const Entry &e) {
  // The result is written straight into config().centralBookDir, which is why the next line can
  // log the expanded folder.
  int status = expandHomeMacro(e.value);
  logMessage("centralbookdir = \"%s\"", config().centralBookDir);
  return status;
}

int centralBookUse(const Entry &e) {
  if (strcmp(e.value, "forurls") && strcmp(e.value, "always")) {
    logError(0, "wrong value for centralbookuse");
    logMessage("[error] supply \"forurls\" or \"always\"");
    return 9;
  }
  // Only the two accepted words get this far, so one flag is enough: 1 for "always" and 0 for
  // "forurls".
  config().centralBookUse = !strcmp(e.value, "always");
  logMessage("centralbookuse = %s", config().centralBookUse ? "always" : "forurls");
  return 0;
}

// view1clipfind ... view3clippath: both the configured and the current copy.
int viewClipText(const Entry &e) {
  // The index comes from the digit in the keyword: "view2clippath" gives '2' - '1' = 1, and the
  // text from position 5 is "clippath". There is no range check, so this handler may only be bound
  // to exact rules for view1 to view3.
  int view = e.keyword[4] - '1';
  bool find = !strcmp(e.keyword + 5, "clipfind");
  ConfigFile &c = config();
  char *configured = find ? c.clipFind[view] : c.clipPath[view];
  char *current = find ? c.clipFindCurrent[view] : c.clipPathCurrent[view];
  strcopy(configured, e.value, kClipTextSize);
  strcopy(current, e.value, kClipTextSize);
  return 0;
}

int clipReloadTop(const Entry &e) {
  if (!e.isDefault()) config().clipReloadTop = (uint8_t)e.n;
  return 0;
}

int clipReloadBottom(const Entry &e) {
  if (!e.isDefault()) config().clipReloadBottom = (uint8_t)e.n;
  return 0;
}

int clipMinLines(const Entry &e) {
  if (refuseNegative(e)) return 9;
  config().clipMinLines = e.n;
  return 0;
}

int separatorLine(const Entry &e) {
  strcopy(config().clipSeparator, e.value, kClipTextSize);
  if (strncmp(e.value, "-----", 5)) logMessage("separatorline = \"%.30s\"", e.value);
  return 0;
}

int clipAutoDelay(const Entry &e) {
  if (e.isDefault()) return 0;
  ConfigFile &c = config();
  int32_t *fields[3] = {&c.clipDelayInitial, &c.clipDelayConflict, &c.clipDelayMax};
  // Pieces that are not given stay 0: "500,100" sets the third delay to 0 and does not keep its
  // old value.
  int32_t values[3] = {};
  const char *p = e.value;
  for (int i = 0; i < 3 && p; i++) {
    // Each piece is checked as an entry of its own. The text still runs on to the end of the list,
    // but atoi and strtoll both stop at the comma.
    Entry part = {e.keyword, p, atoi(p)};
    if (badTime(part)) return 9;
    values[i] = part.n;
    p = strchr(p, ',');
    if (p) p++;
  }
  // Written only after all the pieces have passed, so a refused list leaves all three delays
  // unchanged.
  for (int i = 0; i < 3; i++) *fields[i] = values[i];
  // The delay in use restarts from the new initial one.
  c.clipDelayCurrent = c.clipDelayInitial;
  logMessage("clipautodelay = %ld,%ld,%ld", (long)c.clipDelayInitial, (long)c.clipDelayConflict,
             (long)c.clipDelayMax);
  return 0;
}

int clipWriteDelay(const Entry &e) {
  if (badTime(e)) return 9;
  gClipWriteDelay = e.n;
  if (e.n) logMessage("clipwritedelay = %s", "on");
  return 0;
}

int scanClipUrl(const Entry &e) {
  config().scanClipUrl = (uint8_t)e.n;
  if (e.n) logMessage("scanclipurl = %s", "on");
  return 0;
}

int autoResetFind(const Entry &e) {
  if (badTime(e)) return 9;
  config().findResetTime = e.n;
  if (e.n) logMessage("autoresetfind = %ld msec", (long)e.n);
  return 0;
}

int cacheToDisk(const Entry &e) {
  // Compared before the number is used, because "ask" has no digits and would count as 0 and
  // switch the cache off.
  if (!strcmp(e.value, "ask")) {
    setDiskCacheEnabled(1);
    gHostYesNoCallback = askSaveDownloads;
    logMessage("cache to disk = read and ask on save.");
    return 0;
  }
  setDiskCacheEnabled(e.n != 0);
  // Clears the callback that an earlier "ask" may have set, so a plain on or off does not go on
  // asking.
  gHostYesNoCallback = nullptr;
  logMessage("cache to disk = %s", onOff(diskCacheEnabled()));
  return 0;
}

int cachePath(const Entry &e) {
  int status = setDiskCachePath(e.value);
  logMessage("disk cache path = \"%.30s\"", diskCacheDir());
  return status ? 9 : 0;
}

int surfSensitivity(const Entry &e) {
  if (e.n < 1 || e.n > 50) return refuse("[note] invalid surfsensitivity, use 1 to 50");
  config().surfSensitivity = e.n;
  logMessage("surf sensitivity = %d", e.n);
  return 0;
}

int doubleClickExpand(const Entry &e) {
  config().doubleClickExpand = (uint8_t)e.n;
  if (e.n) logMessage("double click middle expand enabled");
  return 0;
}

int expandWeight(const Entry &e) {
  if (e.n < 10 || e.n > 50) return refuse("[note] invalid expandweight, use 10 to 50");
  // Stored as ten times the percentage that is logged: 25 is kept as 250 and shown as 25%.
  config().expandWeight = e.n * 10;
  logMessage("double click expand = %d%%", e.n);
  return 0;
}

// The web page button opens only this address; anything but an http or https address is
// refused.
int infoPage(const Entry &e) { return gShellHooks.setInfoPageAddress(e.value); }

// The terminating zero counts as an end, which is what stops the scanning loops in color at the
// end of the text.
bool isLineEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || !c; }

// "color" with a colour name, white space and six hexadecimal digits.
int color(const Entry &e) {
  const char *nameEnd = e.value;
  while (!isLineEnd(*nameEnd)) nameEnd++;
  if (nameEnd == e.value || (*nameEnd != ' ' && *nameEnd != '\t')) return refuse("color: missing color name");
  // With its terminating zero, a name of 89 characters just fills the buffer of 90.
  if (nameEnd - e.value > 89) return logError(0, "illegal color name: %.30s", e.value) + 9;
  char name[90];
  strcopy(name, e.value, (int)(nameEnd - e.value) + 1);
  const char *digits = skipWhite(nameEnd);
  if (!*digits) return logError(0, "missing color value: %.30s", name) + 9;
  // An optional "0x" is dropped so that the six-digit count covers the colour alone: "0x55AAFF"
  // and "55AAFF" give the same result.
  if (!strncmp(digits, "0x", 2)) digits += 2;
  int count = 0;
  while (!isLineEnd(digits[count])) count++;
  // The length and each digit are checked first because strtoul stops quietly at a wrong
  // character: "55AAXX" would otherwise be taken as 55AA. Text after the next white space is
  // ignored.
  bool hex = count == 6;
  for (int i = 0; hex && i < 6; i++) hex = isHexDigit(digits[i]);
  if (!hex) {
    logError(0, "wrong color value: %.30s", digits);
    logMessage("[error] supply an RGB expression like 55AAFF");
    return 9;
  }
  return setColorByName(name, (uint32_t)strtoul(digits, nullptr, 16)) ? 9 : 0;
}

// The password that anonymous FTP logins send.
int ftpPassword(const Entry &e) {
  // "default" leaves the password that is already set.
  if (!e.isDefault()) setFtpPassword(e.value);
  return 0;
}

// A keyword missing both here and in gConfigTable is reported as unknown. Choose text for a value
// whose digits may be long, such as a password or a path, and number where the handler uses n. The
// six view rules count upward from kPseudoView1ClipFind, so those ids must stay consecutive and in
// this order.
const ChainRule kChain[] = {
    number("maxload", maxLoad),
    number("maxcache", maxCache),
    number("autoloadconfig", autoLoadConfig),
    number("filemondelay", fileMonDelay),
    number("filemonwait", fileMonWait),
    text("filemonoptions", fileMonOptions),
    number("oneclicksearchdelay", oneClickSearchDelay),
    number("userkeys", userKeys),
    number("searchdelay", searchDelay),
    number("mousebookdelay", mouseBookDelay),
    number("wordshowtime", wordShowTime),
    number("wordshowdelay", wordShowDelay, kPseudoWordShowDelay),
    text("background", background),
    text("background-align", backgroundAlign),
    number("backflip", backFlip),
    number("backrepeat", backRepeat),
    number("backreprev", backRepeatMirrored),
    number("backpale", backPale),
    text("area", area, kPseudoArea),
    text("space", space, kPseudoSpace),
    number("linux", linuxMode),
    number("fastload", fastLoad),
    text("ftppassword", ftpPassword),
    number("cursorblinkspeed", cursorBlinkSpeed),
    number("autoselectfont2", autoSelectFont2),
    text("border", border),
    number("borderwidth", borderWidth),
    number("borderheight", borderHeight),
    number("noumlauts", noUmlauts),
    number("tabsize", tabSize),
    text("runmode", accepted),
    text("framemode", frameMode, kPseudoFrameMode),
    number("startlean", startLean),
    number("startbmset", startBookmarkSet, kPseudoStartBookmarkSet),
    text("jumpresultsbyshiftcursor", accepted),
    number("jumpresultsbyctrlcursor", jumpByCtrlCursor),
    number("jumpresultsbyshiftmwheel", jumpByShiftWheel),
    number("jumpresultsbylbuttonmwheel", jumpByLButtonWheel),
    number("exitfilteronsinglehit", exitFilterOnSingleHit),
    number("extrahighlightsinglehit", extraHighlightSingleHit),
    number("reload-scan-max-time", reloadScanMaxTime),
    number("autosurf", autoSurf),
    number("farbooksearch", farBookSearch),
    number("checkbookfiles", checkBookFiles),
    number("filteronctlf", filterOnCtrlF),
    prefixed("blockradar", blockRadar),
    text("centralbookdir", centralBookDir),
    text("centralbookuse", centralBookUse),
    text("view1clipfind", viewClipText, kPseudoView1ClipFind),
    text("view1clippath", viewClipText, kPseudoView1ClipFind + 1),
    text("view2clipfind", viewClipText, kPseudoView1ClipFind + 2),
    text("view2clippath", viewClipText, kPseudoView1ClipFind + 3),
    text("view3clipfind", viewClipText, kPseudoView1ClipFind + 4),
    text("view3clippath", viewClipText, kPseudoView1ClipFind + 5),
    prefixed("clipallowdups", clipAllowDups),
    prefixed("clipreloadtop", clipReloadTop),
    prefixed("clipreloadbottom", clipReloadBottom),
    prefixed("clipminlines", clipMinLines),
    prefixed("clipaddsep", clipAddSeparator, kPseudoClipAddSeparator),
    text("separatorline", separatorLine, kPseudoSeparatorLine),
    prefixed("clipautodelay", clipAutoDelay),
    prefixed("clipwritedelay", clipWriteDelay),
    prefixed("scanclipurl", scanClipUrl),
    number("autoresetfind", autoResetFind),
    number("cachetodisk", cacheToDisk),
    text("cachepath", cachePath),
    text("case", accepted, kSettingCaseSearch),
    text("accent", accepted, kSettingAccentSearch),
    text("punct", accepted, kSettingPunctSearch),
    number("shifthighlight", shiftHighlight),
    number("surfsensitivity", surfSensitivity),
    number("doubleclickexpand", doubleClickExpand),
    number("expandweight", expandWeight),
    text("color", color),
    text("infopage", infoPage),
};

// A prefix rule compares only its own length, so "blockradar" also takes "blockradar2". A new
// keyword that begins with a prefixed one would run that rule as well as its own.
bool ruleTakes(const ChainRule &rule, const char *keyword) {
  return rule.prefix ? !strncmp(keyword, rule.keyword, strlen(rule.keyword)) : !strcmp(keyword, rule.keyword);
}

// A value read as a number by the table or by a rule of the chain.
bool takesNumber(const char *keyword) {
  if (const SettingRow *row = gConfigTable.row(gConfigTable.keywordId(keyword), true))
    if (row->type == kSettingSwitch || row->type == kSettingNumber) return true;
  for (const ChainRule &rule : kChain)
    if (!rule.text && ruleTakes(rule, keyword)) return true;
  return false;
}

}  // namespace

int processConfigKeyword(const char *keyword, const char *value) {
  // takesNumber is asked only when the number does not fit, so a password of twenty digits passes
  // while the same text for "tabsize" is refused before anything is stored.
  if (!configNumberFits(value) && takesNumber(keyword))
    return logError(0, "number too large for %s: %.40s", keyword, value) + 9;
  Entry entry = {keyword, value, configNumber(value)};
  // The table answers 1 when it took the entry and 9 when it refused the value. Neither answer
  // ends the work, because a keyword can have a row in the table and a rule in the chain.
  int table = gConfigTable.setByKeyword(keyword, value, entry.n);
  bool handled = table == 1, refused = table == 9;
  for (const ChainRule &rule : kChain) {
    if (!ruleTakes(rule, keyword)) continue;
    handled = true;
    // Recorded before the handler runs, so an entry with a refused value has its line too.
    if (rule.lineId) gConfigFile.mapKeywordLine(rule.lineId, keyword);
    // A refusal sticks: another rule or the table accepting the same entry does not cancel it.
    if (rule.handler(entry)) refused = true;
  }
  // A value refused by the table has a known keyword, so it does not get this message.
  if (!handled && !refused) logError(0, "unknown config keyword: \"%s\"", keyword);
  return handled && !refused ? 0 : 9;
}

// The table's id goes first and the chain is asked only when that is 0. A result of 0 does not
// tell an unknown keyword from a known one without a line id.
int configLineId(const char *keyword) {
  if (int id = gConfigTable.keywordId(keyword)) return id;
  for (const ChainRule &rule : kChain)
    if (ruleTakes(rule, keyword)) return rule.lineId;
  return 0;
}

int expandHomeMacro(const char *path) {
  char *folder = gConfigFile.centralBookDir;
  // Emptied before the macro is looked for, so the old folder is gone even if the executable's
  // path cannot be had and 9 is returned.
  folder[0] = 0;
  const char *macro = strstr(path, "$tarnhome");
  if (!macro) {
    strcopy(folder, path, kConfigPathSize);
    return 0;
  }
  const char *exe = gShellHooks.ownExePath();
  if (!exe) return 9;
  char exeFolder[kConfigPathSize];
  strcopy(exeFolder, exe, sizeof exeFolder);
  // Cuts the file name off: "C:\Tarn\tarn.exe" becomes "C:\Tarn", without a backslash at the end.
  if (char *slash = strrchr(exeFolder, '\\')) *slash = 0;
  // Joins the text before the macro, the executable's folder and the text behind the macro, so
  // with that folder "$tarnhome\books\" gives "C:\Tarn\books\". A longer result is cut to
  // kConfigPathSize.
  snprintf(folder, kConfigPathSize, "%.*s%s%s", (int)(macro - path), path, exeFolder, macro + strlen("$tarnhome"));
  int length = strlen(folder);
  // One closing backslash is removed, but only from an expanded path; a path without the macro is
  // kept as written.
  if (length && folder[length - 1] == '\\') folder[length - 1] = 0;
  return 0;
}

int setColorByName(const char *name, uint32_t rgb) {
  for (const SyntaxColorRow &row : gSyntaxColorTable) {
    if (strcmp(row.name, name)) continue;
    // The slot is used as an index into colors, so a row outside 1 to 10 is not stored and its
    // name is reported as unknown.
    if (row.slot < 1 || row.slot > 10) break;
    gConfigFile.colors[row.slot] = rgbToColor(rgb);
    if (gVerbose.trace) logMessage("color %s = %06lx", name, (unsigned long)rgb);
    return 0;
  }
  logError(0, "unknown color name: %.30s", name);
  return 1;
}
