#pragma once
// Shared by the configuration tests: a fresh setting table and configuration, a look into
// the message log, files for the configuration and a recorder of message boxes.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "tests/test_paths.h"

// True when a line of the message log contains the text.
inline bool logHas(const char *text) {
  for (int i = 0; i < kMessageLogLines; i++)
    if (strstr(gMessageLog.lines[i], text)) return true;
  return false;
}

inline bool logHasError() { return logHas("[error]"); }

inline std::string gLastBoxText;
inline int recordBox(const char *text, const char *, unsigned) {
  gLastBoxText = text;
  return IDNO;
}

inline void writeTextFile(const std::string &path, const char *text) {
  FILE *file = fopen(path.c_str(), "wb");
  if (!file) return;
  fputs(text, file);
  fclose(file);
}

// Gives the file a modification time of its own, so that a rewrite within the same second
// still counts as a change; false when the file cannot be opened.
inline bool setFileTime(const std::string &path, int64_t seconds) {
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  ULARGE_INTEGER ticks;
  ticks.QuadPart = (uint64_t)(seconds + 11644473600LL) * 10000000ULL;
  FILETIME time = {ticks.LowPart, ticks.HighPart};
  bool done = SetFileTime(file, nullptr, nullptr, &time) != 0;
  CloseHandle(file);
  return done;
}

// Table defaults, an empty configuration object (whose file is a path that does not exist)
// and an empty log.
inline void resetConfiguration() {
  gConfigFile.clear();
  new (&gConfigFile) ConfigFile();
  gConfigFile.setPath(testTempPath("absent-config.txt").c_str());
  gUseMainFont2 = 0;
  gBookFontFlags = 0;
  gConfigTable.init();
  gConfigTable.apply();
  gConfigFile.clearTouched();
  gConfigMessageBox = recordBox;
  gLastBoxText.clear();
  clearMessageLog();
}

// Parses the text as the configuration text.
inline int parseConfigText(const char *text) { return gConfigFile.parseSource(text, 0, false); }
