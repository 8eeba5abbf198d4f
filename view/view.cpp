/*
 * Builds and tears down a view and supplies small helpers around it. The constructor zeroes the
 * object, sets the defaults that are not zero, then reads its switches from the setting table
 * through configGetBool, so that table has to exist first. A text set is attached later and only
 * pointed to, not deleted with the view. The destructor ends a filter mode, frees the view's own
 * data and releases its window and drawing objects.
 */
#include "view/view.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "settings/config_keywords.h"
#include "settings/config_table.h"
#include "view/view_hooks.h"
#include "log/message_log.h"
#include "store/load_stats.h"
#include "store/text_set.h"
#include "core/counted_text_set.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "view/display_cache.h"

ClipAutomation gClipAutomation;
int32_t gBookmarkTargetIndex = -1;
int32_t gMessageNesting;
// Built after the setting table, which its constructor reads.
View gSpareView;

void ClipAutomation::reset() { memset(options, 0, sizeof options); }

View::View() {
  // This wipes whatever the members' own constructors set, so each default and the option panel
  // must be assigned after it.
  memset(static_cast<void *>(this), 0, sizeof *this);
  optionPanel = OptionPanel(this);
  for (ButtonRect &rect : buttons) rect.init();
  for (ButtonRect &rect : extraButtons) rect.init();
  bookColumnRect.init();
  tooltipRect.init();
  for (ButtonRect *rect : {&infoBoxRect, &logButtonRect, &stopButtonRect}) rect->init();
  initControls();
  columns = 790;
  rows = 590;
  overscrollRows = 3;
  textLeft = 10;
  textTop = 8;
  winW = winH = innerW = innerH = 100;
  weight = 1000;
  fileHeaders = 1;
  displayFlag = 1;
  focusOffsets[0] = focusOffsets[1] = focusOffsets[2] = 3;
  findFieldSpare = pathFieldSpare = 999;
  state.focusMode = 1;
  state.focusOffset = 3;
  state.cursorNormal = 1;
  state.pathFileCount = state.pathFirstLine = -1;
  state.pathLineSum = -1;
  mouseX = mouseY = -1;
  mouseLine = -1;
  hoverBookmark = -1;
  hitLine = resultLine = resultFocusLine = flashLine = copiedLine = -1;
  targetLine = -1;
  // The index is shared by all views, so building one more view also clears the bookmark target.
  gBookmarkTargetIndex = -1;

  state.findExpr.caseSensitive = configGetBool(kSettingCaseSearch);
  searchOptions.accentSensitive = configGetBool(kSettingAccentSearch);
  searchOptions.punctSensitive = configGetBool(kSettingPunctSearch);
  searchOptions.wordSequence = configGetBool(kSettingSearchSeq);
  searchOptions.operatorsOn = configGetBool(kSettingAllowOps);
  markCase = configGetBool(kSettingMarkCase);
  autoFilter = configGetBool(kSettingAutoFilter);
  oneClickSearch = configGetBool(kSettingOneClickSearch);
  markExcluded = configGetBool(kSettingMarkExcluded);
  highResultLine = configGetBool(kSettingHighResultLine);
  // Not a plain flag: the setting switched on stores 0, switched off 2.
  textOverBookmarks = configGetBool(kSettingTextOverBook) ? 0 : 2;

  resetSelection(0);
  clearAttachmentInfo();
  clearWordSelection();
  state.tabSize = gFixedTabSize ? gFixedTabSize : indentTabSize();
  introRect.init();
  scrolledOutRect.init();
  pathLine = 1;
  // A failed allocation leaves the pointer null instead of throwing.
  if (configGetBool(kSettingDisplayCache)) displayCache = new (std::nothrow) DisplayCache(this);
}

View::~View() {
  delete displayCache;
  displayCache = nullptr;
  if (filterMode) leaveFilterMode(false);
  delete clipWordGroup;
  clipWordGroup = nullptr;
  delete attachment;
  attachment = nullptr;
  free(pathMatchSet.bytes);
  pathMatchSet.bytes = nullptr;
  // With its bytes freed, the set must no longer pass as a current result for its mask.
  pathMatchSet.valid = 0;
  pathMatchSet.maskText[0] = 0;
  // Destroying a window can deliver messages, so the pointers freed above were set to null before
  // this step.
  destroyWindow();
  if (backDc) DeleteDC(backDc);
  if (cacheDc) {
    // GDI does not delete a bitmap that is still selected into a context, so the old object goes
    // back in and the contexts are deleted before their bitmaps.
    if (savedCacheObject) SelectObject(cacheDc, savedCacheObject);
    DeleteDC(cacheDc);
  }
  if (backBitmap) DeleteObject(backBitmap);
  if (cacheBitmap) DeleteObject(cacheBitmap);
  if (pictureDc) DeleteDC(pictureDc);
  wordHighlights.clear();
}

// Bit 0 decides whether the storage is freed too: flags 1 deletes the view, flags 0 only runs the
// destructor and leaves the memory to the caller.
void View::deleteThis(int flags) {
  if (flags & 1)
    delete this;
  else
    this->~View();
}

void View::setAttachmentInfo(const char *text, int64_t value) {
  strcopy(attachmentText, text, kAttachmentTextSize);
  attachmentValue = value;
}

void View::clearAttachmentInfo() {
  memset(attachmentText, 0, sizeof attachmentText);
  attachmentValue = 0;
}

void View::setCurrentFileName(const char *name) { strcopy(currentFileName, name, kFileNameSize); }

// The set is read at once, so it must not be null. The line count starts as that of the whole set,
// unfiltered.
void View::attachTextSet(TextSet *set) {
  textSet = set;
  filteredCount = set->totalLines;
  state.topLine = 0;
}

int View::fileMaskMatches(const char *mask) { return textSet ? textSet->countBlocksMatchingMask(mask) : 0; }

View *View::clearWordSelection() {
  wordSelection.line = wordSelection.startColumn = wordSelection.endColumn = -1;
  return this;
}

bool isEditMode(const View *) { return false; }

bool isSyntaxWordChar(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Tells equality, not order: 0 for equal texts or two nulls, 1 for different texts or only b null,
// 2 for only a null.
int compareNullable(const char *a, const char *b) {
  if (!a && !b) return 0;
  if (!b) return 1;
  if (!a) return 2;
  return strcmp(a, b) ? 1 : 0;
}

// Dispatching runs window procedures before this returns, so a caller must expect its view's state
// to have changed.
void pumpMessages() {
  if (gViewHooks.isLoadRunning()) return;
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void logText(const char *text) { logMessage("%s", text); }

void MessageNestingGuard::enter() { gMessageNesting++; }

// A leave without its enter takes the counter from 0 to -1; that is logged and the counter returns
// to 0, so later pairs balance again.
void MessageNestingGuard::leave() {
  if (--gMessageNesting >= 0) return;
  logError(0, "int. #81292");
  gMessageNesting = 0;
}

bool clipAutomationEnabled() {
  for (uint8_t option : gClipAutomation.options)
    if (option) return true;
  return false;
}

int attachmentCount() { return gTextAttachmentCount; }

bool usesSecondBookFont() { return gBookFontFlags >= 2; }

bool inputPendingOrRecent(View *view) {
  // The high bit of each 16-bit key state means that the button is down now.
  bool held = (GetAsyncKeyState(VK_LBUTTON) | GetAsyncKeyState(VK_RBUTTON) | GetAsyncKeyState(VK_MBUTTON)) & 0x8000;
  if (GetInputState() || held) {
    view->lastInputTick = getTickCount64();
    return true;
  }
  // Input seen at tick 1000 still counts at 1249 but no longer at 1250.
  return getTickCount64() - view->lastInputTick < 250;
}

bool configGetBool(int id) { return gConfigTable.getInt(id) != 0; }

void configSetBool(int id, bool value) { gConfigTable.setInt(id, value ? 1 : 0); }

// A measured divisor of 4 is used as it is, while 7, 0 or anything above 8 falls back to 3.
int indentTabSize() {
  int best = gIndentStats.bestDivisor;
  return best == 2 || best == 3 || best == 4 || best == 5 || best == 6 || best == 8 ? best : 3;
}
