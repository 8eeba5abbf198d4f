#pragma once
// A view: one tiled text window with its screen buffers, the text store it shows, its search
// and position state and its marks. The frame creates and destroys views; the interaction
// layer drives them. Its operations live in files by topic beside this header.
#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "core/tables.h"
#include "view/mask_input_state.h"
#include "view/icon_popup.h"
#include "view/mouse_surf.h"
#include "view/popup_menus.h"
#include "view/option_panel_state.h"
#include "view/screen_lines.h"
#include "view/view_buttons.h"
#include "view/view_state.h"

struct TextSet;
struct TextBlock;
struct DisplayCache;
struct Language;
struct TextAttachment;
struct RowContext;
struct TextCountSet;
struct ListCounts;
struct ListWriter;
struct LineScan;
struct ScanTotals;
struct YieldCheck;

const int kStatusTextSize = 4096;
const int kTitleSize = 200;
const int kFileNameSize = 260;
const int kClipTextBufferSize = 4186;
const int kAttachmentTextSize = 552;
const int kComposeLineSize = 4096;
const int kMaxPictures = 10;
const int kViewButtons = 61;
const int kViewButtonsExtra = 22;
const int kInfoTextSize = 791;

// The text blocks that the view's path mask selects, one byte per block.
struct PathMatchSet {
  uint8_t *bytes;
  int32_t fileCount;
  uint8_t valid;
  char maskText[kPathMaskSize];
};

// The mouse selection: mode 1 runs from the start column to the end column across lines;
// end line -1 is a selection within one line. The kind is the gesture that made it: 2 is a
// highlight selection, whose ends never snap to whole words. The two counts are of the
// characters inside a selection within one line.
struct Selection {
  int32_t mode;
  int32_t startLine, endLine;
  int32_t startColumn, endColumn;
  int32_t kind;
  uint8_t exclusiveEnd;
  int32_t nonBlankCount, blankCount;
};

// The word or reference marked under the mouse until timer 9 ends the mark; columns of the
// expanded line, inclusive.
struct WordSelection {
  int32_t line, startColumn, endColumn;
  char text[kBookmarkTextSize];
};

struct PlacedPicture {
  int32_t picture, left, top, right, bottom;
};

// The six option bytes of clipboard automation, one per view clip setting.
struct ClipAutomation {
  uint8_t options[6];
  void reset();
};

// What leaving a filter mode restores: the raw line count and the line-prefix bytes at the
// moment the mode was entered.
struct FilterEntryMemo {
  int32_t rawLineCount;
  uint8_t prefixInUse, prefixOnNameLine;
};

// Where the Filtered Result View of a find mask was left, to return there when the same mask
// is filtered again.
struct FilterMemo {
  char findMask[kPathMaskSize];
  int32_t topLine;
  uint8_t hasMarkedLine;
  int64_t markedLine;
};

struct View {
  HWND hwnd;
  ScreenLines screen;
  int32_t cellWidth, cellHeight;
  int32_t bookCharWidth, bookLineHeight;
  int32_t overlayCharWidth, overlayLineHeight;
  int32_t columns, rows;
  uint32_t emptyAttr[2];
  TextSet *textSet;
  DisplayCache *displayCache;
  const char **filteredLines;
  uint16_t *filteredAttrs;
  int32_t filteredCount;
  int32_t filteredRowOffset;
  int32_t filterCentreLines;
  PathMatchSet pathMatchSet;
  int32_t filterMode;  // 0 text, 1 Filtered Result View, 2 file list
  int32_t suspendedFilterMode;
  uint8_t highResultLine;
  uint8_t oneClickSearch;
  TextAttachment *attachment;
  char attachmentText[kAttachmentTextSize];
  int64_t attachmentValue;
  int32_t overscrollRows;
  int64_t relX, relY, relW, relH;
  int64_t weight;
  uint8_t maximized;
  uint8_t hiddenByMaximize;
  int32_t jumpLine, jumpRowOffset;
  int32_t textLeft, textTop;
  int32_t winX, winY, winW, winH;
  int32_t innerW, innerH;
  uint8_t moving;
  ViewState state;
  // The accent, punctuation, word-sequence and operator switches with the two fold maps.
  SearchOptions searchOptions;
  int32_t findInputCursor;
  char findInput[kFindMaskSize];
  char title[kTitleSize];
  char prefixedTitle[kTitleSize];
  char statusText[kStatusTextSize];
  char messageBuffer[kStatusTextSize];
  char helpLine[kComposeLineSize];
  int64_t messageDeadline;
  // Search timer state.
  uint8_t searchPending;
  uint8_t searchProgress;  // 0 idle, 1 armed, 2 running
  int32_t oneShotDelay;
  int32_t searchOrigin;
  int32_t stepCounter;
  uint8_t lastAction;
  int32_t viewIndex;
  char numberText[100];
  int32_t focusOffsets[3];  // top, middle and bottom focus rows
  uint8_t prefixInUse, prefixOnNameLine;
  char currentFileName[kFileNameSize];
  uint8_t active;
  uint8_t cycleTarget, copied;
  int32_t bookColumnLeft, bookColumnTop, bookListBottom;
  ButtonRect bookColumnRect;
  Selection selection;
  WordSelection wordSelection;
  HDC backDc, cacheDc, pictureDc;
  HBITMAP backBitmap, cacheBitmap;
  HGDIOBJ savedCacheObject;
  PositionHistory history;
  ViewState swapState;
  ViewState normalState;
  uint8_t autoFilter, savedOneClick, savedAutoFilter, textOverBookmarks;
  uint8_t showTabMarks;
  uint8_t hitHighlightFilter;  // word hits in the Filtered Result View
  // Mouse and hover state.
  int32_t mouseX, mouseY;  // the last mouse point, -1 unknown
  int32_t hoverBookmark;
  uint8_t mouseRested;
  char mouseWord[200];
  int64_t lastBookmarkClick;
  int64_t lastInputTick;
  int32_t overlapState;
  TextCountSet *clipWordGroup;  // the clipboard's folded words while the group is on
  uint8_t findAutoResetShown, hoverMark;
  ButtonRect buttons[kViewButtons];
  ButtonRect extraButtons[kViewButtonsExtra];
  int32_t titleButtonsLeft;  // left edge of the top-row buttons at the last paint, 0 none
  int32_t maskRowLimit;
  IconPopup iconPopup;
  StringTable wordHighlights;
  uint8_t markCase, markExcluded;
  char tooltipText[800];
  ButtonRect tooltipRect;
  uint8_t fileMonitorOn;
  uint8_t fileHeaders;
  uint8_t displayFlag;
  int32_t findFieldSpare, pathFieldSpare;
  int32_t savedValueField;
  int32_t pictureCount;
  PlacedPicture pictures[kMaxPictures];
  char clipText[kClipTextBufferSize];
  // Line marks read by composition.
  int32_t hitLine;        // -1 none
  int32_t resultLine;     // -1 none
  int32_t resultFocusLine;
  int64_t targetLine;     // -1 none
  int32_t flashLine;      // -1 none
  int64_t flashDeadline;
  int32_t copiedLine;     // -1 none
  // Composition's work buffers and bookkeeping.
  char expandedLine[kComposeLineSize];
  char syntaxCodes[kComposeLineSize];  // the colouring of the whole current line
  char tabPattern[kComposeLineSize];
  char attrLine[kScreenCells + 2];
  uint32_t filteredAttrWord;  // the current filtered line's 16-bit attribute, widened
  uint8_t lastBlankScreen;
  int64_t composeMs;
  // Painting: the sizes of the back buffer and of the display cache's bitmap, the two hot
  // areas the painter itself draws, and the switches of other layers that the painter reads.
  int32_t backWidth, backHeight;
  int32_t cacheWidth, cacheHeight;
  ButtonRect introRect;        // the open area of an empty view
  ButtonRect scrolledOutRect;  // the hint that the text lies left of the window
  uint8_t pathLine;            // the path-mask line is shown; set at construction
  uint8_t maskInsertMode;      // the caret of a mask field is a bar (insert) or a line
  uint8_t scrollDrag;          // the scroll thumb is being dragged
  // Where the top line lay across a reload: its block index and its offset in that block,
  // both 0 when nothing is remembered.
  int32_t rememberedBlock, rememberedOffset;
  // The position display (Ctrl+I): 0 off, 1 on, 2 with the display line. It shows the mouse
  // position record: the display line (-1 none), its index within its text block and the
  // column counted from 1.
  uint8_t positionDisplay;
  int32_t mouseLine, mouseLineInFile, mouseColumn;
  uint8_t buttonHold;  // a mouse button went down in the view and is still held
  // The interaction layer's input, search and list state.
  KeyTime keyRing[kKeyRingSize];  // the last ten keys, newest first
  int64_t searchStartTick;
  uint64_t searchStartPerf;
  int32_t firstHitLine;  // the first hit of the last list rebuild, -1 none
  uint8_t currentLineMoved;
  uint8_t mouseLeft;
  int64_t mouseSettleTick;
  int32_t markedButton;
  uint32_t resultCapacity;  // entries of the filter list, fixed when a filter mode is entered
  FilterEntryMemo filterEntry;
  FilterMemo filterMemo;
  // Selections, modifier-key releases, the bookmark column's mouse handling and the lock
  // cursor (interact/selection.cpp, modifier_keys.cpp, bookmark_column.cpp).
  char selectLine[kComposeLineSize];  // a display line with its TABs expanded
  int64_t ctrlPressTick;              // the last CTRL press, 0 none
  int32_t ctrlTapX, ctrlTapY;         // the mouse at the last short CTRL release
  int64_t ctrlTapTick;                // that release, 0 none
  uint8_t ctrlPending;
  uint8_t backgroundChanged;  // the background's paleness changed while ALT was held
  uint8_t positionByToggle;   // the position highlight was switched on by its toggle
  uint8_t locked;             // the lock cursor shows
  // The bookmark column as its painter drew it: right edge, row height and first entry shown
  // (with bookColumnLeft, bookColumnTop and bookListBottom, 0 open to the bottom), the row of
  // set buttons (left 0: not drawn) and the sets that exist (bit n-1 for set n).
  int32_t bookColumnRight, bookRowHeight, bookFirstShown;
  int32_t setButtonsLeft, setButtonsTop;
  uint16_t bookmarkSets;
  uint8_t borderHover, entryDrag;
  int32_t entryDragX, entryDragY, entryDragSteps;
  // A bookmark entry carried towards another view with the right button.
  uint8_t dragToView;
  int32_t dragEntry, dragStartX;
  // The mouse memory: the last left press (point, tick, top line; the tick is -1 once a
  // pop-up took the press), the icon pop-up opened by that press, the last releases for
  // double clicks (0 none), the wheel turn not yet scrolled and the selection kept aside.
  // An exact selection follows the short CTRL release above (ctrlTapX, ctrlTapY).
  int32_t pressX, pressY, pressTopLine;
  int64_t pressTick;
  uint8_t popupJustOpened;
  int64_t leftReleaseTick, rightReleaseTick;
  int32_t wheelRemainder;
  Selection selectionBackup;
  OptionPanel optionPanel;
  // The cursor keys held (one bit per key code) and when that last changed.
  uint32_t cursorKeyBits;
  int64_t cursorKeyTick;
  // The information box (kind 2: a list text) and where the tooltip shows until when; the
  // rectangles of the boxes and buttons of the overlay layers, recorded at paint time.
  char infoText[kInfoTextSize];
  int32_t infoKind;
  int32_t tooltipX, tooltipY;
  int64_t tooltipDeadline;
  ButtonRect infoBoxRect, logButtonRect, stopButtonRect;
  uint8_t positionBoxShown;
  // Buttons, tooltips, menus, the icon pop-up and fly-over (view_buttons.h and beside it).
  // The tooltip's key hint is the part of its text between "@(" and ")".
  char tooltipHint[kKeyHintSize];
  int64_t infoTime;
  ButtonRect infoCloseRect;
  LoadMenu loadMenu;
  ClipUrlMenu clipUrlMenu;
  SearchReplaceMenu searchReplaceMenu;
  MouseSurf mouseSurf;
  ButtonRect scrollRect, thumbRect;  // the scroll bar and its thumb at the last paint
  uint8_t rfocusShown;               // the result-focus button at the last paint
  uint8_t escapePressed;  // an Escape went down in this view; its release here closes
  // The file reloads the last scan skipped by size, and their MB, for the "rlarge" button.
  int32_t reloadSkippedCount, reloadSkippedMb;

  View();
  ~View();
  View(const View &) = delete;
  View &operator=(const View &) = delete;
  void deleteThis(int flags);

  // Attachment and names.
  void setAttachmentInfo(const char *text, int64_t value);
  void clearAttachmentInfo();
  void setCurrentFileName(const char *name);
  void attachTextSet(TextSet *set);
  int fileMaskMatches(const char *mask);

  // Line access; display lines count from 0 and are the filtered list's while filtered.
  const char *lineText(int line, int flags);
  const char *rawLineText(int line, uint32_t *outAttr, bool raw);
  uint8_t *lineAttr(int line, int flags);
  uint32_t *lineAttrWord(int line, bool raw);
  int lineCount(int flags);
  // The line within the display lines: 0 below, the last line above (0 for none).
  int clampLine(int line);
  TextBlock *lineBlock(int line, TextBlock *hint, int *outIndex, int callerCode);
  int blockIndexOfLine(int line, bool *outMissing);
  const char *displayLineText(int line, int flags);
  // The block of a display line (through the text pointer while filtered), or null.
  TextBlock *blockOfDisplayLine(int line, const char *text, TextBlock *hint);
  bool isHelpLine(int line, const char *text, uint8_t attrByte);

  // Size and layout.
  bool isMaximized() const { return maximized != 0; }
  int textColumns() const;
  bool isWideLayout() const;
  bool spansFullHeight() const;
  bool isWiderThanTwoThirds() const;
  bool isHalfWidth(bool exact) const;
  bool isBookmarkColumnAllowed() const;
  bool isOnBookmarkColumn(int x, int y) const;
  int bookmarkColumnHit(int x, int y) const;
  int showsBookmarkColumnAlone() const;
  bool isBookmarkListShown() const;
  bool isBookmarkTarget() const;
  int textAreaWidth() const { return innerW; }
  void setActive(bool on);
  void closeIconPopup(int siteCode, bool onlyKind3);
  bool hitButton(ButtonRect *rect, int x, int y, bool noStamp);
  void ensureColumnVisible(int column, int line);
  bool isAutoReloadOn() const { return fileMonitorOn != 0; }
  void stopAutoReload();
  HWND window() const { return hwnd; }
  void setSavedValue(int value) { savedValueField = value; }
  int savedValue() const { return savedValueField; }
  bool countSameLinesNearby(int line, int *outOffset, int *outAttr);
  bool sameTextIgnoringOuterBlanks(const char *a, const char *b) const;

  // Window geometry, set by the frame.
  int setRelativePlacement(int64_t x, int64_t y, int64_t w, int64_t h);
  void setRect(int x, int y, int w, int h);
  void moveTo(int x, int y, int w, int h);
  void clearPaintMark() { maskRowLimit = 0; }
  void recalcLayout();

  // Window and its class procedure.
  int createWindow(HWND parent, int x, int y, int w, int h);
  void destroyWindow();
  void repaint(int flag);

  // Whole-view operations the frame relies on.
  int notify(int type, int siteCode);
  int focusRowOffset() const;
  const char *textSetPrefix() const;
  void setPrefixFlags(uint8_t inUse, uint8_t onNameLine);
  // The prefix flags of the text set as it stands after a load.
  void takePrefixFlags(const TextSet &set);
  const char *tilePrefix() const;
  void setTitle(bool withPrefix, const char *format, ...) __attribute__((format(gnu_printf, 3, 4)));
  StringTable *wordHighlightList();
  bool usesOwnWordHighlights() const;
  void markClipboardWordGroup(const char *text, char *attrRow, int width);

  // Status messages and masks.
  void setMessageHold(int ms);
  void showMessage(const char *text, bool repaintNow, bool noLog);
  void showMessageF(const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
  void showMessageNoRepaintF(const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
  void showMessageNoLogF(const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
  void showBlueMessage(const char *text, bool repaintNow, bool noLog);
  void showBlueMessageF(const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
  void showMessage5s(const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
  void setFindMaskInput(const char *text, int cursor);
  int setFindMask(const char *text, bool repaintOnly);
  int setPathMask(const char *text, bool noSearch);
  void setClipText(const char *text);

  // Searching, over the interaction layer's parser and matcher.
  int parseMasks(int flag);
  bool matchLine(const char *text, uint32_t attr, const SearchExpr *expr, const uint8_t *map, int *outOffset,
                 int *outLength, int start, uint64_t *outTerms);
  bool matchPathMask(const char *name);
  void invalidatePathMatch();
  // The path match set's byte of a text block; 1 for a set that is out of date.
  int fsmIndex(int file);
  // Selects the text blocks by the path mask, cached by mask text and block count; 0, or 9
  // when out of memory. parseFirst parses the masks before.
  int buildPathMatchSet(bool parseFirst);
  // The next or previous selected block index (from -1 for the first), -1 when none; below
  // -1 for a set that is not usable.
  int fsmnext(int file);
  int fsmprev(int file);
  int countAnyHighlights();
  int filterModeOf(bool fileListAsText) const;
  bool isFileList() const { return filterMode == 2; }
  bool hasFileNames() const { return prefixInUse != 0; }

  // Composition.
  void composeScreen(int siteCode);
  void recomposeAndRepaint(int siteCode);
  void expandTabs(const char *source, char *destination, int destinationSize, int flags, char *attr, int attrWidth);
  int headerRowCount() const;
  bool isBelowHeaderRows(int row) const;
  bool isHeaderRowWithText(int row) const;
  int visibleTrimmedSpan(const char *text, int *outStart, int *outLength) const;

  // Position history and bookmarks.
  void saveHistoryStep(const char *reason, int siteCode);
  bool historyBack(bool probeOnly);
  bool historyForward(bool probeOnly);
  void rememberFileLine(ViewState *slot);
  void restoreFileLine(ViewState *slot);
  int selectBookmarkIndex(int index);
  int selectBookmark(int index, bool withFileContext, bool saveBefore);
  void editBookmarkList(int key, bool selectOnly);

  // Bookmark list text, relocation and set files (interact/bookmark_*.cpp). Results are the
  // import bits of interact/bookmark_text.h; 0 means done.
  // The list's text (a new text the caller frees, null when out of memory), and the command
  // that puts it on the clipboard.
  char *bookmarkListText();
  int copyBookmarkList();
  bool formatBookmarkLine(const ViewState *entry, int prefixLength);
  int commonPathPrefixLength();
  int importBookmarkList(const char *text);
  int parseBookmarkLine(ViewState *entry);
  bool pasteBookmarkList(const char *text, bool strict);
  void showBookmarkMessages();
  int contextRows() const;
  int relocateBookmark(ViewState *entry, int line);
  int searchBookmarkNearby(ViewState *entry, bool byLine, bool withinFile, bool report);
  int searchBookmarkEverywhere(ViewState *entry, bool byLine, bool report);
  // Before a reload of the texts, for each spot entry and the view's own state; after it with
  // relocation for each spot entry.
  void checkBookmarkAgainstBlock(ViewState *entry, int index);
  void checkBookmarksAfterReload(ViewState *entry, int index, bool relocate);
  int writeBookmarkRecord(FILE *file, const ViewState *entry, int prefixLength);
  int readBookmarkRecord(FILE *file, ViewState *entry, const ViewState *viewState);
  // Sets 1 to 9 in files named by setting 115; nothing while it is empty. Saving answers 0, or
  // 9 when the file could not be written (the old file stays); a set outside 1..9 means the
  // current one. Loading reads the current set (none: the start set) and refuses a damaged
  // file with 9, changing nothing. Selecting writes the current set and reads the other.
  int saveBookmarkSet(int set, int callerCode);
  int loadBookmarkSet();
  int selectBookmarkSet(int set);

  // Reloading changed files and wrapping texts (app/reload.cpp): the count of files reloaded
  // or wrapped; flags are the kReload bits of app/reload.h.
  int reloadTexts(int flags, const char *fileName, TextBlock *block, int wrapWidth, bool stream);
  int reloadCurrentFile(bool stream);
  void beforeReload();
  void afterReload(bool reloaded);

  // Operations of the interaction layer that the Parts here call.
  LRESULT onMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  int executeCommand(int id, int kind, int value);
  // 1 when the command has a how-to text, which the information box then shows.
  int showHowToText(int command);
  void showAbout();
  int closeOrExit(int flag);
  void updateCellMetrics(HDC dc, int siteCode);
  void restartSearchTimer(int flag);
  void leaveFilterMode(bool keep);
  int fileAtMouse(int x, int y, TextBlock **outBlock);
  const char *bookmarkFileOf(const ViewState *bookmark, int *outPrefixLine);
  int editRemark(int flag);
  void notifyOptionsChanged();
  int endEditing(int siteCode);
  void resetSelection(int siteCode);
  View *clearWordSelection();
  bool isIntroText(TextBlock **outBlock = nullptr);

  // Loading: the load commands.
  int openZipFile(int mode, const char *path);
  int loadTexts(const char *path, int mode, StringTable *names);
  // The clipboard's text as a file of the view's set (mode 1 appends, 0 and 2 replace the
  // texts), or the files and URLs it lists one per line. 0, or 1 with a status message.
  int loadClipboard(int mode, int flags);
  int loadFromClipList(bool append);
  void clearTexts();

  // Message handling, keys and activation.
  LRESULT onBusyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int originX, int originY);
  LRESULT onKeyInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void onCharacter(int c);
  void onClipboardChange(WPARAM wParam, LPARAM lParam);
  void onActivate(bool on, bool byClick);
  int activateByClick();
  int updateRectFromWindow(bool remember);
  void updateCursor();

  // Mouse messages (moves, buttons, wheel) with the text origin of the message.
  LRESULT onMouseInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int originX, int originY);
  int saveSelection();
  int restoreSelection();
  int wordToSelection();
  int startSelectionTimer();

  // Tiling weights, border clicks and the frame parts of a press. The message is the mouse
  // message; rows and visibleColumns are the view's as the mouse handling counts them.
  int changeWeight(int direction);
  int onBorderClick(UINT message, int x, int y, int row, int column, int rowCount, int visibleColumns);
  int onFrameMousePress(UINT message, int x, int y, int row, int column, int rowCount, int visibleColumns);
  void raiseAllViews(bool noRaise);
  void scrollPartnerView(int delta, bool repaintPartner);

  // The small dialogs and showing line n of a file.
  int askHighlightWord();
  int gotoLineDialog();
  int gotoLine(TextBlock *block, int64_t number);

  // Word highlights and the maximize toggle.
  void toggleHighlightAtMouse(int row, int column, bool allViews);
  int toggleHighlight(const char *word, const char *colourWord, bool removeIfPresent, bool showIt);
  void appendHighlight(const char *entry, bool redraw);
  void toggleMaximize(bool reset);

  // Fonts, the title and the cursor keys.
  int chooseFont(int slot);
  void toggleLargeMainFont();
  void toggleLargeBookmarkFont();
  void keepTopAfterFontChange();
  void titleFromFile();
  bool hasReloadableFiles();
  void noteCursorKeyDown(int bit);
  void noteCursorKeyUp(int bit);

  // Mask input and the adaptive search delay.
  void onFindKey(int key);
  void noteKeyTime(int key);
  int adaptiveSearchDelay();
  void takeSearchStamps();
  void refreshFindDialog();
  void insertIntoMask(const char *text);
  void pasteClipboard(bool strict);
  void cutPathMask();
  void fileListToFilter();
  void cycleSearchDelay();
  // Stops the automatic reset of the find mask; its mark goes, redrawn unless told not to.
  int stopAutoResetTimer(bool noRedraw);

  // Timers and the search run.
  void onTimer(int id);
  void reloadConfigOnActivation();
  void startMouseSettleTimer();
  void runTimeSchedule();
  bool updateNetLog();
  void runSearchStep();
  void runSearch(bool noYield);
  // The hit count and the path statistics of the masks again over the text as it is now,
  // the view staying where it is.
  void recountSearch();
  void setCurrentHit(int line);
  void showFirstMatchingFile(bool repaintNow);

  // The Filtered Result View and the file list.
  int enterFilterMode(int mode, bool noDialogRefresh);
  int updateFilterList(bool noRepaint, bool reuseFlags, int siteCode);
  void switchFilter(int mode, bool silent, int siteCode);
  void toggleFilter();
  void toggleFileList();
  void toggleAutoFilter();
  void toggleFilenamesInFilter();
  void narrowPathToFile(bool setOnly);

  // Hit and file navigation.
  void findNext();
  void findPrevious();
  int findNextInText(int start, bool skipHeader);
  void findPreviousInText();
  void visibleLineRange(int *first, int *last);
  void toFileStart();
  void toFileEnd();
  void toNextFile();
  void copyAndFlash(const char *text, int line, int flags);
  void showClipboardStatus();

  // Selections and copies (interact/selection.cpp, copies.cpp, help_links.cpp).
  // 0 selected, 1 no character there, 2 only blanks.
  int selectWordAt(int row, int column, bool lineStart);
  // 3 below the last line, 2 past the line's text, 1 a blank between non-word characters.
  int isBlankAt(int row, int column);
  // Starts or extends the drag selection at a display line and screen column; the gesture
  // is kept in the selection's kind. Flag 2: no repaint.
  void extendSelection(int line, int column, int gesture, int flags);
  // Acts on the finished selection by the gesture's action code: 'x' takes the text only, 'e'
  // copies and keeps the selection, 'y' copies for the next editor view, 'w' toggles a word
  // highlight; every other code is the target of a send. With the search flag the text is
  // searched (here for gesture 0, else in the target view), with the bookmark flag it is
  // bookmarked, else copied. Flag 0x20 joins copied lines, flag 4 keeps the selection and
  // the screen. 0, 1 no selection, 2 line gone, 3 text taken, 5 too large, 9 out of memory.
  int selectionAction(bool search, bool bookmark, int action, int flags);
  int copyWordAt(int row, int column);
  // The text-store line of a display line, -1 none.
  int rawLineOf(int line);
  // 0 followed, 1 no text line or a web link in a list, 2 no help line, 3 or 4 no link at the
  // column, 5 target beyond the text.
  int followHelpLink(int line, int column, bool otherView, int *outLinkChar, bool testOnly);
  // Lines first up to end on the clipboard with CR LF: 0, 1 nothing, 2 too large, 9 failure.
  int copyLines(int first, int end, int *outLines, int64_t *outBytes);
  // 0, 1 no current file, 2 its block is gone.
  int copyWholeText();
  void copyVisibleText();
  void copyToClipboard(bool all);
  int clampLineCount(int line);
  bool isShowingIntro();
  // Stores a new bookmark entry after the current one: kind 0 the display line where with
  // the selected phrase as its text, kind 1 the view's position after entry where, kind 2
  // the view's position, kind 3 a remark of the find mask's text. 0, or 9 when the list is
  // full or there is no line.
  int storeBookmark(int where, int kind);

  // Toggles, scrolling and closing (interact/view_toggles.cpp, scrolling.cpp, view_close.cpp).
  void toggleWordSequence();
  void toggleSearchOperators();
  void toggleTabMarks();
  void toggleHitHighlight();
  void togglePositionHighlight();
  void cycleResultFocus();
  void toggleBookmarkColumn(bool fontCycle);
  void minimizeAll();
  void reloadFonts();
  void scrollUp();
  void scrollDown(int rows);
  // The rows a page key or a page click moves: the text rows below the header, less one.
  int pageRows() const;
  void pageUp(int n);
  void pageDown(int n);
  void scrollToEnd(bool repaintNow);
  bool scrollToBarPosition(int x, int y);
  // True over a text row (level 0), a character of a line (1), a non-blank (2, 3) or a blank
  // between non-blanks (2).
  bool wordAtMouse(int level);
  bool mouseOverText(int level) { return wordAtMouse(level); }
  void closeEditorsStub() {}
  bool isEditorFile() const { return false; }
  void onCtrlShiftL() {}
  int onCtrlE() { return 0; }

  // Modifier-key releases after a mouse selection and the double-CTRL gesture
  // (interact/modifier_keys.cpp).
  void onShiftUp();
  void onAltUp();
  void onCtrlDown();
  void onCtrlUp();
  // The user key commands of the configuration see a key by name; none is handled yet.
  bool runUserKeyCommand(const char *keyName, int flags);

  // Sends to other views (interact/sends.cpp). Flags: 1 resets the target's horizontal shift,
  // 2 leaves it inactive, 8 opens a new view, 16 keeps the target's state. Empty text with
  // code 32 and flags 18 only asks for the target.
  View *sendToView(const char *text, int code, int flags);
  View *nextEditorView();
  View *sendToLeftView(const char *text, int topLine, int markedLine, int code, int flags, int siteCode,
                       View *target);
  View *sendToRightView(const char *text, int topLine, int markedLine, int code, int flags, int siteCode);

  // The bookmark column under the mouse (interact/bookmark_column.cpp).
  bool isOnBookmarkBorder(int x, int y);
  bool dragBookmarkBorder(int x, int y);
  bool endBorderDrag();
  void setLocked(bool on) { locked = on; }
  void beginBookmarkDrag(int x, int y);
  void endBookmarkDrag();
  bool dragBookmark(int x, int y);
  // The set button under the point: with outSet only its number 1..9, else the set is chosen.
  bool bookmarkSetButtonAt(int x, int y, int *outSet);
  bool bookmarkTargetView(int startX, int x);
  // Button 0 plain, 2 middle, other right; with outIndex only the entry under the point.
  bool onBookmarkClick(int x, int y, bool addZone, int button, int *outIndex);
  // 0 done, 1 row beyond 600, 2 beyond the row's text, 3 a blank or TAB, 4 beyond the lines,
  // 5 no text line found, 9 not in a filtered view.
  int enterTextFromFilteredLine(int row, int column, bool anyCell);
  void enterTextInOtherView(int row, int column, int button, bool anyCell);

  // Cross-view jumps (interact/cross_view_jumps.cpp).
  // 0 marked, 1 no text there, 2 only blanks.
  int selectAtMouse(bool wholeLine, bool raw);
  // 0, 1 no reference under the mouse, 5 no matching file, 9 the mouse outside the text.
  int jumpToLocationAtMouse(bool pathOnly);
  TextBlock *findSameFile(TextSet *set, View *target, const char *path, int line, int sourceLine);

  // The Find dialog (interact/find_dialog.cpp).
  void openFindDialog(int flag);

  // Painting.
  int paint(HWND window, int leftMargin, int topMargin);
  void resetButtonRects();
  static void fillRect(HDC dc, int left, int top, int right, int bottom, uint32_t colour);
  int drawCellRow(HDC dc, int x, int y, int n, int *inOutClip, const char *text, const char *attr, int rowType);
  int drawCachedRow(HDC dc, HDC cacheContext, HFONT font, int line, int x, int y, int sourceOffset, int height, int n,
                    int clipRight, const char *text, const char *attr, bool direct, int rowType);

  // Buttons and tooltips.
  void initControls();
  ButtonRect *button(int id);
  bool isOnLowerButtons(int x, int y);
  bool isOnUpperButtons(int x, int y);
  int onButtonClick(int x, int y, bool right);
  int onButtonRightClick(int x, int y, bool right);
  int updateTooltip(int x, int y);
  bool showTooltip(ButtonRect *rect, int x, int y, const char *text, bool noLog);
  void setTooltip(const char *text, int siteCode, bool keepPosition, int x, int y);
  void showInfoBox(const char *text, int kind);
  void showStatistics(bool asTooltip, int x, int y);
  void openClipUrlMenu();
  void drawNamedButton(const char *name, bool pressed, HDC dc, int x, int y, ButtonRect *rect, int width);
  static void drawButton(int sx, int sy, int w, int h, HDC dc, int x, int y);
  int drawScrollBar(HDC dc, int bottom);
  bool isOnScrollBar(int x, int y);
  int scrollBarZone(int x, int y);

  // Operations of later display layers.
  void composeStatusLines();
  int scrollMaskFields();
  void highlightLine(int line, const char *text, char *attrs, int width, const Language *language);

  // Operations on the view as a whole; the broadcasts over all views are in view_operations.h.
  View *leftView();
  View *rightView();
  View *leftOrLastView();
  View *rightOrFirstView();
  void activate(bool force);
  bool isHiddenByMaximized() const;
  void saveJumpPosition();
  void restoreJumpPosition(int siteCode);
  void copyStateFrom(View *other, bool full);
  void swapContentWith(View *other);
  void cycleViews(int direction);
  void broadcastNotifyOthers(int type, int a, int b);
  void rememberTopLine();
  void restoreTopLine();
  int startFindMaskAutoReset();
  void cycleFindMaskAutoReset(bool toggle);
  void oneClickSearchOff();
  void toggleOneClickSearchAll();
  void toggleGrayExcluded();
  void toggleLineMatch();
  void toggleClipboardWordGroup();
  void clearMouseTrack();
  // 0 nothing done, 1 reloaded, 9 the configuration could not be read again. outExists
  // tells whether the configuration file is there.
  int reloadConfig(bool *outExists, bool force);

  // The built-in help text as a block at the end of the view's texts, built on the first
  // request; shown at the anchor named by link, or at its start without one.
  void showHelp(const char *link);

  // The setup dialog and the reload on activation (app/setup_dialog*). The status convention
  // holds: 0 done.
  int openSetup();
  int openLoadOptions();
  void autoReloadOnActivate(bool on);
  int editConfigFile();
  int createConfigFile(const char *target);
  int loadBookmarkSetFrom();
  int saveBookmarkSetTo();
  int clearBookmarkSet();

private:
  void composeHeader(int *nextRow);
  void composeRow(int row, int line, RowContext *context);
  void lookUpRowBlock(int line, RowContext *context);
  void applyColourText(const char *text);
  void markTabTermHits(const char *text);
  void markFindHits(const char *text, int length);
  void markWord(const char *text, const char *word, char code, int loop);
  void markWordHighlights(const char *text);
  void markSelection(int line, const RowContext *context);
  void showFormatted(bool repaintNow, bool noLog, const char *format, va_list args);
  void onPathMaskKey(int key);
  void onFindMaskKey(int key);
  bool chooseFilterBeforeSearch();
  void showFilterResult();
  int scanSelectedLines(LineScan *scan, YieldCheck *yield, ScanTotals *totals);
  void takeScanTotals(const ScanTotals &totals);
  void noteFewHits(bool few);
  int markFilterLines(ListCounts *counts, int end);
  void countFilterLines(ListCounts *counts, int end);
  int filterPad(const ListCounts &counts);
  int layOutFilterLines(ListWriter *writer, int end);
  void returnToFilterMemo();
  void currentLineIntoView();
  void placeHit(int line);
  bool lineMatchesFind(TextBlock *block, int index);
  int locateStart(int line, const char *tag, int *outBlock, int *outIndex);
  int blockIndexInside(int line);
  int actOnPhrase(bool search, bool bookmark, int action, bool *allViews);
  int copySelectedLines(int action, int flags);
  // The lines first up to end as one text with CR LF ends, or joined into paragraphs, in a
  // new buffer; null with 1 nothing, 2 too large (shown) or 9 out of memory.
  char *textOfLines(int first, int end, bool join, int64_t *outBytes, int *outRc);
};

// Whether a text editor is attached; views never edit yet.
bool isEditMode(const View *view);
// A loaded file's block: named, with text, and neither loading, colour text nor help.
bool isPlainTextBlock(const TextBlock *block);
// Applies a changed history depth to every view.
void applyHistoryDepth();

// Small shared helpers.
bool isSyntaxWordChar(int c);
inline uint8_t byteTableAt(const uint8_t *table, int c) { return table[c & 255]; }
int compareNullable(const char *a, const char *b);
void pumpMessages();
void logText(const char *text);
bool clipAutomationEnabled();
int attachmentCount();
bool usesSecondBookFont();
bool inputPendingOrRecent(View *view);
bool configGetBool(int id);
void configSetBool(int id, bool value);
int highlightColorCode(const char *name);
void memsetAttr(char *attr, int position, char code, int count);
bool anyViewAutoReloading();
void stopAllAutoReload();
void invalidateAllPathMatches();
// Ctrl+Shift+P: the settings for fast searching, in every view.
void applyPowerSettings();

// The text of a help line with its picture or link markup expanded; see help_markup.cpp.
bool expandHelpMarkup(View *view, int line, const char *text, char *out, int outSize, char *attrOut,
                      int attrOutSize, int column, int *outTarget);
bool matchStarPattern(const char *text, const char *pattern);

// The message handler's nesting: a guard object counts one message of its view in gWorkers
// while it lives; enter and leave raise and lower one plain counter.
struct MessageNestingGuard {
  int64_t key;

  explicit MessageNestingGuard(const View *view);
  ~MessageNestingGuard();
  MessageNestingGuard(const MessageNestingGuard &) = delete;
  MessageNestingGuard &operator=(const MessageNestingGuard &) = delete;
  static void enter();
  static void leave();
};
extern int32_t gMessageNesting;

extern ClipAutomation gClipAutomation;
extern View gSpareView;
extern int32_t gBookmarkTargetIndex;  // the view a bookmark click shows in, -1 none
extern StringTable *gGlobalWordHighlights;

int indentTabSize();
