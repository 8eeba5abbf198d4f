#pragma once
// The ring of icons that assistance mode opens around a click: navigation and search-scope
// icons on blank space (kind 1), search and copy icons around a selected word (kind 2) and
// location icons on a line of the Filtered Result View (kind 3). The icons fade in, grow
// while hovered, show their tips after a pause and run a view command when clicked.
#include <windows.h>

#include <cstdint>

#include "view/sprite_rects.h"

struct View;

const int kIconPopupItems = 10;

struct IconItem : PlacedSprite {
  uint8_t fixedSize;  // never scaled
  int64_t hoverTick;  // 0 not hovered, -1 tip shown

  void place(int px, int py, int sprite);
};

struct IconPopup {
  View *owner;
  int32_t kind;   // 0 closed
  int32_t flags;  // the opening mode without bit 2
  int64_t openTick;
  int32_t anchorX, anchorY;
  int32_t openX, openY2;
  int32_t centreX;
  int32_t mouseX, mouseY;
  uint8_t byLeftButton;
  uint8_t fadePending;
  int32_t pressCount;  // presses of the "bottom of file, next file" icon
  int32_t itemCount;
  IconItem items[kIconPopupItems];

  void setOwner(View *view) { owner = view; }
  void close(int siteCode);
  int mode() const { return kind * 100 + flags; }
  void open(int x, int y, int y2, bool leftButton, int openMode);
  void layout();
  void onMouseMove(int x, int y);
  void paint(HDC dc);
  // kind * 100 + the index of the first icon under the point, 0 for none; closes the pop-up
  // unless keepOpen.
  int hitTest(int x, int y, bool keepOpen);
  int execute(View *view, int code, int openMode);

 private:
  bool place(int sprite, int x, int y);
  void layOutBlankSpace(int a, int b);
  void layOutSelection(int b);
  void layOutLocation(int a, int b);
  bool farFromAnchor(int x, int y);
  bool hoverIcons(int x, int y);
  int scalePercent(int index) const;
};

// The sprite tip of an icon, or its replacement while an external editor is configured.
const char *iconTip(int sprite);
