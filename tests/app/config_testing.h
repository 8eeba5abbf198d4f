#pragma once
// Shared by the configuration tests: a fresh setting table and configuration, and a look
// into the message log.
#include <cstring>
#include <new>

#include "app/config_file.h"
#include "app/config_table.h"
#include "app/message_log.h"

// True when a line of the message log contains the text.
inline bool logHas(const char *text) {
  for (int i = 0; i < kMessageLogLines; i++)
    if (strstr(gMessageLog.lines[i], text)) return true;
  return false;
}

// Table defaults, an empty configuration object and an empty log.
inline void resetConfiguration() {
  gConfigFile.clear();
  new (&gConfigFile) ConfigFile();
  gUseMainFont2 = 0;
  gBookFontFlags = 0;
  gConfigTable.init();
  gConfigTable.apply();
  gConfigFile.clearTouched();
  clearMessageLog();
}
