#pragma once
// The replace command of the console tool: "-bylist" pattern lists, general options, the
// files, and "-to" for a single file written to a new name. Without "-yes" nothing is
// changed and the hits are only counted.

// Reads a pattern list: a line ":binary" or ":text", then one pattern a line written
// between delimiters ("/41 42/43/" as hexadecimal pairs after ":binary"); 0 or 9.
int loadReplaceList(const char *fileName);
// Parses the arguments after the command word and runs the walk; the command's result.
int runReplaceCommand(int count, char **arguments);
