#include "view/view.h"

#include <cstring>

#include "app/loader_threads.h"

IndentStats gIndentStats;

View::View() { memset(static_cast<void *>(this), 0, sizeof *this); }

void View::repaint(int) {
  if (hiddenByMaximize || !hwnd) return;
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
}

View *firstView() { return nullptr; }

int frameAreaWidth() { return 0; }

void pumpMessages() {
  if (isLoadRunning()) return;
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void IndentStats::add(const char *line) {
  if (lines >= 1000001) return;
  lines++;
  int blanks = 0;
  while (blanks < 60 && line[blanks] == ' ') blanks++;
  blankCounts[blanks]++;
  if (!blanks) return;
  for (int divisor = 3; divisor <= 8; divisor++) {
    if (blanks % divisor) continue;
    if (++divisorCounts[divisor] > bestCount) {
      bestDivisor = divisor;
      bestCount = divisorCounts[divisor];
    }
  }
}

int indentTabSize() {
  int best = gIndentStats.bestDivisor;
  return best == 2 || best == 3 || best == 4 || best == 5 || best == 6 || best == 8 ? best : 3;
}
