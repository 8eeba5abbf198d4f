/*
 * Makes the program's GDI fonts from the configuration table and keeps them in global handles.
 * createFonts can run again after a settings change, as it swaps each slot's font by itself;
 * deleteFonts releases them all and nulls the handles.
 */
#include "app/fonts.h"

#include "app/config_table.h"
#include "app/message_log.h"
#include "core/strings.h"

HFONT gMainFont, gMainFont2, gBookFont, gBookFont2, gMenuFont;

// Both arrays are indexed by the slot number that the configuration table uses, so their order
// must stay in step with it.
static HFONT *const kFontHandles[kFontSlots] = {&gMainFont, &gMainFont2, &gBookFont, &gBookFont2, &gMenuFont};
static const char *const kFontNames[kFontSlots] = {"mainfont", "mainfont2", "smallfont", "smallfont2", "menufont"};
// Longer face names are cut to this many characters before the font is made.
static const int kFaceNameMax = 21;

// Answers 0 even when a slot fails; that slot is logged and keeps the font it had.
int createFonts() {
  for (int slot = 0; slot < kFontSlots; slot++) {
    const char *name = gConfigTable.fontName(slot);
    if (!name[0]) {
      logError(0, "no %s defined", kFontNames[slot]);
      continue;
    }
    LOGFONTA spec;
    int lineSpacing = 0;
    gConfigTable.fontSpec(slot, &spec, &lineSpacing);
    strcopy(spec.lfFaceName, name, kFaceNameMax + 1);
    HFONT font = CreateFontIndirectA(&spec);
    if (!font) {
      logError(0, "cannot create %s", kFontNames[slot]);
      continue;
    }
    // The old font goes only once its successor exists.
    if (*kFontHandles[slot]) DeleteObject(*kFontHandles[slot]);
    *kFontHandles[slot] = font;
  }
  return 0;
}

void deleteFonts() {
  for (HFONT *handle : kFontHandles) {
    if (*handle) DeleteObject(*handle);
    *handle = nullptr;
  }
}
