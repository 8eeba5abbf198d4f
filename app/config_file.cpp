/*
 * Holds the configuration's values together with the memory they own. reset zeroes the object and
 * puts the defaults in; clear frees the owned texts and maps and leaves zeros, not defaults, so an
 * object to be used again needs reset after clear. mapKeywordLine turns a place in the parse text
 * into a line through lineEnds and notes the setting id for that line in lineSettings.
 */
#include "app/config_file.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "app/message_log.h"
#include "core/init_order.h"
#include "core/strings.h"

TARN_APP_GLOBAL ConfigFile gConfigFile;
TARN_APP_GLOBAL ConfigFile gConfigBackup;

static const char *const kClipFindDefaults[3] = {"$clipline", "class *$clipline NOT ;", "::$clipline"};

ConfigFile::ConfigFile() { reset(); }

ConfigFile::~ConfigFile() { clear(); }

// Frees nothing: on an object that already owns texts or maps it would drop their pointers, so
// clear has to run first.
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
    // When several rows name one slot the last one wins; slots outside 1 to 10 are passed over.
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

// Swaps the red and blue bytes, from 0xRRGGBB to the 0xBBGGRR order of a Windows COLORREF:
// 0x112233 becomes 0x332211.
uint32_t rgbToColor(uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF); }

uint32_t ConfigFile::syntaxColor(int index) const { return index >= 1 && index <= 10 ? colors[index] : 0; }

void ConfigFile::clear() {
  free(parseText);
  free(referenceText);
  free(environmentCopy);
  free(environmentItems);
  free(optionText);
  delete lineSettings;
  delete lineEnds;
  delete userCommands;
  for (int i = 0; i < kConfigIds; i++) free(keywordTexts[i]);
  languages.clear();
  // With the pointers zeroed, a later clear, such as the destructor's, does not free the same
  // memory twice.
  memset(static_cast<void *>(this), 0, sizeof *this);
}

void ConfigFile::setPath(const char *newPath) { strcopy(path, newPath, kConfigPathSize); }

// Valid ids run from 1 to kConfigIds - 1; id 0 counts as wrong.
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
  // A positive answer means the entry found sorts before the key, so the next one is the first end
  // at or after it: with ends at 10 and 25, offset 12 moves on from the first entry to the second.
  if (answer > 0) at++;
  if (at >= lineEnds->size()) return 0;
  return (int)(intptr_t)lineEnds->at(at);
}

// keywordPosition has to point into parseText itself, as its distance from the start is the offset
// looked up. A position outside it, or a missing table, gives 1 and records nothing.
int ConfigFile::mapKeywordLine(int id, const char *keywordPosition) {
  if (!lineSettings || !lineEnds || !parseText) return 1;
  int64_t offset = keywordPosition - parseText;
  if (keywordPosition < parseText || offset > (int64_t)strlen(parseText)) return 1;
  int line = lineOfOffset(offset);
  if (!line) return logError(0, "conf: cannot map pkey to line") + 9;
  lineSettings->putNum(line, reinterpret_cast<void *>((intptr_t)id));
  // The first text seen for an id is kept; the copy runs to the end of the parse text and is freed
  // by clear.
  if (id >= 1 && id < kConfigIds && !keywordTexts[id]) keywordTexts[id] = strdup(keywordPosition);
  return 0;
}
