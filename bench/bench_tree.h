#pragma once
// The files of a folder tree as a plain FindFirstFile/FindNextFile recursion finds them: the
// baseline of the benchmarks that walk a tree.
#include <windows.h>

#include <string>
#include <vector>

inline void listFiles(const std::string &folder, std::vector<std::string> *files) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      listFiles(folder + "\\" + name, files);
    else
      files->push_back(folder + "\\" + name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}
