#pragma once
// The controls a view draws over its text: each records its rectangle at paint time, and the
// click, right-click and tooltip code finds the control under a point among the rectangles
// of the last paint.
#include <windows.h>

#include <cstdint>

// A drawn control's rectangle, recorded at paint time; a left edge below 0 hides it.
struct ButtonRect {
  int32_t left, right, top, bottom;
  uint8_t tipShown;
  int64_t tick;  // start of the current hover, or the last click minus 10 s

  void init();
  void set(int x, int y, int w, int h);
  void fromRect(const RECT &rect);
  bool shown() const { return left >= 0; }
};

// The view's controls; every id has its rectangle in View::button.
enum ViewButton {
  // Title row.
  kButtonClose,
  kButtonMinimizeAll,
  kButtonFullscreen,
  kButtonTiling,
  kButtonNewView,
  kButtonFrameMode,
  kButtonCycle,
  kButtonHelp,
  kButtonAssist,
  // Navigation: the header icons of assistance mode, else in the title row.
  kButtonBack,
  kButtonForward,
  kButtonFilterState,
  kButtonNextResult,
  kButtonPreviousResult,
  kButtonFileList,
  // The bars beside the mask lines.
  kButtonNoSeq,
  kButtonShigh,
  kButtonClearFind,
  kButtonShowTab,
  kButtonReset,
  kButtonCase,
  kButtonSearchSettings,
  kButtonNoOps,
  kButtonRfocus,
  kButtonClearPath,
  kButtonPathUp,
  kButtonLocal,
  kButtonFileList2,
  kButtonFilter,
  kButtonNextResult2,
  kButtonPreviousResult2,
  kButtonStatistics,  // the hit counter
  // The file-change panel.
  kButtonChangedFiles,
  kButtonChangedFiles2,
  kButtonReload,
  kButtonReloadLarge,  // shown while an automatic reload skipped files by size
  kButtonStopMonitor,
  kButtonEditor,
  // Controls whose rectangles other layers set: the overlay's log button, the loading
  // screen's stop button, and the bookmark and frame bars.
  kButtonEventLog,
  kButtonStopLoading,
  kButtonStopShift,
  kButtonOpen,
  kButtonWebPage,
  kButtonAccents,
  kButtonPunct,
  kButtonDetails,
  kButtonNextFile,
  kButtonFileStart,
  kButtonEmptyBookSets,
  kButtonCopyBookSet,
  kButtonBookmarks,
  kButtonUserKeys,
  kButtonClearBookSet,
  kButtonLoadFilter,
  kButtonLoadClip,
  kButtonDesktopIcon,
  kButtonSearch,
  kButtonCopy,
  kButtonBookmark,
  kButtonRunAutoReload,
  kButtonOpenUrl,
  kButtonConfig,
  kButtonOptions,
  kButtonAppend,
  kButtonFont,
  kButtonBookmarkMask,
  kButtonBookSetSelectors,
  kButtonEasySettings,
  kButtonEditSave,
  kButtonEditRevert,
  kButtonEditSaveAll,
  kButtonEditDropAll,
  kButtonEditFirst,
  kButtonEditNext,
  kButtonEditStop,
  // The open area of an empty view and the info box's close area.
  kButtonIntro,
  kButtonInfoClose,
  kButtonCount
};

const int kTooltipSize = 500;
const int kKeyHintSize = 50;
const int kTooltipMs = 10000;
const int kStatisticsTooltipMs = 30000;

// Set once a find mask used operators, and kept, so that the full button bar keeps room for
// "noseq" and "noops" and its other buttons do not jump.
extern uint8_t gReserveFullBar;
// The bookmark sets without a file are listed too.
extern uint8_t gShowEmptyBookmarkSets;
// The product's information page, opened by the web page button.
extern char gInfoPageAddress[200];

// Sets the information page; 9 (logged) for anything but an http or https address that the
// shell may open.
int setInfoPageAddress(const char *address);
// "clipboard:\n%d bytes, %d lines, %d words" from the clipboard holder's counts.
void clipboardStatsText(char *buffer, int size);
// A tooltip text that begins with ":code:" names the code page in use after the rest.
const char *tooltipText(const char *text);


