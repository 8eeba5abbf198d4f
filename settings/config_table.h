#pragma once
// The setting table: one typed row per control of the setup dialog, ids 101..297 (the row
// index is id - 101). Every part of the program reads and writes its settings by id here;
// the configuration text, TARN_CONFIG and some options reach the rows that have a keyword.
#include <windows.h>

#include <cstdint>
#include <cstdio>

enum SettingType {
  kSettingLabel = 0,
  kSettingText = 1,
  kSettingSwitch = 2,
  kSettingNumber = 3,
  kSettingButton = 5,
  kSettingList = 6
};

enum SettingFlag {
  kSettingGreyed = 1,     // the setup dialog disables the control
  kSettingPersisted = 2,  // a keyword setting: changes are recorded as touched
  kSettingInfoField = 4   // the page's information field
};

// Ids of the settings other parts name.
enum SettingId {
  kSettingFirstId = 101,
  kSettingBookmarkPath = 115,
  kSettingAddBookmarkBottom = 122,
  kSettingRegisterFolder = 124,
  kSettingRegisterAll = 126,
  kSettingRegisterZip = 127,
  kSettingRegisterJar = 128,
  kSettingRegisterTar = 129,
  kSettingRegisterXpi = 130,
  kSettingLinux = 134,
  kSettingWorkspacePath = 139,
  kSettingUseFileMask = 140,
  kSettingFileMask = 142,
  kSettingUseDirMask = 143,
  kSettingDirMask = 145,
  kSettingStartupLoadFilter = 146,
  kSettingAutoReload = 147,
  kSettingLimitAutoReload = 148,
  kSettingAutoReloadMask = 150,
  kSettingReloadDelayOnSize = 151,
  kSettingReloadDelaySizeMb = 152,
  kSettingLoadSub = 154,
  kSettingLoadHidden = 155,
  kSettingLoadZips = 156,
  kSettingLoadBin = 157,
  kSettingLoadUtf = 158,
  kSettingAppendDragDrop = 159,
  kSettingUseMainFont1 = 172,
  kSettingMainFont = 174,
  kSettingMainFontList = 175,
  kSettingMainFontSpacing = 177,
  kSettingUseMainFont2 = 181,
  kSettingMainFont2 = 183,
  kSettingMainFont2List = 184,
  kSettingMainFont2Spacing = 186,
  kSettingUseBookFont1 = 190,
  kSettingBookFont = 192,
  kSettingBookFontList = 193,
  kSettingBookFontSpacing = 195,
  kSettingUseBookFont2 = 199,
  kSettingBookFont2 = 201,
  kSettingBookFont2List = 202,
  kSettingBookFont2Spacing = 204,
  kSettingMenuFont = 210,
  kSettingMenuFontList = 211,
  kSettingAutoFilter = 224,
  kSettingCaseSearch = 225,
  kSettingSearchSeq = 226,
  kSettingMarkCase = 227,
  kSettingAccentSearch = 228,
  kSettingAllowOps = 229,
  kSettingPunctSearch = 230,
  kSettingOneClickSearch = 231,
  kSettingHighResultLine = 232,
  kSettingMarkExcluded = 233,
  kSettingOneClickEdit = 235,
  kSettingDoubleClickSave = 236,
  kSettingHiEditRes = 237,
  kSettingAutoInsert = 238,
  kSettingBlankTabs = 239,
  kSettingAutoIndent = 240,
  kSettingFreeCursor = 241,
  kSettingRunEditor = 243,
  kSettingPopupExtEditor = 245,
  kSettingEnableScratch = 248,
  kSettingScratchFolder = 249,
  kSettingSaveConfigOnExit = 253,
  kSettingSaveConfigOnCtrlS = 254,
  kSettingAssist = 255,
  kSettingScrollAll = 256,
  kSettingEscCloseApp = 257,
  kSettingAppExitAsk = 258,
  kSettingTextOverBook = 259,
  kSettingBookmarkTabSize = 260,
  kSettingAutoSuggest = 261,
  kSettingSaveSuggest = 262,
  kSettingGlobalDict = 263,
  kSettingSnapAutoReload = 264,
  kSettingOneClickResize = 265,
  kSettingLoadRelNames = 266,
  kSettingDisplayCache = 267,
  kSettingInvertSurf = 268,
  kSettingLocalHighlight = 269,
  kSettingShowSpeed = 270,
  kSettingShowMiles = 271,
  kSettingClipLoadTop = 272,
  kSettingClipLoadBottom = 273,
  kSettingClipAppendUseSeparator = 274,
  kSettingEnableMouseBookDelay = 275,
  kSettingEnableHorizontalSurf = 276,
  kSettingEnableClipAutomation = 277,
  kSettingHistoryMaxSteps = 280,
  kSettingTrimOnCopy = 282,
  kSettingTrimKeepFirst = 283,
  kSettingLoadShow = 284,
  kSettingLoadShowFull = 285,
  kSettingNetTextReceive = 287,
  kSettingNetTextReceivePort = 288,
  kSettingNetTextLines = 290,
  kSettingNetTextCharsPerLine = 292,
  kSettingNetRawAutoLF = 294,
  kSettingLastId = 297
};

const int kSettingRowCount = 197;
const int kConfigEntrySize = 2600;  // the longest entry a row writes, a 2048-character text
const int kSettingListCount = 8;  // elements of every number-list row
const int kFontSlots = 5;

struct SettingRow {
  int32_t id;
  int32_t page;           // 0 the page buttons, 1 config ... 5 general
  const char *keyword;    // empty when the row has none
  int32_t type;           // SettingType
  int32_t maxLength;      // text: characters; number list: elements; 0: no value buffer
  const char *label;      // caption; for a text row also its initial value
  char *buffer;           // text or 32-bit numbers, allocated by ConfigTable::init
  int32_t value;          // switch or number
  const char *defaultText;
  int32_t defaultValue;
  int32_t flags;          // SettingFlag bits
  const char *tooltip;
};

// Bytes of a row's value buffer: 32-bit numbers of a number list, else text and terminator.
inline int settingBufferSize(const SettingRow &row) {
  return row.type == kSettingList ? row.maxLength * 4 + 40 : row.maxLength + 10;
}

struct ConfigTable {
  SettingRow *rows;
  int32_t rowCount;

  ConfigTable();

  // id - 101, or -1 (logged unless quiet) for an id outside the table.
  int indexOf(int id, bool quiet = false) const;
  SettingRow *row(int id, bool quiet = false);

  int init();
  int apply();

  // Never null: an empty text on every failure.
  const char *getString(int id);
  char *getStringBuffer(int id, int *maxLength);
  int setString(int id, const char *text);
  int getInt(int id);
  int setInt(int id, int value);
  int toggle(int id);
  int getListItem(int id, int index);
  int setListItem(int id, int index, int value);
  int parseList(int id, const char *text);
  int touchIfPersisted(int id);
  int setControlEnabled(int id, bool on);
  int enableControl(int id) { return setControlEnabled(id, true); }
  int greyControl(int id) { return setControlEnabled(id, false); }
  int setTooltip(int id, const char *text);

  // 1 handled, 0 no row has the keyword, 9 the value was refused (reported, value kept).
  // The keyword points into the parsed text, so that its line can be recorded.
  int setByKeyword(const char *keyword, const char *text, int number);
  // The id of the row with the keyword (compared without case), 0 for none.
  int keywordId(const char *keyword) const;
  // MD5 change detector over a range of rows; 0 for a bad id in the range.
  uint64_t hashRange(int firstId, int lastId);

  const char *fontName(int slot);
  int setFontName(int slot, const char *name);
  int setFontSpec(int slot, const LOGFONTA *font, int lineSpacing);
  int fontSpec(int slot, LOGFONTA *font, int *lineSpacing);
  int setDefaultFonts();
  // The entry "keyword value" of a row, as the configuration text holds it: 1 written, 0 the
  // id has no row or writes nothing, 9 row without keyword.
  int formatEntry(int id, char *out, int size);
  // The same as a line ended by CR LF (after one more CR LF unless noLeadingBreak).
  int writeEntry(bool noLeadingBreak, FILE *file, int id);
  // The configuration file's path for the setup dialog, with the captions and the tooltip
  // that say whether it exists (rows 107 and 109).
  const char *configPathCaption();

  bool autoReload() { return getInt(kSettingAutoReload) != 0; }
  int setAutoReload(bool on) { return setInt(kSettingAutoReload, on); }
  // 0 (history off), or 3..16 steps.
  int historyMaxSteps();
  bool historyEnabled() { return historyMaxSteps() > 1; }
  int reloadDelayMb();
  bool fileMaskActive() { return maskActive(kSettingUseFileMask, kSettingFileMask); }
  bool dirMaskActive() { return maskActive(kSettingUseDirMask, kSettingDirMask); }
  bool autoReloadMaskActive() { return maskActive(kSettingLimitAutoReload, kSettingAutoReloadMask); }
  const char *fileMask() { return getString(kSettingFileMask); }
  const char *dirMask() { return getString(kSettingDirMask); }
  const char *autoReloadMask() { return getString(kSettingAutoReloadMask); }
  const char *workspacePath() { return getString(kSettingWorkspacePath); }
  bool hasWorkspacePath() { return workspacePath()[0] != 0; }
  const char *bookmarkPath() { return getString(kSettingBookmarkPath); }
  bool hasBookmarkPath() { return bookmarkPath()[0] != 0; }
  int setBookmarkPath(const char *path);
  int setWorkspacePath(const char *path, bool alsoBookmarks);

  // Rarely used helpers: a text row as a decimal number and back, a value without touching,
  // and the bookmark path without '/'.
  int getTextNumber(int id);
  int setTextNumber(int id, int value);
  int setRawInt(int id, int value);
  void bookmarkPathSlashesToDashes();

private:
  bool maskActive(int switchId, int textId);
  int checkedRow(int id, int type, SettingRow **out);
};

extern ConfigTable gConfigTable;

// Which font of each pair is in use: gUseMainFont2 1 selects slot 1, bit 1 of
// gBookFontFlags selects slot 3.
extern uint8_t gUseMainFont2;
extern uint8_t gBookFontFlags;

// Archive loading for the library: walked as folders, and their contents walked.
void setArchiveLoading(uint8_t on, uint8_t walkContents);
// What a setting changes besides its row, as the configuration text sets it: the library's
// load switches and the font pairs.
void applyLibrarySwitch(int id, int number);
