#pragma once
// Masks parsed the way a view parses them before a search, and a look into the message log.
#include <cstring>
#include <string>

#include "log/message_log.h"
#include "search/search_expr.h"

struct ParsedMasks {
  SearchOptions options;
  SearchExpr find;
  SearchExpr path;
  const char *status;
  int rc;

  // Case and accents folded, punctuation kept, unless a test says otherwise.
  explicit ParsedMasks(bool operatorsOn = true) {
    memset(this, 0, sizeof *this);
    options.operatorsOn = operatorsOn;
    options.punctSensitive = 1;
  }
  ParsedMasks &parse(const char *findMask, const char *pathMask = "") {
    snprintf(find.text, sizeof find.text, "%s", findMask);
    rc = parseMasks(&options, &find, pathMask, &path, false, &status);
    return *this;
  }
};

inline int countLogLines(const char *text) {
  int count = 0;
  for (int i = 0; i < kMessageLogLines && gMessageLog.lines[i][0]; i++)
    if (strcmp(gMessageLog.lines[i], text) == 0) count++;
  return count;
}

inline std::string newestLogLine() { return gMessageLog.lines[0]; }
