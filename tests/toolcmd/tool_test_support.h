#pragma once
// Shared pieces of the file-tool command tests: a clean library and chain state, walks of a
// temporary tree with a command code, standard output captured while a command prints, and
// the folder of the stand-in external programs on PATH.
#include <windows.h>

#include <string>

#include "core/command_chain.h"
#include "core/file_set.h"
#include "core/library_startup.h"
#include "core/param_parser.h"
#include "core/snapfile_writer.h"
#include "core/tree_walker.h"
#include "tests/core/coi_test_support.h"
#include "toolcmd/dispatchers.h"
#include "toolcmd/tool_output.h"
#include "toolcmd/tool_probes.h"

namespace tooltest {

using basetest::OutputCapture;
using coitest::freshFolder;
using coitest::readFile;
using coitest::writeFile;

// The lines of the chain's output text.
inline std::vector<std::string> chainLines() {
  std::vector<std::string> lines;
  for (int i = 0; gCommandChain.outText && i < gCommandChain.outText->size(); i++) {
    const char *attributes = nullptr;
    lines.push_back(gCommandChain.outText->getLine(i, __LINE__, &attributes));
  }
  return lines;
}

inline std::string chainAttributes(int index) {
  const char *attributes = nullptr;
  gCommandChain.outText->getLine(index, __LINE__, &attributes);
  return attributes ? attributes : "";
}

// The folder of the stand-in zip program, in front of PATH.
inline std::string toolsFolder() {
  std::string folder = "Z:" + std::string(getenv("TARNWELL_TEST_TOOLS") ? getenv("TARNWELL_TEST_TOOLS") : "");
  for (char &c : folder)
    if (c == '/') c = '\\';
  return folder;
}

// Runs the stand-in zip program in the work folder: the files of the source folder (a name
// relative to the work folder) stored in the archive.
inline int fakeZip(const std::string &workFolder, const std::string &archive, const std::string &sourceFolder) {
  char saved[MAX_PATH];
  GetCurrentDirectoryA(sizeof saved, saved);
  SetCurrentDirectoryA(workFolder.c_str());
  std::string command = "\"" + toolsFolder() + "\\zip.exe\" -u -D \"" + archive + "\" \"" + sourceFolder + "\"\\*";
  int rc = runShellCommand(command.c_str());
  SetCurrentDirectoryA(saved);
  return rc;
}

class ToolTest : public coitest::CoiTest {
 protected:
  void SetUp() override {
    coitest::CoiTest::SetUp();
    resetTools();
  }
  void TearDown() override {
    resetTools();
    coitest::CoiTest::TearDown();
  }

  static void resetTools() {
    gCommandChain.init();
    gCommandChain.reset();
    gToolOutput = nullptr;
    resetOutputNames();
    resetFileSet();
    resetSnapProgress();
    gGrepPatterns.clear();
    gListedFiles.clear();
    gCollectedLines.clear();
    gUniqueNames.clear();
    gWalkStopped = 0;
    gFileNumber = gFileWindowStart = gFileWindowCount = 0;
  }

  // Walks the parameter text with the command code; the walk's result.
  static int walk(const std::string &parameters, int code) {
    resetFileSet();
    gWalkStopped = 0;
    EXPECT_EQ(0, processFlatDirParms(nullptr, parameters.c_str(), 1)) << parameters;
    int files = 0, dirs = 0;
    int64_t bytes = 0;
    return walkAllTrees(code, &files, &dirs, &bytes);
  }

  // What the walk printed on standard output.
  static std::string walkOutput(const std::string &parameters, int code, int *result = nullptr) {
    OutputCapture capture(stdout);
    int rc = walk(parameters, code);
    if (result) *result = rc;
    return capture.text();
  }
};

}  // namespace tooltest
