// Choosing the fonts of the views through the common font dialog, and switching between the
// normal and the large main font and bookmark font.
#include "interact/font_choice.h"

#include <commdlg.h>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "settings/fonts.h"
#include "log/message_log.h"
#include "core/strings.h"
#include "view/display_cache.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/view_operations.h"
#include "view/window_classes.h"

namespace {

// Puts a font into a slot, or flips between two fonts, and then brings the open views in line.
// chooseFont seeds the system dialog from the settings and passes the outcome to acceptChosenFont,
// which stores nothing until its checks have passed. The settings are written before createFonts,
// and the views are measured after it. The two toggles store their choice as a pair of opposite
// settings.
const int kFaceNameMax = 21;
const int kSlotIdStep = 9;  // the face-name settings of the slots: 174, 183, 192, 201, 210

bool isMainFontSlot(int slot) { return slot == 0 || slot == 1; }

void remeasureView(View *view) {
  view->updateCellMetrics(nullptr, 24123);
  view->recomposeAndRepaint(24123);
  if (view->displayCache) view->displayCache->clear();
}

}  // namespace

int acceptChosenFont(int slot, bool chosen, const LOGFONTA &font) {
  if (!chosen) return 5;
  if (!font.lfPitchAndFamily) {
    logMessage("![blue] no font selected.");
    return 6;
  }
  // The low two bits of lfPitchAndFamily hold the pitch and the higher bits the family, so they
  // are masked before comparing.
  if (isMainFontSlot(slot) && (font.lfPitchAndFamily & 3) != FIXED_PITCH) {
    logMessage("pitch %x", (unsigned)font.lfPitchAndFamily);
    showMessageBox(nullptr,
                   "Please select a fixed pitch font only,\ni.e. a font where all characters have\nthe same width, "
                   "like Courier, Terminal etc.\n",
                   "Wrong font type selected", MB_OK);
    logError(0, "please select a fixed pitch font only.");
    return 7;
  }
  LOGFONTA old;
  int lineSpacing = 0;
  // Read only for the line spacing, which LOGFONTA does not carry; the new font keeps the slot's
  // old value.
  gConfigTable.fontSpec(slot, &old, &lineSpacing);
  gConfigTable.setFontName(slot, font.lfFaceName);
  gConfigTable.setFontSpec(slot, &font, lineSpacing);
  // Slot 2 touches the setting 18 above the main font's.
  gConfigFile.touch(kSettingMainFont + slot * kSlotIdStep);
  createFonts();
  forEachView(remeasureView);
  return 0;
}

int View::chooseFont(int slot) {
  LOGFONTA font;
  int lineSpacing = 0;
  gConfigTable.fontSpec(slot, &font, &lineSpacing);
  strcopy(font.lfFaceName, gConfigTable.fontName(slot), kFaceNameMax + 1);
  CHOOSEFONTA choice = {};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = hwnd;
  choice.lpLogFont = &font;
  choice.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | (isMainFontSlot(slot) ? CF_FIXEDPITCHONLY : 0);
  bool chosen = ChooseFontA(&choice) != 0;
  return acceptChosenFont(slot, chosen, font);
}

void View::toggleLargeMainFont() {
  gUseMainFont2 = !gUseMainFont2;
  showMessage(gUseMainFont2 ? "mainfont2 selected." : "mainfont selected.", false, false);
  gConfigTable.setInt(kSettingUseMainFont1, !gUseMainFont2);
  gConfigTable.setInt(kSettingUseMainFont2, gUseMainFont2);
  forEachView([](View *view) { view->keepTopAfterFontChange(); });
}

void View::toggleLargeBookmarkFont() {
  gBookFontFlags ^= 2;
  bool large = usesSecondBookFont();
  showMessage(large ? "bookfont2 selected." : "bookfont selected.", false, false);
  gConfigTable.setInt(kSettingUseBookFont1, !large);
  gConfigTable.setInt(kSettingUseBookFont2, large);
  forEachView([](View *view) {
    view->updateCellMetrics(nullptr, 24123);
    view->repaint(0);
  });
}

// The line at the focus row stays there although the rows change their height.
void View::keepTopAfterFontChange() {
  int focus = state.topLine + focusRowOffset();
  if (focus >= lineCount(0)) focus = state.topLine;
  int oldCentre = filterCentreLines;
  updateCellMetrics(nullptr, 24123);
  if (filterMode && oldCentre) updateFilterList(true, true, 24123);
  state.topLine = clampLine(focus + filterCentreLines - focusRowOffset() - oldCentre);
  recomposeAndRepaint(24123);
}
