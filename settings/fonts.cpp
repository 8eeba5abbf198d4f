#include "settings/fonts.h"

#include "settings/config_table.h"
#include "log/message_log.h"
#include "core/strings.h"

HFONT gMainFont, gMainFont2, gBookFont, gBookFont2, gMenuFont;

static HFONT *const kFontHandles[kFontSlots] = {&gMainFont, &gMainFont2, &gBookFont, &gBookFont2, &gMenuFont};
static const char *const kFontNames[kFontSlots] = {"mainfont", "mainfont2", "smallfont", "smallfont2", "menufont"};
// Longer face names are cut to this many characters before the font is made.
static const int kFaceNameMax = 21;
// The main fonts fill the fixed cells of the text rows. Where their face is missing (Wine has
// no "Fixedsys" or "Courier New") the font mapper must fall back to a fixed-pitch face, not
// to a proportional one whose glyphs spill over their neighbours' cells.
static const int kCellFontSlots = 2;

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
    if (slot < kCellFontSlots && (spec.lfPitchAndFamily & 3) == DEFAULT_PITCH) spec.lfPitchAndFamily |= FIXED_PITCH;
    HFONT font = CreateFontIndirectA(&spec);
    if (!font) {
      logError(0, "cannot create %s", kFontNames[slot]);
      continue;
    }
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
