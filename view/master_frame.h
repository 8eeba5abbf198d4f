#pragma once
// The frame: the screen area of the browser, its frame mode (master, isolated or overscan),
// the tiling orientation and the table of views. In master mode it owns the top-level frame
// window whose children are the view windows; otherwise every view is a top-level window.
#include <windows.h>

#include <cstdint>

struct View;

const int kMaxViews = 100;
const int64_t kRelativeUnits = 100000;  // relative rectangles count in 1/100000 of the area
const int64_t kNormalWeight = 1000;

struct MasterFrame {
  int32_t workWidth, workHeight;
  int32_t areaX, areaY, areaWidth, areaHeight;
  int32_t areaExtra;
  uint8_t stackedTiling;  // 1: views stacked in rows
  int32_t frameMode;      // 1: master mode
  HWND frameWindow;
  RECT clientRect;
  RECT workRect;
  int32_t tileWidth, tileThird, tileHalf;
  int32_t referenceHeight;
  int32_t activeIndex;
  int32_t rebuilding;

  MasterFrame();
  void readWorkArea();
  void initArea();
  int setArea(int x, int y, int w, int h, int extra, bool exactHeight);
  int setAreaFromText(const char *text);
  int setSpaceFromText(const char *text);
  int frameX() const;
  int frameY() const;
  int frameWidth() const;
  int frameHeight() const;
  int marginsOf(int *top, int *right, int *bottom, int *left) const;
  int relToPixelsX(int64_t rel) const;
  int relToPixelsY(int64_t rel) const;
  bool isMasterMode() const { return frameMode == 1; }
  void setActiveIndex(int index) { activeIndex = index; }
  View *activeView() const;
  void notifyAll(int type, int a, int b);
  void toggleTiling();
  int computeViewWidths();
  int placeViews(bool redraw);
  // Widths from the weights, then the views placed and redrawn.
  void retile();
  bool findOverlappingWindow();
  void setTitle(const char *text);
  void onMenuCommand(int id);
  void toggleMinimized();
  void toggleMaximized();
  int createWindow();
  View *insertView(int index);
  int closeView(int index);
  void toggleFrameMode(bool overscan);
  int updateMenu();
  LRESULT onMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
  void setTileWidths();
  void storeSpaceText();
  void recreateViewWindows(HWND parent);
  void destroyViewWindows();
};

extern MasterFrame gMasterFrame;
extern View *gViewTable[kMaxViews + 1];  // one-based; entries 1..gViewCount are used
extern int32_t gViewCount;
extern int32_t gViewMarginX, gViewMarginY;
extern int64_t gMenuSelectTick;
// What the overlap test found: the covered view's index and the covering window's text.
extern int32_t gOverlapIndex;
extern char gOverlapName[200];

// The rectangle of all monitors; monitors left of or above the primary one lie at negative
// coordinates.
RECT virtualScreenRect();
LRESULT CALLBACK frameWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool hasTwoOrThreeViews();
void updateAllViewTitles();
// The first view of the table, or null while there is none.
View *firstView();
