#pragma once
// Copies of lines to the clipboard.
#include <cstdint>

// The most a copy of lines may hold, counted with a CR LF per line.
const int64_t kCopyLimitBytes = 10485760;

// The length of a line as copied: with setting 282 ("trimoncopy") trailing blanks are cut
// (a line of blanks keeps its first with setting 283, "trimkeepfirst"), else one.
int trimmedLength(const char *text);
