#pragma once
// Operations over all views of the frame's table, and the switches that all views share.
// Every walk goes through the table in order and stops at an empty entry.
#include <cstdint>

#include "view/master_frame.h"

struct View;

// Calls f on every view of the table in order, up to the first empty entry.
template <typename F>
void forEachView(F f) {
  for (int i = 1; i <= gViewCount && gViewTable[i]; i++) f(gViewTable[i]);
}

void broadcastNotify(int type, int a, int b);
void broadcastCommand(int id, int kind, int value);
void repaintAllViews(bool noRecompose);
void repaintViewByIndex(int index, bool noRecompose);
void broadcastClearMarks();
bool anyViewEditing();
// Before a reload: each view remembers its filter mode (when asked) and leaves its filter.
void suspendFilterModes(bool remember);
// After it: each view re-enters the filter mode it remembered.
void resumeFilterModes(bool silent);
// The view with the one-based number k, or null.
View *viewByNumber(int k);
// Makes the view the active one; views whose active byte changes are repainted.
void setActiveView(View *view);
// Each view's top line by its block and offset, kept across a reload of the texts.
void rememberAllTopLines();
void restoreAllTopLines(bool recompose);

// Line matching between two neighbouring views.
extern uint8_t gLineMatch;
extern int32_t gLineMatchLeft, gLineMatchRight;
// One-click search for all views; the same byte as the configuration's user-keys switch.
extern uint8_t &gOneClickSearchAll;
// The mouse buttons held during the current view message; the message handler sets them.
extern uint8_t gLeftButtonDown, gRightButtonDown, gMiddleButtonDown;
