#pragma once
// Where tests put their files: the folder the harness names in TARNWELL_TEST_TMP (a Linux path,
// seen through Wine's drive Z:), or the Windows temporary folder when a test runs by hand.
#include <windows.h>

#include <cstdlib>
#include <string>

inline std::string testTempPath(const char *name) {
  std::string folder;
  if (const char *linuxFolder = getenv("TARNWELL_TEST_TMP")) {
    folder = std::string("Z:") + linuxFolder;
    for (char &c : folder)
      if (c == '/') c = '\\';
  } else {
    char windowsFolder[MAX_PATH] = "";
    GetTempPathA(sizeof windowsFolder, windowsFolder);
    folder = windowsFolder;
  }
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder + name;
}
