#pragma once
// Puts a text on the Windows clipboard; 0, or 9 after an error.
int putClipboardText(const char *text);
