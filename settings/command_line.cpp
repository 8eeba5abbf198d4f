/*
 * Walks the start of the command line token by token and applies what it recognizes to the
 * ConfigFile, gConfigTable and global mode flags. leadingOptions runs before the configuration is
 * parsed because its options decide which file is read and how; viewerOptions runs afterwards so
 * that its values replace the parsed ones. The walkers only move a cursor through the text and
 * never change it. The stretch they accepted is kept in optionText, and reapplyCommandLineOptions
 * walks it again after a reload.
 */
#include "settings/command_line.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "settings/config_file.h"
#include "settings/config_keywords.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "core/strings.h"
#include "net/kvt_bulk.h"

namespace {

bool isOptionEnd(char c) { return !c || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Past the option's token and the blanks behind it.
const char *nextToken(const char *cursor) {
  while (!isOptionEnd(*cursor)) cursor++;
  while (*cursor == ' ' || *cursor == '\t' || *cursor == '\r' || *cursor == '\n') cursor++;
  return cursor;
}

// The argument at the cursor (up to the next blank), bounded to size - 1 characters.
const char *readArgument(const char *cursor, char *out, int size) {
  // Quotes have no special meaning: "-path C:\My Files" yields "C:\My", and "Files" then ends the
  // options.
  int length = 0;
  while (!isOptionEnd(cursor[length])) length++;
  // An argument that is too long is cut, but the cursor still passes the whole token, so the tail
  // is not taken for the next option.
  strcopy(out, cursor, length + 1 < size ? length + 1 : size);
  return nextToken(cursor + length);
}

// A prefix test: "-isolated" also matches "-iso", and nextToken then skips the rest of the token.
bool matches(const char *cursor, const char *letters) { return !strncmp(cursor, letters, strlen(letters)); }

// A bookmark file name without ".twbm" and a '.' with one digit before it. A name too long
// for the setting is named before the fallback takes its place.
void setBookOption(ConfigFile &config, const char *name) {
  char path[1015];
  strcopy(path, name, sizeof path);
  int length = strlen(path);
  // "a.2.twbm" becomes "a.2" and then "a". "a.12.twbm" stops at "a.12", because the character
  // before the last digit is no '.'.
  if (length >= 5 && !strcmp(path + length - 5, ".twbm")) {
    path[length -= 5] = 0;
    if (length >= 2 && path[length - 2] == '.' && isdigit((unsigned char)path[length - 1])) path[length - 2] = 0;
  }
  config.bookOptionGiven = 1;
  if (gConfigTable.setBookmarkPath(path)) {
    int limit = 0;
    gConfigTable.getStringBuffer(kSettingBookmarkPath, &limit);
    logError(0, "-book path longer than %d characters, using %s instead: %.60s...", limit,
             gConfigTable.bookmarkPath(), name);
  }
  logMessage("using -book \"%s\"", gConfigTable.bookmarkPath());
}

// A frame text ("-area x:y:w:h", "-space ...") whose numbers do not fit is refused whole.
void setFrameText(char *field, char *other, const char *option, const char *text) {
  int32_t values[5];
  if (readColonNumbers(text, values, 5) < 0) {
    logError(0, "%s: wrong number, refused: %.40s", option, text);
    return;
  }
  strcopy(field, text, 40);
  // Area and space exclude each other: the option given last clears the other's text.
  other[0] = 0;
}

// The letters are compared as a prefix; a trailing blank in them demands a blank after the option.
// argumentSize counts the terminating zero and must not exceed the 1024 bytes of the buffer in
// viewerOptions.
struct ViewerOption {
  const char *letters;
  int argumentSize;  // 0: no argument
  void (*apply)(ConfigFile &config, const char *argument);
};

// The first matching row wins, so a longer name that begins with another row's letters has to
// stand before it. Rows that do nothing still matter: without them their token would end the
// options. Options apply from left to right, so "-clean -assist" leaves the assist setting at 1.
const ViewerOption kViewerOptions[] = {
    {"-resize", 0, [](ConfigFile &, const char *) { gIsolatedMode = 1; }},
    {"-nocache", 0, [](ConfigFile &, const char *) { gConfigTable.setInt(kSettingDisplayCache, 0); }},
    {"-lean", 0, [](ConfigFile &, const char *) {
       gLeanStart = 1;
       gStartMasterMode = 0;
     }},
    {"-edit", 0, [](ConfigFile &, const char *) {}},
    {"-iso", 0, [](ConfigFile &, const char *) { gStartMasterMode = 0; }},
    {"-over", 0, [](ConfigFile &, const char *) { gStartMasterMode = gIsolatedMode = 0; }},
    {"-back", 210, [](ConfigFile &c, const char *file) { strcopy(c.backgroundOverride, file, 210); }},
    {"-base", 0, [](ConfigFile &, const char *) {}},
    {"-cfg1", 0, [](ConfigFile &, const char *) {}},
    {"-noshl", 0, [](ConfigFile &c, const char *) { c.syntaxColoring = 0; }},
    {"-bulk", 0, [](ConfigFile &, const char *) { setKvtBulkMode(1); }},
    {"-nodict", 0, [](ConfigFile &c, const char *) { c.noDictionary = 1; }},
    {"-fastload", 0, [](ConfigFile &c, const char *) { c.fastLoad = 1; }},
    {"-verbose", 0, [](ConfigFile &, const char *) { gVerbose.verbose = 1; }},
    {"-id ", 101, [](ConfigFile &c, const char *name) { strcopy(c.instanceName, name, sizeof c.instanceName); }},
    {"-area ", 40, [](ConfigFile &c, const char *area) { setFrameText(c.area, c.space, "-area", area); }},
    {"-space ", 40, [](ConfigFile &c, const char *space) { setFrameText(c.space, c.area, "-space", space); }},
    {"-max", 0, [](ConfigFile &c, const char *) {
       strcopy(c.space, "0", sizeof c.space);
       c.area[0] = 0;
     }},
    {"-h ", 0, [](ConfigFile &c, const char *) { c.helpRequest = 1; }},
    {"-help ", 0, [](ConfigFile &c, const char *) { c.helpRequest = 1; }},
    {"-find ", 1024, [](ConfigFile &c, const char *text) { strcopy(c.startFind, text, sizeof c.startFind); }},
    {"-path ", 522, [](ConfigFile &c, const char *text) { strcopy(c.startPath, text, sizeof c.startPath); }},
    {"-book", 1015, setBookOption},
    {"-clean", 0, [](ConfigFile &, const char *) {
       gConfigTable.setInt(kSettingAssist, 0);
       gConfigTable.setInt(kSettingScrollAll, 0);
     }},
    {"-noassist", 0, [](ConfigFile &, const char *) { gConfigTable.setInt(kSettingAssist, 0); }},
    {"-assist", 0, [](ConfigFile &, const char *) { gConfigTable.setInt(kSettingAssist, 1); }},
    {"-miles", 0, [](ConfigFile &, const char *) { gConfigTable.setInt(kSettingShowMiles, 1); }},
};

const ViewerOption *findViewerOption(const char *cursor) {
  for (const ViewerOption &option : kViewerOptions) {
    if (!matches(cursor, option.letters)) continue;
    // "-max" stands alone: a blank or the end follows.
    if (!strcmp(option.letters, "-max") && !isOptionEnd(cursor[4])) continue;
    return &option;
  }
  return nullptr;
}

// The leading options; again: after a reload, where the configuration path stays.
const char *leadingOptions(ConfigFile &config, const char *cursor, bool again) {
  for (;;) {
    // Linux mode has to be known before the parse, which uses it to choose defaults and the places
    // searched for the file.
    if (matches(cursor, "-linux")) {
      config.linuxMode = 1;
      cursor = nextToken(cursor);
    } else if (matches(cursor, "-trace")) {
      gVerbose.trace = 1;
      cursor = nextToken(cursor);
    } else if (matches(cursor, "-conf")) {
      char path[4087];
      cursor = readArgument(nextToken(cursor), path, sizeof path);
      // On a replay the path is still read, to move the cursor past it, but not applied. An empty
      // path makes locate() search for the file.
      if (!again) config.setPath(path);
    } else {
      return cursor;
    }
  }
}

// The viewer options; null after a misplaced -linux or -conf.
const char *viewerOptions(ConfigFile &config, const char *cursor, bool again) {
  for (;;) {
    if (matches(cursor, "-linux") || matches(cursor, "-conf")) return nullptr;
    const ViewerOption *option = findViewerOption(cursor);
    if (!option) return cursor;
    // For letters ending in a blank, the cursor moves onto that blank (index 3 for "-id "), so
    // nextToken skips only blanks. One character further it would swallow the argument.
    bool spaced = option->letters[strlen(option->letters) - 1] == ' ';
    cursor = spaced ? cursor + strlen(option->letters) - 1 : cursor;
    cursor = nextToken(cursor);
    char argument[1024] = "";
    if (option->argumentSize) cursor = readArgument(cursor, argument, option->argumentSize);
    // The argument has been consumed by now, so a skipped -book leaves the cursor at the next
    // option.
    if (!again || option->apply != setBookOption) option->apply(config, argument);
  }
}

// Needed after each parse, since parseSource sets backgroundPicture to null. The picture then
// points into the config's own array and must not be freed.
void finishOptions(ConfigFile &config) {
  if (config.backgroundOverride[0]) config.backgroundPicture = config.backgroundOverride;
}

}  // namespace

void ConfigFile::applyEnvironmentItems() {
  if (!environmentCopy) return;
  // The loop cuts the text with zeros, so it works on a fresh duplicate and environmentCopy stays
  // whole for the next reload.
  char *items = strdup(environmentCopy);
  if (!items) return;
  free(environmentItems);
  environmentItems = items;
  logMessage(" ");
  logMessage("using TARN_CONFIG");
  char *p = items;
  if (*p == '"') {
    p++;
    int length = strlen(p);
    if (length && p[length - 1] == '"') p[length - 1] = 0;
  }
  while (*p) {
    char *item = p;
    // A mainfont value contains four commas of its own, so only the fifth ends the item; other
    // items end at the first.
    int commas = !strncmp(item, "mainfont", 8) ? 5 : 1;
    char *end = item;
    for (; *end; end++)
      if (*end == ',' && !--commas) break;
    p = *end ? end + 1 : end;
    *end = 0;
    // Only the first colon splits: "area:1:2:3:4" gives the key "area" and the value "1:2:3:4".
    // Without a colon the value is empty, not null.
    char *value = strchr(item, ':');
    if (value)
      *value++ = 0;
    else
      value = item + strlen(item);
    if (!strncmp(item, "linux", 5)) {
      linuxMode = 1;
      continue;
    }
    logMessage("key=%s val=%s", item, value);
    if (processConfigKeyword(item, value)) noteConfigEntryPlace(0, item);
  }
  logMessage(" ");
}

int parseCommandLine(ConfigFile *config, const char **cursor) {
  config->backgroundOverride[0] = 0;
  const char *environment = getenv("TARN_CONFIG");
  free(config->environmentCopy);
  config->environmentCopy = environment ? strdup(environment) : nullptr;
  // Set ahead of the item loop, which runs only after the parse that already depends on this mode.
  if (environment && strstr(environment, "linux")) config->linuxMode = 1;
  const char *start = *cursor;
  const char *afterLeading = leadingOptions(*config, start, false);
  config->parse();
  config->applyEnvironmentItems();
  const char *end = viewerOptions(*config, afterLeading, false);
  // On this way out the caller's cursor and the old optionText are unchanged, though the
  // configuration has already been parsed.
  if (!end) {
    showConfigBox("-linux or -conf must be specified\nas the very first options", "error", MB_OK | MB_ICONERROR);
    return 9;
  }
  *cursor = end;
  free(config->optionText);
  // The kept text includes the leading options, which is why a replay must step over them first.
  config->optionText = strndup(start, (int)(end - start));
  finishOptions(*config);
  // Comes last, so that the default applies only when no earlier source has set the folder.
  if (!config->centralBookDir[0]) expandHomeMacro("$tarnhome\\tarnbook");
  return 0;
}

// reloadIfChanged restores the settings changed in the session after this call, so those win over
// the replayed options.
void reapplyCommandLineOptions() {
  ConfigFile &config = gConfigFile;
  if (!config.optionText) return;
  viewerOptions(config, leadingOptions(config, config.optionText, true), true);
  finishOptions(config);
}
