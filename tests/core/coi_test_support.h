#pragma once
// Shared pieces of the item tests: a clean library state with the item's own flags reset,
// files and folders under the test folder, and items built on the heap.
#include <windows.h>

#include <string>

#include "core/coi.h"
#include "core/general_options.h"
#include "core/transfer_stats.h"
#include "tests/core/base_test_support.h"
#include "tests/core/message_capture.h"

namespace coitest {

inline std::string writeFile(const std::string &path, const std::string &bytes) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  FILE *file = fopen(path.c_str(), "wb");
  if (file) {
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
  }
  return path;
}

using basetest::readFile;

inline void removeTree(const std::string &path) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((path + "\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      std::string child = path + "\\" + name;
      SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        removeTree(child);
      else
        DeleteFileA(child.c_str());
    } while (FindNextFileA(search, &entry));
    FindClose(search);
  }
  RemoveDirectoryA(path.c_str());
}

// A fresh, empty folder under the test folder.
inline std::string freshFolder(const char *name) {
  std::string path = basetest::tempPath(name);
  removeTree(path);
  CreateDirectoryA(path.c_str(), nullptr);
  return path;
}

// Owns one unreferenced item for a test.
struct ItemHolder {
  Coi *item;
  explicit ItemHolder(const char *name, const char *root = nullptr) : item(new Coi(name, root)) {}
  explicit ItemHolder(const std::string &name) : item(new Coi(name.c_str(), nullptr)) {}
  ~ItemHolder() { Coi::destroy(item); }
  Coi *operator->() const { return item; }
};

class CoiTest : public basetest::LibraryStateTest {
 protected:
  void SetUp() override {
    basetest::LibraryStateTest::SetUp();
    resetItemState();
  }
  void TearDown() override {
    resetItemState();
    basetest::LibraryStateTest::TearDown();
  }

 private:
  static void resetItemState() {
    gMemLimit = 314572800;
    gSelfTest = 0;
    gCoiTrace = 0;
    resetTransferStats();
  }
};

}  // namespace coitest
