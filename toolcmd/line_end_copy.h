#pragma once
// Small text writers of the file-tool commands: the snapfile target lines (command code 6),
// the line-end converter (code 12) and the unwrapper of wrapped text.

// Writes ":# name" to the tool output and keeps the name; 9 once 990 names are held.
int snapTargetLine(const char *name);
// Writes the file's lines with the line ends of gOptions.tool.lineEndMode to outName, or
// back over the file itself; 0 or 9.
int writeFileCopy(const char *name, const char *outName);
// Writes the text to the tool output with lines of the longest length, or one less,
// joined to the next line; 0.
int unwrapText(const char *text);
