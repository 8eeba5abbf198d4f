#pragma once
// The option panel a view holds: twelve check boxes drawn inside the view above its button bar,
// each switching one search or display mode of the view or one program-wide setting.
#include <windows.h>

#include <cstdint>

struct View;

const int kOptionItems = 12;

struct OptionItem {
  const char *label;
  int32_t labelLeft, labelRight, labelTop, labelBottom;
  int32_t boxLeft, boxRight, boxTop, boxBottom;
};

struct OptionPanel {
  uint8_t open;
  OptionItem items[kOptionItems];
  int32_t panelBottom;
  int32_t hover;  // 1 once the mouse was inside since the panel opened
  View *owner;
  uint8_t longLabels;

  explicit OptionPanel(View *ownerView = nullptr);
  void setLabels(bool longSet);
  void toggleOpen();
  void layout(int anchorX, int anchorY, int rightLimit, bool longSet, HDC dc, HFONT font);
  void paint(HDC dc, HFONT font);
  // True when the panel closed because the mouse left it.
  bool hitTest(int x, int y, int lowerWhileHovering, int lowerBefore);
  bool isChecked(int item) const;
  void toggleItem(int item);
  // -1 a box was switched (the panel stays), item + 1 a label was switched (the panel
  // closes), 0 nothing hit.
  int onClick(int x, int y);
  const char *label(int item) const;
};
