#pragma once
// The library's console side: colour codes and themes, the markup printer, help text and
// the ANSI/OEM character pairs. The windowed program never sets up a console.
#include <cstdint>

// Colour codes: bit 0 bright, bit 1 red, bit 2 green, bit 3 blue (bit 4 bold in HTML);
// 0 is the default colour, -1 restores the console's own attributes.
extern int gColorHead, gColorExample, gColorFile, gColorLink, gColorHit, gColorReplace;
extern int gColorError, gColorWarning, gColorPre, gColorTime, gColorTraceInclude, gColorTraceExclude;
extern int gBrightColors;   // base bit of the lower-case colour letters ("-bright")
extern int gUpperColorBase; // base bit of the upper-case colour letters ("dark" clears it)
extern uint8_t gColorOutput;
extern uint8_t gHelpColor;
extern uint8_t gHtmlOutput;
extern bool gConsoleAvailable;  // standard output is a console
extern bool gStatusConsole;     // standard error is a console: the status line is drawn there

void setTextColor(int code);
void parseColorConfig(const char *text);
int colorCodeToAttr(char letter);
char colorNameToCode(const char *name, char fallback);
void printColored(const char *text, const char *attributes, bool addLineEnd);
int printx(const char *format, ...) __attribute__((format(gnu_printf, 1, 2)));
int printHelpText(const char *format, ...) __attribute__((format(gnu_printf, 1, 2)));
void printHtmlEscaped(const char *text, int length);

char ansiToDosChar(char c);
char dosToAnsiChar(char c);
void ansiToDos(char *text);
void dosToAnsi(char *text);

void initConsole();
int consoleColumns();
