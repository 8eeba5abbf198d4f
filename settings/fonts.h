#pragma once
// The five display fonts, made from the font slots of the setting table. A handle is replaced
// only by a font that was created, so a failure leaves the previous font in use.
#include <windows.h>

extern HFONT gMainFont;   // slot 0, "mainfont"
extern HFONT gMainFont2;  // slot 1, the large main font
extern HFONT gBookFont;   // slot 2, "bookfont" (smallfont in messages)
extern HFONT gBookFont2;  // slot 3
extern HFONT gMenuFont;   // slot 4

// 0: every slot with a name gets a new font; failures are logged. The main fonts ask for a
// fixed pitch unless the slot configures a pitch.
int createFonts();
void deleteFonts();
