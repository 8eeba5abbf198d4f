#pragma once
// Joining the pieces of a split file ("data.part001", "data.part002" ...) into one file, or
// testing such a join against an expected MD5.

// The number of digits after ".part", or 0 (with an error for a character that is no digit).
int parsePartSuffix(const char *extension);
// 0, 5 when an existing output was not to be overwritten, or 9.
int joinPartFiles(const char *firstPart, const char *outName, bool testOnly, const char *expectedMd5);
