#pragma once
// Shared pieces of the library-base tests: a clean library state, a temporary folder and
// capture of what the code under test writes to standard output or standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/host_callbacks.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"
#include "tests/test_paths.h"

namespace basetest {

// The harness gives a Linux folder; Wine maps the Linux root to drive Z:.
inline std::string tempPath(const char *name) { return testTempPath(name); }

// The whole file as it is on disk; empty when it cannot be read.
inline std::string readFile(const std::string &path) {
  std::string content;
  if (FILE *file = fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, n);
    fclose(file);
  }
  return content;
}

// Redirects a standard stream into a file until text() is called.
class OutputCapture {
 public:
  explicit OutputCapture(FILE *stream) : stream_(stream), path_(tempPath(stream == stdout ? "out.txt" : "err.txt")) {
    fflush(stream_);
    fd_ = _fileno(stream_);
    saved_ = _dup(fd_);
    int file = _open(path_.c_str(), _O_CREAT | _O_TRUNC | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    _dup2(file, fd_);
    _close(file);
  }
  ~OutputCapture() { restore(); }

  std::string text() {
    restore();
    std::string content = readFile(path_);
    remove(path_.c_str());
    return content;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    fflush(stream_);
    _dup2(saved_, fd_);
    _close(saved_);
    saved_ = -1;
  }

  FILE *stream_;
  std::string path_;
  int fd_ = -1;
  int saved_ = -1;
};

struct HostMessage {
  int kind;
  std::string text;
};

inline std::vector<HostMessage> gHostMessages;

inline int recordHostMessage(int kind, const char *text) {
  gHostMessages.push_back({kind, text});
  return 0;
}

// Every test starts and ends with default options, no host and no pending stop request.
class LibraryStateTest : public ::testing::Test {
 protected:
  void SetUp() override { resetLibraryState(); }
  void TearDown() override { resetLibraryState(); }

  static void installHost() { gHostMessageCallback = recordHostMessage; }

 private:
  static void resetLibraryState() {
    gOptions.reset();
    gOptionsDefault.reset();
    gHostMessageCallback = nullptr;
    gHostMessages.clear();
    gErrorSeen = false;
    gAbortFlag = false;
    gHighestCode = 0;
    gTickSource = nullptr;
    gNegationChar = '!';
    gRunMarker = '$';
    gColonNegation = false;
    gHtmlOutput = 0;
    gConsoleAvailable = false;
    gStatusConsole = false;
  }
};

}  // namespace basetest
