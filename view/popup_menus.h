#pragma once
// The small menus a view draws over its text instead of system menus: the load menu of the
// open button with eleven load and append entries in two columns, the clip-URL menu with
// four entries for the names listed in the clipboard, and the search/replace buttons of the
// editor. Entries count from 1 (the search/replace buttons from 0).
#include <windows.h>

#include <cstdint>

#include "view/view_buttons.h"

// The view's own menu takes the name; the system's menu loader stays reachable as LoadMenuA.
#undef LoadMenu

const int kLoadMenuEntries = 11;
const int kClipUrlMenuEntries = 4;
const int kSearchReplaceEntries = 9;

struct MenuEntry {
  ButtonRect rect;
  const char *label;
};

struct LoadMenu {
  uint8_t open;
  MenuEntry entries[kLoadMenuEntries];
  int32_t leftBottom;  // bottom of the last entry of the left column

  void init();
  void setLabels(bool longLabels);
  // (x, y): the open button's anchor point.
  void layout(int x, int y, bool longLabels, HDC dc, HFONT font);
  void paint(HDC dc, HFONT font, bool centred);
  // Closes the menu and answers true when it is open and the point lies more than 10 pixels
  // outside its box, or above topLimit.
  bool hitTest(int x, int y, int topLimit);
  // The entry under the point (edges included), 0 for none or a closed menu.
  int itemAt(int x, int y, bool close);
  static const char *tip(int item);
};

struct ClipUrlMenu {
  uint8_t open;
  MenuEntry entries[kClipUrlMenuEntries];
  int32_t firstBottom;  // 0 until the first layout

  void init();
  void layout(int x, int y, HDC dc, HFONT font);
  void paint(HDC dc, HFONT font);
  bool hitTestOutside(int x, int y, int topLimit);
  int itemAt(int x, int y, bool close);
  static const char *tip(int item);
};

struct SearchReplaceMenu {
  uint8_t open;
  uint8_t toggle;  // a hit entry's mark is cleared rather than set, and marks add up
  MenuEntry entries[kSearchReplaceEntries];
  uint8_t marks[11];

  void init();
  void clearRects();
  void clearMarks();
  int mark(int index) const;
  // Places an entry (0 to 8) and opens the menu.
  void setEntryRect(int index, const RECT &rect);
  // The entry under the point, -1 for none or a closed menu.
  int entryAt(int x, int y) const;
  int entryAtMarking(int x, int y);
};
