#pragma once
// Taking the font the font dialog gave for a font slot.
#include <windows.h>

// 5 cancelled, 6 no font chosen, 7 a main font (slots 0 and 1) that is not fixed pitch, after
// telling the user; else 0: the slot holds the font, the fonts are made anew and every view
// is measured and drawn again.
int acceptChosenFont(int slot, bool chosen, const LOGFONTA &font);
