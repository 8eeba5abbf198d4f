#pragma once
// What the composition benchmarks compose with: the default settings without assistance
// mode, and a view without a window of 200 columns over a store.
#include "settings/config_table.h"
#include "store/text_set.h"
#include "view/view.h"

inline void initBenchSettings() {
  gConfigTable.init();
  gConfigTable.apply();
  gConfigTable.setInt(kSettingAssist, 0);
}

// The screen holds the text rows and the two mask lines.
inline View *newBenchView(TextSet *set, int textRows) {
  View *view = new View();
  view->attachTextSet(set);
  view->rows = textRows + 2;
  view->columns = 200;
  view->cellWidth = 8;
  view->cellHeight = 16;
  view->innerW = 1650;
  view->state.tabSize = 4;
  return view;
}
