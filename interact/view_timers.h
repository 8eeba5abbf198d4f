#pragma once
// The helpers of a view's timers (their ids live beside the view).
#include <windows.h>

#include <cstdint>

#include "view/interaction_state.h"

// Cuts the first blank-separated word off the text in place and answers the rest behind the
// blanks that follow it; null when the text is empty or begins with a blank.
char *splitFirstWord(char *text);
// The picture of the time schedule entries ("time HH:MM background <file>" among the user
// commands) that applies at the given minute of the day: the latest entry not after it, the
// later one of equal times. False when none applies.
struct StringTable;
bool chooseScheduledPicture(StringTable *commands, int minutesNow, char *picture, int pictureSize);
// True when the mouse pointer lies inside the window rectangle, or its position is unknown.
bool isCursorInWindow(HWND window);
