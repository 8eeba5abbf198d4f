#pragma once
// The parsed configuration: everything the configuration text sets beyond the setting
// table, the user commands, the line of every setting, the touched settings, and where the
// configuration file "tarn-config.txt" lies and when it last changed.
#include <cstdint>
#include <cstdio>

#include "core/key_map.h"
#include "core/tables.h"
#include "settings/syntax_languages.h"

const int kConfigIds = 1000;       // touched flags and kept keywords, index = setting id
const int kConfigPathSize = 552;   // at most 551 characters
const int kClipTextSize = 190;
const int kStartOverrides = 32;

// Pseudo ids of the line-of-setting map for entries without a table row.
enum ConfigPseudoId {
  kPseudoArea = 1,
  kPseudoSpace = 2,
  kPseudoFrameMode = 3,
  kPseudoStartBookmarkSet = 4,
  kPseudoView1ClipFind = 5,  // then view1clippath, view2clipfind ... view3clippath
  kPseudoClipAddSeparator = 11,
  kPseudoSeparatorLine = 12,
  kPseudoWordShowDelay = 13
};

// A setting that an option (or the start-up) gave: applied again after a reload.
struct StartOverride {
  int32_t id;
  int32_t value;
};

struct ConfigFile {
  LanguageTable languages;
  char *parseText;      // cut into pieces by the parse; values may point into it
  int64_t parseLength;  // of the parse text before it was cut
  char *referenceText;  // the same text uncut, for writing the file back
  char *environmentCopy;   // TARN_CONFIG, kept uncut for the program's lifetime
  char *environmentItems;  // the copy cut into items; values may point into it
  char *optionText;        // the options of the command line, applied again after a reload
  int64_t fileTime;     // of the file whose text was parsed; 0 while the built-in text is
  uint32_t touched[kConfigIds];
  KeyMap *lineSettings;  // line number -> setting or pseudo id
  KeyMap *lineEnds;      // offset of a line's end in the parse text -> line number
  char *keywordTexts[kConfigIds];
  int32_t version;

  char area[40];
  char space[40];
  uint8_t helpRequest;
  char startFind[1024];
  char startPath[522];
  StringTable *userCommands;
  uint8_t keypadUsed;
  const char *backgroundPicture;
  char *backgroundCopy;  // a copy of the picture name owned by this object (the backup's)
  const char *backgroundAlign;
  char backgroundOverride[210];  // from -back
  uint8_t backFlip, backRepeat, backRepeatMirrored;
  uint8_t linuxMode;
  int32_t borderWidth, borderHeight;
  uint8_t loadLimitGiven;  // "maxload" set the safe load limit
  uint8_t noDictionary, fastLoad;
  int64_t reloadScanTimeLimit;  // ms
  // Text-store switches: the address index is built, built by a general sort (else by
  // insertion), and line lookups halve (else scan). An index inconsistency clears the first.
  uint8_t textAddressIndex;
  uint8_t textIndexBySort;
  uint8_t textHalvingSearch;
  uint8_t exitFilterOnSingleHit, extraHighlightSingleHit, autoSurf;
  int32_t wordShowTime, wordShowDelay;
  uint8_t farBookmarkSearch, checkBookmarkFiles;
  int32_t bookmarkSearchLineLimit;
  uint8_t userKeysActive;
  int32_t bookmarkSearchDelay;  // ms over the bookmark area; -1 blocks searching
  uint8_t filterOnCtrlF, jumpByCtrlCursor, jumpByShiftWheel, jumpByLButtonWheel;
  uint32_t colors[11];  // slots 1..10, 0x00BBGGRR
  uint8_t syntaxColoring;  // cleared by -noshl
  char instanceName[101];  // from -id

  char path[kConfigPathSize];
  char candidatePath[kConfigPathSize];
  char documentsPath[562];
  char centralBookDir[kConfigPathSize];
  uint8_t centralBookUse;  // 0 for URLs only, 1 always

  char clipSeparator[kClipTextSize];
  char clipFind[3][kClipTextSize], clipPath[3][kClipTextSize];
  char clipFindCurrent[3][kClipTextSize], clipPathCurrent[3][kClipTextSize];
  uint8_t clipAllowDups, clipReloadTop, clipReloadBottom, clipAddSeparator, scanClipUrl;
  int32_t clipMinLines;
  int32_t clipDelayInitial, clipDelayConflict, clipDelayMax, clipDelayCurrent;

  int32_t fileMonitorInterval, fileMonitorMaxWait;
  char fileMonitorOptions[90];
  int32_t findResetTime;
  int32_t oneClickSearchDelay;
  int32_t cursorBlinkSpeed;
  int32_t autoFont2Width;
  uint8_t reloadOnActivateConfigured, reloadOnActivate;
  int32_t startBookmarkSet;
  uint8_t bookOptionGiven, startupFinished;
  uint8_t shiftHighlight, doubleClickExpand;
  int32_t expandWeight, surfSensitivity;
  int32_t saveErrorStatus;
  char saveErrorText[300];

  uint8_t useFile;            // parse tarn-config.txt when it exists (else the built-in text)
  uint8_t readFailureShown;   // a file that could not be read was reported
  uint8_t saveRefusalShown;   // a save refused for a file that cannot be read whole said so
  char startNote[700];        // why the file was not read or will not be rewritten, shown at the start
  uint8_t referenceIsFile;    // the text last parsed is a file's, to be kept byte for byte
  uint8_t scanning;           // an object that only maps lines for a save: applies and says nothing
  int32_t stopLine;           // the line where reading stopped (a line starting with white space), 0 none
  StartOverride overrides[kStartOverrides];
  int32_t overrideCount;

  ConfigFile();
  ~ConfigFile();
  ConfigFile(const ConfigFile &) = delete;
  ConfigFile &operator=(const ConfigFile &) = delete;

  // 0 ok (also after a stop at a line starting with white space), 1 fatal syntax error,
  // 9 out of memory. Parses the configuration file when it exists and can be read, else
  // the built-in text; every parse starts from the table defaults.
  int parse();
  // The same on a given text; its file time is remembered with it.
  int parseSource(const char *text, int64_t textFileTime, bool builtin);
  int parseFileText(const char *text, int64_t size, const char *where);
  // Maps which setting each line holds and where reading stops, applying nothing (for the
  // save); 0, or 1 when the text would be refused.
  int scanText(const char *text);
  // Parses again only when the file changed since its last parse; afterwards TARN_CONFIG,
  // the options and the settings changed in this session apply again. 0 reloaded,
  // 1 unchanged, 2 no configuration file.
  int reloadIfChanged();

  const char *locate(bool force, bool *exists);
  void setPath(const char *newPath);
  int mapKeywordLine(int id, const char *keywordPosition);
  int touch(int id);
  int isTouched(int id);
  void clearTouched();
  int listTouched();
  // 0 saved (or refused with a message: the file was not read whole), else the status that
  // reportSaveError tells. intoFile false writes over the file instead of into its content.
  int save(bool intoFile = true);
  void reportSaveError();
  bool hasUserCommand(const char *name);
  void listUserCommands();
  void copyFrom(const ConfigFile &source);
  void clear();
  int applyLinuxDefaults(char *text);
  uint32_t syntaxColor(int index) const;

  // An option's setting: set now and again after every reload.
  int setStartOverride(int id, int value);
  // The TARN_CONFIG items (kept copy) through the keyword processor.
  void applyEnvironmentItems();

private:
  void reset();
  int walkText(char *text);
  char *parseUserCommand(char *cursor);
  char *parseLanguage(char *cursor, int *status);
  char *parseRemark(char *line, char *after, int *status);
  int applyEntry(char *line, int number);
  void reportUnreadable(const char *where);
  int takeText(const char *text, bool builtin);
  void say(const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
  void notePlace(int line, const char *key, int keyLength = -1);
  bool locateCandidate(const char *folder, const char *trace, bool *exists);
  int formatPseudoEntry(int id, char *out, int size);
  int writeSetting(FILE *file, int id, const char *remark, int remarkLength);
  void writeUnplaced(FILE *file, const ConfigFile &scan, uint8_t *written);
  void writeMerged(FILE *file, const char *base, bool exact, const ConfigFile &scan);
  int saveError(int status, const char *format, const char *name);
  int lineOfOffset(int64_t offset);
};

extern ConfigFile gConfigFile;
extern ConfigFile gConfigBackup;

// The built-in configuration text.
extern const char kBuiltinConfigText[];

// An RRGGBB value as the 0x00BBGGRR colour value of Windows.
uint32_t rgbToColor(uint32_t rgb);
// After the message of a refused entry: its line in the configuration text and its key, or
// (line 0) its TARN_CONFIG item. A key length below 0 takes the whole key.
void noteConfigEntryPlace(int line, const char *key, int keyLength = -1);

// Message boxes of the configuration; tests install a recorder (null: a real MessageBox).
typedef int (*ConfigMessageBox)(const char *text, const char *caption, unsigned type);
extern ConfigMessageBox gConfigMessageBox;
int showConfigBox(const char *text, const char *caption, unsigned type);

// The library's yes/no hook for saving downloads into the disk cache.
bool askSaveDownloads();
