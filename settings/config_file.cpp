#include "settings/config_file.h"

#include <windows.h>
#include <shlobj.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

#include "settings/command_line.h"
#include "settings/config_keywords.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "settings/shell_hooks.h"
#include "core/disk_cache.h"
#include "core/file_helpers.h"
#include "core/file_links.h"
#include "core/file_status.h"
#include "core/init_order.h"
#include "core/masks.h"
#include "core/strings.h"
#include "core/tree_walker.h"
#include "core/file_rewrite.h"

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

static const char kUtf8Mark[] = "\xEF\xBB\xBF";

// A text that begins with the UTF-8 byte order mark is read behind it; the mark stays in
// the file.
static int markLength(const char *text) { return strncmp(text, kUtf8Mark, 3) ? 0 : 3; }

// Two bytes a UTF-16 text begins with: its byte order mark, or a character with a zero byte.
static bool isUtf16(const char *text, int64_t size) {
  const unsigned char *b = reinterpret_cast<const unsigned char *>(text);
  return size >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF) || !b[0] || !b[1]);
}

// Where the line at p ends: at its LF, or at a lone CR. CRs before a LF belong to that line
// end, so that CR LF and the CR CR LF of a wrapped notepad line remain one line end each. At
// the text's end: its terminating zero.
static const char *lineEndOf(const char *p) {
  for (;; p++) {
    if (*p == '\n' || !*p) return p;
    if (*p != '\r') continue;
    const char *run = p;
    while (*run == '\r') run++;
    return *run == '\n' ? run : p;
  }
}

// Every lone CR becomes a LF: the length does not change.
static void endLinesAtLoneCr(char *text) {
  for (char *p = text; *p; p++) {
    p = const_cast<char *>(lineEndOf(p));
    if (!*p) break;
    *p = '\n';
  }
}

// The file's bytes with their size; null when it cannot be read.
static char *readConfigBytes(const char *where, int64_t *size) {
  *size = getFileSize(where);
  return *size < 0 ? nullptr : loadFile(where, true);
}

int ConfigFile::parse() {
  bool exists = false;
  const char *where = locate(false, &exists);
  if (useFile && exists) {
    int64_t size;
    char *text = readConfigBytes(where, &size);
    if (text && isUtf16(text, size)) {
      snprintf(startNote, sizeof startNote, "configuration file is UTF-16, not read: %s", where);
      logError(0, "configuration file is UTF-16, not read:");
      logMessage("[note] %s", where);
      logMessage("[note] the built-in configuration stands.");
    } else if (text) {
      int status = parseFileText(text, size, where);
      free(text);
      return status;
    } else {
      reportUnreadable(where);
    }
    free(text);
  }
  return parseSource(kBuiltinConfigText, 0, true);
}

// A file's text: saving never rewrites a file that was not read whole, up to its end and
// without a refusal; that is said now, while the settings can still be changed in the file.
int ConfigFile::parseFileText(const char *text, int64_t size, const char *where) {
  int status = parseSource(text, getFileTime(where), false);
  int64_t length = (int64_t)strlen(text);
  saveRefusalShown = 0;
  startNote[0] = 0;
  if (length != size) {
    int line = 1;
    for (const char *p = text; *p; p++) line += *p == '\n';
    snprintf(startNote, sizeof startNote, "config file read up to a NUL byte in line %d, it will not be rewritten", line);
  } else if (status) {
    snprintf(startNote, sizeof startNote, "config file not read whole, it will not be rewritten");
  }
  if (startNote[0]) {
    logError(0, "%s", startNote);
    logMessage("[note] %s", where);
  }
  return status;
}

void ConfigFile::reportUnreadable(const char *where) {
  if (readFailureShown) return;
  readFailureShown = 1;
  logError(0, "cannot read config file %s", where);
  logMessage("[note] the built-in configuration stands.");
}

// A copy of the text to walk, its line ends mapped, and the text uncut for the save; 0, or 9
// out of memory.
int ConfigFile::takeText(const char *text, bool builtin) {
  size_t length = strlen(text);
  char *copy = static_cast<char *>(calloc(1, length + 10));
  if (!copy) return logError(0, "out of memory") + 9;
  memcpy(copy, text, length);
  if (!scanning && linuxMode && applyLinuxDefaults(copy) && builtin) logError(0, "missing field in default config\n");
  if (!scanning && strstr(copy, "\r\r")) logMessage("[note] warn: config file contains CRCR combination");

  free(parseText);
  free(referenceText);
  delete lineSettings;
  delete lineEnds;
  parseText = copy;
  parseLength = (int64_t)length;
  referenceText = strdup(copy);
  endLinesAtLoneCr(copy);
  lineSettings = new (std::nothrow) KeyMap;
  lineEnds = new (std::nothrow) KeyMap;
  if (!referenceText || !lineSettings || !lineEnds) return logError(0, "out of memory while loading config") + 9;
  int line = 1;
  for (const char *p = copy;; p++)
    if (*p == '\n' || !*p) {
      lineEnds->putNum(p - copy, reinterpret_cast<void *>((intptr_t)line++));
      if (!*p) break;
    }
  stopLine = 0;
  return 0;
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
  int status = takeText(text, builtin);
  if (status) return status;
  fileTime = textFileTime;
  referenceIsFile = !builtin;
  languages.clear();
  gConfigTable.apply();
  status = walkText(parseText + markLength(parseText));
  if (languages.count) logMessage("%ld languages loaded.", (long)languages.count);
  clearTouched();
  return status;
}

int ConfigFile::scanText(const char *text) {
  scanning = 1;
  int status = takeText(text, false);
  return status ? status : walkText(parseText + markLength(parseText));
}

void noteConfigEntryPlace(int line, const char *key, int keyLength) {
  if (keyLength < 0) keyLength = strlen(key);
  if (line)
    logMessage("![note] ... near config file line %ld, key \"%.*s\"", (long)line, keyLength, key);
  else
    logMessage("![note] ... in TARN_CONFIG item \"%.*s\"", keyLength, key);
}

void ConfigFile::say(const char *format, ...) {
  if (scanning) return;
  char text[kMessageFormatSize + 1];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  logMessage("%s", text);
}

void ConfigFile::notePlace(int line, const char *key, int keyLength) {
  if (!scanning) noteConfigEntryPlace(line, key, keyLength);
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
    int number = lineOfOffset(line - parseText);
    cursor = next;
    line[strcspn(line, "\r")] = 0;
    for (int n = strlen(line); n && line[n - 1] == ' ';) line[--n] = 0;
    if (!line[0] || !strncmp(line, "//", 2)) continue;
    if (line[0] == ' ' || line[0] == '\t') {
      stopLine = number;
      if (number)
        say("blank at line start in config line %ld:", (long)number);
      else
        say("blank at line start in config file line:");
      say("![note] \"%s\"", line);
      say("![note] please remove all superfluous whitespace.");
      return 0;
    }
    if (!strncmp(line, "/*", 2)) {
      int status = 0;
      cursor = parseRemark(line, next, &status);
      if (status) notePlace(number, "/*");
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
      say("text not allowed after */ within config line:");
      say("[blue] %.50s", line);
      *status = 1;
    }
    return after;
  }
  char *close = strstr(after, "*/");
  if (!close) {
    say("missing block comment close in config after:");
    say("[blue] %.50s", line);
    say("[error] ... need a line containing just */");
    *status = 1;
    return after;
  }
  char behind = close[2];
  if (behind && behind != '\r' && behind != '\n') {
    say("text not allowed after */ in config:");
    say("[blue] %.50s", close + 2);
    say("[note] within: %.50s", line);
    *status = 1;
  }
  char *lineEnd = strchr(close, '\n');
  return lineEnd ? lineEnd + 1 : close + strlen(close);
}

// Where a value's "// remark" begins, with the blanks before it; the value's end when it has
// none. A value of one character has no remark.
static char *remarkOf(char *value) {
  char *remark = strlen(value) > 1 ? const_cast<char *>(findLast(value, "//")) : nullptr;
  if (!remark) return value + strlen(value);
  while (remark > value && (remark[-1] == ' ' || remark[-1] == '\t')) remark--;
  return remark;
}

// A key and its value: the first entry must be "config-version", the others go to the
// keywords (a scan only records which setting the line holds). 0 goes on, 1 ends the parse.
int ConfigFile::applyEntry(char *line, int number) {
  char *value = skipToWhite(line);
  if (*value) *value++ = 0;
  value = skipWhite(value);
  if (strcmp(line, "separatorline") && value[0] == '=') {
    if (!scanning) logError(0, "config file entry \"%s\" : do not use '=' to set a value.", line);
    notePlace(number, line);
    return 0;
  }
  *remarkOf(value) = 0;
  if (!version) {
    if (!strcmp(line, "config-version")) {
      version = atoi(value);
      return 0;
    }
    say("within config file %s :", path);
    if (!scanning) logError(0, "config-version must be first entry.");
    notePlace(number, line);
    return 1;
  }
  if (scanning) {
    if (int id = configLineId(line)) mapKeywordLine(id, line);
  } else if (processConfigKeyword(line, value)) {
    noteConfigEntryPlace(number, line);
  }
  return 0;
}

char *ConfigFile::parseLanguage(char *start, int *status) {
  char *close = strstr(start, "</Language>");
  int line = lineOfOffset(start - parseText);
  if (!close) {
    say("missing </Language> in config after:");
    say("[blue] %.50s", start);
    notePlace(line, "<Language");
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
  if (scanning) return resume;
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
  if (scanning) return next;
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

// One entry that has no table row, as the configuration text holds it; 0, or 9 when it cannot
// be written.
int ConfigFile::formatPseudoEntry(int id, char *out, int size) {
  static const char *const kClipKeys[] = {"view1clipfind", "view1clippath", "view2clipfind",
                                          "view2clippath", "view3clipfind", "view3clippath"};
  if (id < 1 || id >= kConfigIds) return logError(0, "int. #21112301 %d", id) + 9;
  switch (id) {
    case kPseudoArea:
      if (!area[0]) {
        snprintf(out, size, "// area default");
        return 0;
      }
      if (!strchr(area, ':')) return logError(0, "conf.save: wrong area content") + 9;
      snprintf(out, size, "area %s", area);
      return 0;
    case kPseudoSpace:
      if (!strchr(space, ':')) return logError(0, "conf.save: wrong space content") + 9;
      snprintf(out, size, "space %s", space);
      return 0;
    case kPseudoFrameMode:
      snprintf(out, size, "framemode %s", gStartMasterMode ? "master" : gIsolatedMode ? "isolated" : "overscan");
      return 0;
    case kPseudoStartBookmarkSet:
      snprintf(out, size, "startbmset %d", startBookmarkSet);
      return 0;
    case kPseudoClipAddSeparator:
      snprintf(out, size, "clipaddsep %s", clipAddSeparator ? "yes" : "no");
      return 0;
    case kPseudoSeparatorLine:
      snprintf(out, size, "separatorline %s", clipSeparator);
      return 0;
    case kPseudoWordShowDelay:
      snprintf(out, size, "wordshowdelay %d", wordShowDelay);
      return 0;
  }
  if (id >= kPseudoView1ClipFind && id < kPseudoView1ClipFind + 6) {
    int index = id - kPseudoView1ClipFind;
    const char *value = index % 2 ? clipPath[index / 2] : clipFind[index / 2];
    snprintf(out, size, "%s %s", kClipKeys[index], value);
    return 0;
  }
  return logError(0, "conf.save: cannot use id=%d", id) + 9;
}

// The setting's entry as a line of its own, with the remark of the line it replaces.
int ConfigFile::writeSetting(FILE *file, int id, const char *remark, int remarkLength) {
  char entry[kConfigEntrySize];
  if (gConfigTable.indexOf(id, true) >= 0 ? gConfigTable.formatEntry(id, entry, sizeof entry) != 1
                                          : formatPseudoEntry(id, entry, sizeof entry))
    return 9;
  fprintf(file, "%s%.*s\r\n", entry, remarkLength, remark);
  return 0;
}

// The configuration version the built-in text names, for a file that names none.
static int builtinConfigVersion() {
  const char *entry = strstr(kBuiltinConfigText, "\nconfig-version ");
  return entry ? atoi(entry + strlen("\nconfig-version ")) : 1;
}

// The changed settings that have no line to be written into, before the line where reading
// stops (or at the end), with the version entry a text without one needs first.
void ConfigFile::writeUnplaced(FILE *file, const ConfigFile &scan, uint8_t *written) {
  if (!scan.version) fprintf(file, "config-version %d\r\n", builtinConfigVersion());
  for (int id = 1; id < kConfigIds; id++)
    if (touched[id] && !written[id] && !writeSetting(file, id, "", 0)) written[id] = 1;
}

// An object of its own for a scan: the configuration in use stays untouched.
static ConfigFile &freshScan() {
  static ConfigFile scan;
  scan.clear();
  return scan;
}

// Why a configuration text cannot be rewritten, or null; the scan maps its lines.
static const char *rewriteRefusal(ConfigFile &scan, const char *text, int64_t size) {
  if (isUtf16(text, size)) return "UTF-16";
  if ((int64_t)strlen(text) != size) return "a NUL byte";
  return scan.scanText(text) ? "a refused entry" : nullptr;
}

// The text, line by line, with the lines of the settings changed in this session written anew
// (a remark behind the value stays) and the changed settings without a line added where they
// are read. A file's other bytes stay as they were, their line ends too; the built-in text is
// written with CR LF.
void ConfigFile::writeMerged(FILE *file, const char *base, bool exact, const ConfigFile &scan) {
  static uint8_t written[kConfigIds];
  memset(written, 0, sizeof written);
  int64_t at = markLength(base);
  fwrite(base, 1, at, file);
  bool unterminated = false;
  for (int number = 1; base[at]; number++) {
    const char *lineEnd = lineEndOf(base + at);
    int64_t end = lineEnd - base;
    if (!*lineEnd) lineEnd = nullptr;
    int64_t length = end - at;
    int64_t content = strcspn(base + at, "\r\n");
    if (content > length) content = length;
    if (number == scan.stopLine) writeUnplaced(file, scan, written);
    int id = (int)(intptr_t)scan.lineSettings->getNum(number);
    // Every line of the setting is written: the last one read is the one that counts.
    if (id > 0 && id < kConfigIds && touched[id] && content < kConfigEntrySize) {
      char line[kConfigEntrySize];
      strcopy(line, base + at, (int)content + 1);
      char *value = skipWhite(skipToWhite(line));
      const char *remark = remarkOf(value);
      if (!writeSetting(file, id, remark, (int)strlen(remark))) {
        written[id] = 1;
        at = lineEnd ? end + 1 : end;
        continue;
      }
    }
    if (exact) {
      fwrite(base + at, 1, lineEnd ? length + 1 : length, file);
      unterminated = !lineEnd;
    } else {
      fprintf(file, "%.*s\r\n", (int)content, base + at);
    }
    at = lineEnd ? end + 1 : end;
  }
  if (scan.stopLine) return;
  if (unterminated) fputs("\r\n", file);
  writeUnplaced(file, scan, written);
}

// The name a save writes to: the file a link names, so that the link stays.
static void saveTarget(const char *name, char *out, int size) {
  strcopy(out, name, size);
  char resolved[kConfigPathSize + 20];
  if (!resolvedPath(name, resolved, sizeof resolved)) return;
  const char *plain = resolved;
  if (startsWith(plain, "\\\\?\\UNC\\")) {
    snprintf(out, size, "\\%s", plain + 7);
    return;
  }
  if (startsWith(plain, "\\\\?\\")) plain += 4;
  strcopy(out, plain, size);
}

int ConfigFile::saveError(int status, const char *format, const char *name) {
  snprintf(saveErrorText, sizeof saveErrorText, format, name);
  return saveErrorStatus = status;
}

// Whatever changed on disk since the text was read stays: the changed settings of this
// session go into the file as it is now (into the text read when intoFile is false, or when
// there is no file). A file that cannot be read whole is never rewritten.
int ConfigFile::save(bool intoFile) {
  bool exists;
  char target[kConfigPathSize];
  saveTarget(locate(false, &exists), target, sizeof target);
  DWORD attributes = GetFileAttributesA(target);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return saveError(3, "a folder is in the way of the configuration file: %s", target);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    return saveError(4, "the configuration file is read-only, it was not replaced: %s", target);
  int64_t size = 0;
  char *current = nullptr;
  if (intoFile && attributes != INVALID_FILE_ATTRIBUTES && !(current = readConfigBytes(target, &size)))
    return saveError(2, "cannot read the configuration file before saving: %s", target);
  std::unique_ptr<char, decltype(&free)> owner(current, free);
  const char *base = current ? current : referenceText ? referenceText : kBuiltinConfigText;
  ConfigFile &scan = freshScan();
  const char *refusal = rewriteRefusal(scan, base, current ? size : (int64_t)strlen(base));
  if (refusal) {
    if (!saveRefusalShown) logError(0, "config file not saved: it was not read whole (%s): %s", refusal, target);
    saveRefusalShown = 1;
    return 0;
  }
  FileRewrite rewrite;
  FILE *file = rewrite.open(target, "wb");
  if (!file) return saveError(2, "cannot open for writing beside: %s", target);
  writeMerged(file, base, current || (referenceText && referenceIsFile), scan);
  if (rewrite.commit()) return saveError(3, "cannot write: %s", target);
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

// A changed file that cannot be read whole leaves the settings in use as they are.
int ConfigFile::reloadIfChanged() {
  bool exists;
  const char *where = locate(false, &exists);
  if (!useFile || !exists) return 2;
  int64_t time = getFileTime(where);
  if (time == fileTime) return 1;
  int64_t size;
  char *text = readConfigBytes(where, &size);
  if (!text) {
    reportUnreadable(where);
    return 1;
  }
  std::unique_ptr<char, decltype(&free)> owner(text, free);
  if (const char *refusal = rewriteRefusal(freshScan(), text, size)) {
    logError(0, "config file not read again (%s), the settings in use stay: %s", refusal, where);
    fileTime = time;
    return 1;
  }
  static ChangedSettings changed;
  changed.keep(*this);
  parseFileText(text, size, where);
  applyEnvironmentItems();
  reapplyCommandLineOptions();
  clearTouched();
  changed.restore(*this);
  return 0;
}
