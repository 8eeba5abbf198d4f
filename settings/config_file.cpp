#include "settings/config_file.h"

#include <windows.h>
#include <shlobj.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "settings/command_line.h"
#include "settings/config_keywords.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "settings/shell_hooks.h"
#include "core/disk_cache.h"
#include "core/file_helpers.h"
#include "core/file_status.h"
#include "core/init_order.h"
#include "core/masks.h"
#include "core/strings.h"
#include "core/tree_walker.h"

TARN_APP_GLOBAL ConfigFile gConfigFile;
TARN_APP_GLOBAL ConfigFile gConfigBackup;

static const char *const kClipFindDefaults[3] = {"$clipline", "class *$clipline NOT ;", "::$clipline"};

ConfigFile::ConfigFile() { reset(); }

ConfigFile::~ConfigFile() { clear(); }

void ConfigFile::reset() {
  memset(static_cast<void *>(this), 0, sizeof *this);
  languages.init();
  backgroundAlign = "desktop";
  backRepeat = backRepeatMirrored = 1;
  reloadScanTimeLimit = 15000;
  textAddressIndex = textIndexBySort = textHalvingSearch = 1;
  exitFilterOnSingleHit = extraHighlightSingleHit = 1;
  wordShowTime = 1500;
  farBookmarkSearch = 2;
  checkBookmarkFiles = 1;
  bookmarkSearchLineLimit = 100000;
  userKeysActive = 1;
  bookmarkSearchDelay = 5000;
  jumpByCtrlCursor = 1;
  for (int i = 0; i < kSyntaxColors; i++) {
    const SyntaxColorRow &row = gSyntaxColorTable[i];
    if (row.slot >= 1 && row.slot <= 10) colors[row.slot] = rgbToColor(row.rgb);
  }
  syntaxColoring = 1;
  strcopy(clipSeparator, "===============================================================-=-=-=-=-",
          kClipTextSize);
  for (int view = 0; view < 3; view++) {
    strcopy(clipFind[view], kClipFindDefaults[view], kClipTextSize);
    strcopy(clipFindCurrent[view], kClipFindDefaults[view], kClipTextSize);
  }
  clipReloadTop = 1;
  clipMinLines = 1;
  clipDelayConflict = 200;
  clipDelayMax = 500;
  fileMonitorInterval = 500;
  fileMonitorMaxWait = 5000;
  oneClickSearchDelay = 300;
  cursorBlinkSpeed = 1000;
  reloadOnActivateConfigured = reloadOnActivate = 1;
  startBookmarkSet = 1;
  doubleClickExpand = 1;
  expandWeight = 200;
  surfSensitivity = 3;
  useFile = 1;
}

uint32_t rgbToColor(uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

uint32_t ConfigFile::syntaxColor(int index) const { return index >= 1 && index <= 10 ? colors[index] : 0; }

void ConfigFile::clear() {
  free(parseText);
  free(referenceText);
  free(environmentCopy);
  free(environmentItems);
  free(optionText);
  free(backgroundCopy);
  delete lineSettings;
  delete lineEnds;
  delete userCommands;
  for (int i = 0; i < kConfigIds; i++) free(keywordTexts[i]);
  languages.clear();
  memset(static_cast<void *>(this), 0, sizeof *this);
}

void ConfigFile::setPath(const char *newPath) { strcopy(path, newPath, kConfigPathSize); }

int ConfigFile::touch(int id) {
  if (id < 1 || id >= kConfigIds) return logError(0, "wrong id=%d for conf.touch", id) + 9;
  touched[id] = 1;
  return 0;
}

int ConfigFile::isTouched(int id) {
  if (id < 1 || id >= kConfigIds) return logError(0, "wrong id=%d for conf.istouched", id) + 9;
  return touched[id];
}

void ConfigFile::clearTouched() { memset(touched, 0, sizeof touched); }

// The 1-based line whose end lies at or after the offset in the parse text, or 0.
int ConfigFile::lineOfOffset(int64_t offset) {
  if (!lineEnds || !lineEnds->size()) return 0;
  char key[18];
  int at;
  int answer = lineEnds->find(numKey(offset, key), &at);
  if (answer > 0) at++;
  if (at >= lineEnds->size()) return 0;
  return (int)(intptr_t)lineEnds->at(at);
}

int ConfigFile::mapKeywordLine(int id, const char *keywordPosition) {
  if (!lineSettings || !lineEnds || !parseText) return 1;
  int64_t offset = keywordPosition - parseText;
  if (keywordPosition < parseText || offset > parseLength) return 1;
  int line = lineOfOffset(offset);
  if (!line) return logError(0, "conf: cannot map pkey to line") + 9;
  lineSettings->putNum(line, reinterpret_cast<void *>((intptr_t)id));
  if (id >= 1 && id < kConfigIds && !keywordTexts[id]) keywordTexts[id] = strdup(keywordPosition);
  return 0;
}

int ConfigFile::applyLinuxDefaults(char *text) {
  char *field = strstr(text, "\nlinux default");
  if (!field) return 1;
  memcpy(field + strlen("\nlinux "), "on     ", 7);
  return 0;
}

int ConfigFile::parse() {
  bool exists = false;
  const char *where = locate(false, &exists);
  if (useFile && exists) {
    char *text = loadFile(where, true);
    if (text) {
      int status = parseFileText(text, where);
      free(text);
      return status;
    }
    reportUnreadable(where);
  }
  return parseSource(kBuiltinConfigText, 0, true);
}

// A file's text: saving may rewrite it only when it was read whole, up to its end and
// without a refusal.
int ConfigFile::parseFileText(const char *text, const char *where) {
  int status = parseSource(text, getFileTime(where), false);
  saveRefused = status != 0 || (int64_t)strlen(text) != getFileSize(where);
  saveRefusalShown = 0;
  return status;
}

void ConfigFile::reportUnreadable(const char *where) {
  if (readFailureShown) return;
  readFailureShown = 1;
  logError(0, "cannot read config file %s", where);
  logMessage("[note] the built-in configuration stands.");
}

int ConfigFile::parseSource(const char *text, int64_t textFileTime, bool builtin) {
  backgroundPicture = nullptr;
  keypadUsed = 0;
  StringTable *commands = new (std::nothrow) StringTable;
  if (!commands) return reportOutOfMemory(21121, sizeof(StringTable)) + 9;
  delete userCommands;
  userCommands = commands;
  clearTouched();
  bool exists;
  locate(false, &exists);

  size_t length = strlen(text);
  char *copy = static_cast<char *>(calloc(1, length + 10));
  if (!copy) return logError(0, "out of memory") + 9;
  memcpy(copy, text, length);
  if (linuxMode && applyLinuxDefaults(copy) && builtin) logError(0, "missing field in default config\n");
  if (strstr(copy, "\r\r")) logMessage("[note] warn: config file contains CRCR combination");

  free(parseText);
  free(referenceText);
  delete lineSettings;
  delete lineEnds;
  parseText = copy;
  parseLength = (int64_t)length;
  referenceText = strdup(copy);
  lineSettings = new (std::nothrow) KeyMap;
  lineEnds = new (std::nothrow) KeyMap;
  if (!referenceText || !lineSettings || !lineEnds) return logError(0, "out of memory while loading config") + 9;
  fileTime = textFileTime;
  referenceIsFile = !builtin;
  languages.clear();
  gConfigTable.apply();

  int line = 1;
  for (const char *p = copy;; p++)
    if (*p == '\n' || !*p) {
      lineEnds->putNum(p - copy, reinterpret_cast<void *>((intptr_t)line++));
      if (!*p) break;
    }
  int status = walkText(copy);
  if (languages.count) logMessage("%ld languages loaded.", (long)languages.count);
  clearTouched();
  return status;
}

void noteConfigEntryPlace(int line, const char *key, int keyLength) {
  if (keyLength < 0) keyLength = strlen(key);
  if (line)
    logMessage("![note] ... near config file line %ld, key \"%.*s\"", (long)line, keyLength, key);
  else
    logMessage("![note] ... in TARN_CONFIG item \"%.*s\"", keyLength, key);
}

int ConfigFile::walkText(char *text) {
  version = 0;
  char *cursor = text;
  while (*cursor) {
    if (!strncmp(cursor, "on ", 3)) {
      cursor = parseUserCommand(cursor);
      continue;
    }
    char *start = skipChars(cursor, " \t\r\n");
    if (!strncmp(start, "<Language ", 10)) {
      int status = 0;
      cursor = parseLanguage(start, &status);
      if (status) return status;
      continue;
    }
    char *lineEnd = strchr(cursor, '\n');
    char *next = lineEnd ? lineEnd + 1 : cursor + strlen(cursor);
    if (lineEnd) *lineEnd = 0;
    char *line = cursor;
    int number = lineOfOffset(line - text);
    cursor = next;
    line[strcspn(line, "\r")] = 0;
    for (int n = strlen(line); n && line[n - 1] == ' ';) line[--n] = 0;
    if (!line[0] || !strncmp(line, "//", 2)) continue;
    if (line[0] == ' ' || line[0] == '\t') {
      if (number)
        logMessage("blank at line start in config line %ld:", (long)number);
      else
        logMessage("blank at line start in config file line:");
      logMessage("![note] \"%s\"", line);
      logMessage("![note] please remove all superfluous whitespace.");
      return 0;
    }
    if (!strncmp(line, "/*", 2)) {
      int status = 0;
      cursor = parseRemark(line, next, &status);
      if (status) noteConfigEntryPlace(number, "/*");
      if (status) return status;
      continue;
    }
    int status = applyEntry(line, number);
    if (status) return status;
  }
  return 0;
}

char *ConfigFile::parseRemark(char *line, char *after, int *status) {
  if (const char *close = strstr(line + 2, "*/")) {
    if (close[2]) {
      logMessage("text not allowed after */ within config line:");
      logMessage("[blue] %.50s", line);
      *status = 1;
    }
    return after;
  }
  char *close = strstr(after, "*/");
  if (!close) {
    logMessage("missing block comment close in config after:");
    logMessage("[blue] %.50s", line);
    logMessage("[error] ... need a line containing just */");
    *status = 1;
    return after;
  }
  char behind = close[2];
  if (behind && behind != '\r' && behind != '\n') {
    logMessage("text not allowed after */ in config:");
    logMessage("[blue] %.50s", close + 2);
    logMessage("[note] within: %.50s", line);
    *status = 1;
  }
  char *lineEnd = strchr(close, '\n');
  return lineEnd ? lineEnd + 1 : close + strlen(close);
}

// A key and its value: the first entry must be "config-version", the others go to the
// keywords. 0 goes on, 1 ends the parse.
int ConfigFile::applyEntry(char *line, int number) {
  char *value = skipToWhite(line);
  if (*value) *value++ = 0;
  value = skipWhite(value);
  if (strcmp(line, "separatorline") && value[0] == '=') {
    logError(0, "config file entry \"%s\" : do not use '=' to set a value.", line);
    noteConfigEntryPlace(number, line);
    return 0;
  }
  if (strlen(value) > 1) {
    if (char *remark = const_cast<char *>(findLast(value, "//"))) {
      while (remark > value && (remark[-1] == ' ' || remark[-1] == '\t')) remark--;
      *remark = 0;
    }
  }
  if (!version) {
    if (!strcmp(line, "config-version")) {
      version = atoi(value);
      return 0;
    }
    logMessage("within config file %s :", path);
    logError(0, "config-version must be first entry.");
    noteConfigEntryPlace(number, line);
    return 1;
  }
  if (processConfigKeyword(line, value)) noteConfigEntryPlace(number, line);
  return 0;
}

char *ConfigFile::parseLanguage(char *start, int *status) {
  char *close = strstr(start, "</Language>");
  int line = lineOfOffset(start - parseText);
  if (!close) {
    logMessage("missing </Language> in config after:");
    logMessage("[blue] %.50s", start);
    noteConfigEntryPlace(line, "<Language");
    *status = 1;
    return start + strlen(start);
  }
  char *behind = close + strlen("</Language>");
  char consumed = *behind;
  // The walk goes on at the line after the closing tag.
  char *resume = consumed ? behind + 1 : behind;
  if (consumed && consumed != '\n') {
    char *lineEnd = strchr(resume, '\n');
    resume = lineEnd ? lineEnd + 1 : resume + strlen(resume);
  }
  *behind = 0;
  char *block = start;
  const char *errorPosition = start;
  int result = parseLanguageBlock(&languages, &block, &errorPosition);
  if (result) {
    logMessage("[error] syntax error %ld near \"%.50s\"", (long)result, errorPosition);
    logMessage("[note] within \"%.50s\"", start);
    noteConfigEntryPlace(line, "<Language");
  }
  return resume;
}

// The key names a user command may bind: f5..f12, the digits, the letters, the middle and
// extra mouse buttons and the keypad digits.
static bool isBindableKey(const char *key, int length) {
  char name[16];
  if (length <= 0 || length >= (int)sizeof name) return false;
  memcpy(name, key, length);
  name[length] = 0;
  if (length == 1) return isdigit((unsigned char)name[0]) || islower((unsigned char)name[0]);
  int number = 0;
  char rest[16] = "";
  if (name[0] == 'f' && sscanf(name + 1, "%d%15s", &number, rest) == 1 && number >= 5 && number <= 12)
    return length == (number >= 10 ? 3 : 2);
  if (!strcmp(name, "mbuttondown") || !strcmp(name, "mbuttonup")) return true;
  for (const char *prefix : {"xbutton", "num"}) {
    int prefixLength = strlen(prefix);
    if (strncmp(name, prefix, prefixLength) || !isdigit((unsigned char)name[prefixLength])) continue;
    int digit = name[prefixLength] - '0';
    const char *state = name + prefixLength + 1;
    bool first = !strcmp(prefix, "xbutton") ? digit >= 1 : true;
    return first && (!strcmp(state, "down") || !strcmp(state, "up"));
  }
  return false;
}

static bool isBindingEnd(char c) { return !c || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The event word, modifiers ended by '+' in alphabetical order, and the key. Gives the key
// name's start, or null after a message.
static const char *parseKeyBinding(const char *text) {
  const char *blank = strchr(text, ' ');
  if (!blank || blank - text > 80) {
    logError(0, "wrong command syntax: %s", text);
    return nullptr;
  }
  const char *modifiers = skipWhite(blank);
  const char *p = modifiers;
  char previous[16] = "";
  for (;;) {
    const char *end = p;
    while (!isBindingEnd(*end) && *end != '+') end++;
    if (*end != '+') break;
    char modifier[16];
    strcopy(modifier, p, (int)(end - p + 1 < 16 ? end - p + 1 : 16));
    if (strcmp(modifier, "alt") && strcmp(modifier, "ctrl") && strcmp(modifier, "shift")) {
      logError(0, "unknown modifier: %s", modifier);
      logMessage("[note] ... use ctrl or shift.");
      return nullptr;
    }
    if (previous[0] && modifier[0] < previous[0]) {
      logError(0, "wrong modifier sequence: %s+%s", previous, modifier);
      logMessage("[note] ... use %s+%s instead (alphabetical).", modifier, previous);
      return nullptr;
    }
    strcopy(previous, modifier, sizeof previous);
    p = end + 1;
    if (isBindingEnd(*p)) {
      logError(0, "wrong command syntax: %s", text);
      return nullptr;
    }
  }
  int keyLength = 0;
  while (!isBindingEnd(p[keyLength])) keyLength++;
  if (!isBindableKey(p, keyLength)) {
    logMessage("[note] unsupported key: \"%.*s\"", (int)(p + keyLength - modifiers), modifiers);
    return nullptr;
  }
  return p;
}

// "on " and the rest of the line, with every following line that begins with a blank, a tab
// or "//"; stored without its line ends' CRs when its key binding is valid.
char *ConfigFile::parseUserCommand(char *cursor) {
  char *text = cursor + 3;
  char *end = text;
  for (;;) {
    char *lineEnd = strchr(end, '\n');
    if (!lineEnd) {
      end += strlen(end);
      break;
    }
    end = lineEnd;
    char *following = lineEnd + 1;
    if (*following != ' ' && *following != '\t' && strncmp(following, "//", 2)) break;
    end = following;
  }
  char *next = *end ? end + 1 : end;
  *end = 0;
  char *out = text;
  for (char *in = text; *in; in++)
    if (*in != '\r') *out++ = *in;
  *out = 0;
  const char *key = parseKeyBinding(text);
  if (!key) {
    noteConfigEntryPlace(lineOfOffset(cursor - parseText), cursor, (int)strcspn(cursor, "\n"));
    return next;
  }
  userCommands->insert(text, -1);
  if (gVerbose.trace) logTextSnippet(text, "[blue] on ");
  if (!keypadUsed && !strncmp(key, "num", 3)) {
    keypadUsed = 1;
    logMessage("[note] numeric keypad is used for user functions.");
    logMessage("... due to command \"%.20s\"", text);
  }
  return next;
}

bool ConfigFile::hasUserCommand(const char *name) {
  if (!userCommands) return false;
  int length = strlen(name);
  for (int i = 0; i < userCommands->size(); i++) {
    const char *command = userCommands->get(i, __LINE__);
    if (command && !strncmp(command, name, length) && isspace((unsigned char)command[length])) return true;
  }
  return false;
}

void ConfigFile::listUserCommands() {
  if (!userCommands || !userCommands->size()) {
    logMessage("[note] no user defined commands found.");
    return;
  }
  logMessage(" ");
  logMessage("[note] user defined commands:");
  for (int i = 0; i < userCommands->size(); i++)
    if (const char *command = userCommands->get(i, __LINE__)) logTextSnippet(command, "![blue] on ");
  logMessage(" ");
}

void ConfigFile::copyFrom(const ConfigFile &source) {
  clear();
  if (source.parseText) parseText = strdup(source.parseText);
  if (source.environmentCopy) environmentCopy = strdup(source.environmentCopy);
  if (source.backgroundPicture) backgroundPicture = backgroundCopy = strdup(source.backgroundPicture);
  backgroundAlign = source.backgroundAlign;
}

static const char kConfigName[] = "tarn-config.txt";

// folder\tarn-config.txt, the folder bounded to 532 characters.
static void joinCandidate(char *out, const char *folder) {
  snprintf(out, kConfigPathSize, "%.532s\\%s", folder, kConfigName);
}

static void trace(const char *format, const char *text = "") {
  if (gVerbose.trace) logMessage(format, text);
}

static bool isAbsolutePath(const char *name) {
  return (isalpha((unsigned char)name[0]) && name[1] == ':' && name[2] == '\\') || !strncmp(name, "\\\\", 2);
}

// The configuration file in the folder, when it is there.
bool ConfigFile::locateCandidate(const char *folder, const char *traceText, bool *exists) {
  joinCandidate(candidatePath, folder);
  if (!fileExists(candidatePath, false)) return false;
  strcopy(path, candidatePath, kConfigPathSize);
  *exists = true;
  trace(traceText);
  return true;
}

// The portable Data folder, PATH outside Program Files (never the current folder: a file
// in a browsed tree must not define commands), the executable's folder, the documents
// folder; else a suggestion.
const char *ConfigFile::locate(bool force, bool *exists) {
  *exists = false;
  if (path[0] && !force) {
    *exists = fileExists(path, false);
    return path;
  }
  char exeFolder[kConfigPathSize] = "";
  if (const char *exe = gShellHooks.ownExePath()) {
    strcopy(exeFolder, exe, sizeof exeFolder);
    char *slash = strrchr(exeFolder, '\\');
    *(slash ? slash : exeFolder) = 0;
  }
  if (gVerbose.portable && exeFolder[0]) {
    char dataFolder[kConfigPathSize];
    snprintf(dataFolder, sizeof dataFolder, "%.532s\\Data", exeFolder);
    bool ready = isDirectory(dataFolder);
    if (!ready && CreateDirectoryA(dataFolder, nullptr)) {
      logMessage("[note] created config data dir:");
      logMessage("[note] %s", dataFolder);
      ready = true;
    } else if (!ready) {
      logError(0, "cannot create Data dir for portable executable:");
      logMessage("%s", dataFolder);
    }
    if (ready) {
      joinCandidate(path, dataFolder);
      *exists = fileExists(path, false);
      trace(*exists ? "using config: %s" : "suggest config: %s", path);
      return path;
    }
  }
  char programFiles[260];
  if (!gShellHooks.programFilesPath(programFiles, sizeof programFiles)[0])
    strcopy(programFiles, "\\Program Files", sizeof programFiles);
  if (!linuxMode) {
    const char *hit = findInPath(kConfigName, true);
    if (hit && isAbsolutePath(hit) && !containsNoCase(hit, programFiles, nullptr)) {
      strcopy(path, hit, kConfigPathSize);
      *exists = true;
      trace("config: using folder from PATH");
      return path;
    }
    trace("no config: in PATH folders");
  }
  bool exeInProgramFiles = exeFolder[0] && containsNoCase(exeFolder, programFiles, nullptr);
  char exeCandidate[kConfigPathSize] = "";
  if (exeFolder[0]) joinCandidate(exeCandidate, exeFolder);
  if (exeFolder[0] && !exeInProgramFiles) {
    if (locateCandidate(exeFolder, "config: using exe parallel path", exists)) return path;
    trace("no config: %s", exeCandidate);
  }
  int status = gShellHooks.specialFolderPath(CSIDL_PERSONAL, documentsPath, sizeof documentsPath);
  if (status) {
    logMessage(status == 12 ? "get own docs failed (2)" : "get own docs failed (1)");
    documentsPath[0] = 0;
  } else if (strlen(documentsPath) > 532) {
    logError(0, "int. #2105101");
    documentsPath[0] = 0;
  }
  if (documentsPath[0]) {
    char ownFolder[kConfigPathSize];
    snprintf(ownFolder, sizeof ownFolder, "%.532s\\Tarnwell", documentsPath);
    if (locateCandidate(ownFolder, "config: using mydocs\\Tarnwell", exists) ||
        locateCandidate(documentsPath, "config: using mydocs", exists))
      return path;
    trace("no config: %s", candidatePath);
  }
  if (linuxMode || force || !exeCandidate[0] || exeInProgramFiles) {
    if (documentsPath[0])
      joinCandidate(path, documentsPath);
    else
      strcopy(path, kConfigName, kConfigPathSize);
  } else {
    strcopy(path, exeCandidate, kConfigPathSize);
  }
  trace("suggest: %s", path);
  return path;
}

ConfigMessageBox gConfigMessageBox = nullptr;

int showConfigBox(const char *text, const char *caption, unsigned type) {
  if (gConfigMessageBox) return gConfigMessageBox(text, caption, type);
  return MessageBoxA(nullptr, text, caption, type);
}

bool askSaveDownloads() {
  char text[1000];
  snprintf(text, sizeof text,
           "Save downloaded files to this path?\n\n%.400s\n\nIf you say no, downloaded content is lost\n"
           "as soon as you exit Tarnwell.\n\nTo make this decision permanent,\nedit the config file and add "
           "the line:\n\ncachetodisk yes",
           diskCacheDir());
  return showConfigBox(text, "Save downloads to disk cache?", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// One entry that has no table row, as a configuration line; 0, or 9 when it cannot be written.
int ConfigFile::writePseudoEntry(FILE *file, int id) {
  static const char *const kClipKeys[] = {"view1clipfind", "view1clippath", "view2clipfind",
                                          "view2clippath", "view3clipfind", "view3clippath"};
  if (id < 1 || id >= kConfigIds) return logError(0, "int. #21112301 %d", id) + 9;
  switch (id) {
    case kPseudoArea:
      if (!area[0]) return fprintf(file, "// area default\r\n") < 0 ? 9 : 0;
      if (!strchr(area, ':')) return logError(0, "conf.save: wrong area content") + 9;
      fprintf(file, "area %s\r\n", area);
      return 0;
    case kPseudoSpace:
      if (!strchr(space, ':')) return logError(0, "conf.save: wrong space content") + 9;
      fprintf(file, "space %s\r\n", space);
      return 0;
    case kPseudoFrameMode:
      fprintf(file, "framemode %s\r\n", gStartMasterMode ? "master" : gIsolatedMode ? "isolated" : "overscan");
      return 0;
    case kPseudoStartBookmarkSet:
      fprintf(file, "startbmset %d\r\n", startBookmarkSet);
      return 0;
    case kPseudoClipAddSeparator:
      fprintf(file, "clipaddsep %s\r\n", clipAddSeparator ? "yes" : "no");
      return 0;
    case kPseudoSeparatorLine:
      fprintf(file, "separatorline %s\r\n", clipSeparator);
      return 0;
    case kPseudoWordShowDelay:
      fprintf(file, "wordshowdelay %d\r\n", wordShowDelay);
      return 0;
  }
  if (id >= kPseudoView1ClipFind && id < kPseudoView1ClipFind + 6) {
    int index = id - kPseudoView1ClipFind;
    const char *value = index % 2 ? clipPath[index / 2] : clipFind[index / 2];
    fprintf(file, "%s %s\r\n", kClipKeys[index], value);
    return 0;
  }
  return logError(0, "conf.save: cannot use id=%d", id) + 9;
}

int ConfigFile::writeSetting(FILE *file, int id) {
  if (gConfigTable.indexOf(id, true) >= 0) return gConfigTable.writeEntry(true, file, id) == 1 ? 0 : 9;
  return writePseudoEntry(file, id);
}

// The text last parsed, line by line, with the lines of the settings changed in this session
// written anew and the changed settings without a line appended; written to a new file that
// then replaces the old one.
int ConfigFile::save() {
  bool exists;
  const char *target = locate(false, &exists);
  if (saveRefused) {
    if (!saveRefusalShown)
      logError(0, "config file not saved: it was not read whole (a refused entry or a NUL byte): %s", target);
    saveRefusalShown = 1;
    return 0;
  }
  char temporary[kConfigPathSize + 8];
  snprintf(temporary, sizeof temporary, "%s.new", target);
  FILE *file = fopen(temporary, "wb");
  if (!file) {
    snprintf(saveErrorText, sizeof saveErrorText, "cannot open for writing: %s", temporary);
    return saveErrorStatus = 2;
  }
  static uint8_t written[kConfigIds];
  memset(written, 0, sizeof written);
  const char *source = referenceText ? referenceText : kBuiltinConfigText;
  bool exact = referenceText && referenceIsFile, unterminated = false;
  for (int number = 1; *source; number++) {
    const char *lineEnd = strchr(source, '\n');
    int length = lineEnd ? (int)(lineEnd - source) : (int)strlen(source);
    int id = lineSettings ? (int)(intptr_t)lineSettings->getNum(number) : 0;
    if (id > 0 && id < kConfigIds && touched[id] && !writeSetting(file, id)) {
      written[id] = 1;
    } else {
      // Every byte of a file's line that is not rewritten stays as it was, its line end too.
      if (exact) {
        fwrite(source, 1, lineEnd ? length + 1 : length, file);
        unterminated = !lineEnd;
      } else {
        int copied = length && source[length - 1] == '\r' ? length - 1 : length;
        fprintf(file, "%.*s\r\n", copied, source);
      }
    }
    source += lineEnd ? length + 1 : length;
  }
  for (int id = 1; id < kConfigIds; id++) {
    if (!touched[id] || written[id]) continue;
    if (unterminated) fputs("\r\n", file);
    unterminated = false;
    writeSetting(file, id);
  }
  bool failed = ferror(file) != 0;
  if (fclose(file) || failed || !MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(temporary);
    snprintf(saveErrorText, sizeof saveErrorText, "cannot write: %s", target);
    return saveErrorStatus = 3;
  }
  fileTime = getFileTime(target);
  saveErrorStatus = 0;
  return 0;
}

void ConfigFile::reportSaveError() {
  if (!saveErrorStatus) return;
  char text[2000];
  snprintf(text, sizeof text,
           "%s (status %d):\n\n%s\n\nPossible solutions:\n- move tarn.exe to a different folder where you have "
           "write access.\n- move the config file to a different folder with write access,\nthen extend the "
           "PATH environment variable by that folder.\n- run tarn.exe as administrator.\n- make sure there is "
           "enough disk space.\n- check if you can edit and save the config file within notepad.\n- check if "
           "the file or folder is write protected.\n  try to create any text file within the folder.\n- do not "
           "use the Program Files folder.\n",
           saveErrorText, saveErrorStatus, path[0] ? path : "[no path]");
  showConfigBox(text, "Cannot write configuration file", MB_OK | MB_ICONERROR);
}

int ConfigFile::listTouched() {
  char text[221] = "";
  int count = 0;
  for (int id = 1; id < kConfigIds; id++) {
    if (!touched[id]) continue;
    char item[12];
    snprintf(item, sizeof item, ++count % 8 ? "%d " : "%d \n", id);
    strcatf(text, sizeof text, "%s", item);
  }
  if (!count) return 1;
  if (gVerbose.trace) logMessage("[blue] changed settings: %s", text);
  return save();
}

namespace {

// The settings changed in this session (the setup dialog, the view toggles), kept across a
// parse that starts from the defaults.
struct ChangedSettings {
  int count;
  int ids[kSettingRowCount];
  int32_t values[kSettingRowCount];
  char *buffers[kSettingRowCount];

  void keep(ConfigFile &config) {
    count = 0;
    for (int i = 0; i < gConfigTable.rowCount; i++) {
      SettingRow &row = gConfigTable.rows[i];
      if (!config.touched[row.id]) continue;
      ids[count] = row.id;
      values[count] = row.value;
      buffers[count] = nullptr;
      if (row.buffer) {
        int size = settingBufferSize(row);
        buffers[count] = static_cast<char *>(malloc(size));
        if (buffers[count]) memcpy(buffers[count], row.buffer, size);
      }
      count++;
    }
  }

  void restore(ConfigFile &config) {
    for (int i = 0; i < count; i++) {
      SettingRow &row = *gConfigTable.row(ids[i]);
      row.value = values[i];
      if (buffers[i]) memcpy(row.buffer, buffers[i], settingBufferSize(row));
      free(buffers[i]);
      config.touch(ids[i]);
    }
    count = 0;
  }
};

}  // namespace

int ConfigFile::reloadIfChanged() {
  bool exists;
  const char *where = locate(false, &exists);
  if (!useFile || !exists) return 2;
  int64_t time = getFileTime(where);
  if (time == fileTime) return 1;
  char *text = loadFile(where, true);
  if (!text) {
    reportUnreadable(where);
    return 1;
  }
  static ChangedSettings changed;
  changed.keep(*this);
  parseFileText(text, where);
  free(text);
  applyEnvironmentItems();
  reapplyCommandLineOptions();
  clearTouched();
  changed.restore(*this);
  return 0;
}
