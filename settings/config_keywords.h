#pragma once
// The configuration keywords: one entry of a key and a value from the configuration text or
// TARN_CONFIG goes to the setting table and to a chain of further keywords that set fields
// of the configuration object, program globals and library switches.
#include <cstdint>

extern int32_t gFixedTabSize;        // "tabsize"; 0 chooses the tab size from the loaded texts
extern int32_t gSearchDelay;         // base delay after typing, ms
extern int32_t gSearchDelayDefault;  // the value the delay cycle returns to
extern int32_t gBackPale;            // paleness of the background picture, 1..30
extern int32_t gClipWriteDelay;      // ms the views ignore clipboard changes after a write
extern uint8_t gBlockRadar;
// How the frame starts: master, isolated (1, 1), or overscan (0, 0); lean start skips the
// start-up load.
extern uint8_t gStartMasterMode;
extern uint8_t gIsolatedMode;
extern uint8_t gLeanStart;

// The number of a value: 1 for "yes", "true", "on"; 0 for "no", "false", "off"; the value
// of "0x" and hexadecimal digits; else the decimal value (0 without leading digits).
int configNumber(const char *value);
// False when the number configNumber takes from the value does not fit in 32 bits.
bool configNumberFits(const char *value);
// A decimal number (leading blanks and a sign allowed) that fits in 32 bits; false for a text
// without digits and for a number that overflows. end, when given, receives what follows it.
bool readInt32(const char *text, int32_t *out, const char **end = nullptr);
// Up to max numbers separated by ':' ("x:y:w:h"); how many there were, or -1 when one of them
// is no number or does not fit in 32 bits.
int readColonNumbers(const char *text, int32_t *values, int max);
// The setting id or pseudo id whose line an entry of the keyword records, 0 for none.
int configLineId(const char *keyword);
// 0 when some handler took the entry; 9 for an unknown keyword or a refused value (the old
// value stays). The keyword may point into the parsed text, so that its line is recorded.
int processConfigKeyword(const char *keyword, const char *value);
// "$tarnhome" stands for the executable's folder; the result is the central bookmark folder.
int expandHomeMacro(const char *path);
// 0, or 1 when the name has no colour slot.
int setColorByName(const char *name, uint32_t rgb);
