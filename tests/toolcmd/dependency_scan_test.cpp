// The dependency scan on a small source tree: targets, sources, hits and the lister.
#include <string>

#include "tests/toolcmd/tool_test_support.h"
#include "toolcmd/dependency_scan.h"

namespace {

using tooltest::ToolTest;

// Writes four small files that mention each other and checks which mentions the scan records.
// scan() first walks the *.h files as targets, then all files as sources, and last searches each
// source for the target names. The hits land in the global gRefDst, with one column per target:
// the name in row 0, the count in row 1 and the hits from row 2 on. These tables outlive a test,
// so they are cleared before and after it, and options have to be set before scan() runs.
class DependencyTest : public ToolTest {
 protected:
  void SetUp() override {
    ToolTest::SetUp();
    clearDependencyScan();
    folder = tooltest::freshFolder("deps");
    CreateDirectoryA((folder + "\\lib").c_str(), nullptr);
    // Config.H differs in case from the file config.h, so the default scan finds it only by
    // ignoring case.
    main = tooltest::writeFile(folder + "\\main.c", "#include \"lib/util.h\"\n#include \"Config.H\"\n");
    util = tooltest::writeFile(folder + "\\lib\\util.h", "#include \"types.h\" /* util.h */\n");
    types = tooltest::writeFile(folder + "\\lib\\types.h", "typedef int t;\n");
    config = tooltest::writeFile(folder + "\\config.h", "nothing\n");
  }
  void TearDown() override {
    clearDependencyScan();
    ToolTest::TearDown();
  }
  void scan() {
    // A failing ASSERT leaves just this helper, not the test that called it, and needs the helper
    // to return void.
    ASSERT_EQ(0, walk("-dir " + folder + " -file *.h", 15));
    ASSERT_EQ(0, walk("-dir " + folder, 14));
    for (int i = 0; i < gScanSources.size(); i++)
      ASSERT_EQ(0, scanFileForTargets(gScanSources.get(i, __LINE__), folder.c_str(), i + 1, gScanSources.size()));
  }
  // The column of a target, by the end of its name.
  int column(const char *tail) {
    for (int i = 0; i < gRefDst.rowSize(0); i++) {
      std::string name = gRefDst.textAt(0, i);
      // The length is checked first, since the subtraction would wrap for a shorter name. Callers
      // pass a leading backslash so that a name merely ending in the same letters does not match.
      if (name.size() >= strlen(tail) && name.compare(name.size() - strlen(tail), std::string::npos, tail) == 0)
        return i;
    }
    return -1;
  }
  std::string lower(std::string text) {
    // tolower is undefined for negative values, hence the cast.
    for (char &c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
  }
  std::string folder, main, util, types, config;
};

TEST_F(DependencyTest, SourcesHitTheirTargets) {
  gOptions.tool.depDetail = 1;
  scan();
  ASSERT_EQ(3, gRefDst.rowSize(0));
  int u = column("\\util.h"), t = column("\\types.h"), c = column("\\config.h");
  ASSERT_GE(u, 0);
  EXPECT_EQ(lower(util), gRefDst.textAt(0, u)) << "target names are kept lower-cased";
  EXPECT_EQ(1, gRefDst.numAt(1, u, __LINE__)) << "util.h names itself, which is no reference";
  EXPECT_EQ(main + "\t" + lower(util) + "\t[by text \"util.h\" within \"lib\\util.h\"]", gRefDst.textAt(2, u));
  EXPECT_EQ(main + "\t" + lower(config) + "\t[by text \"config.h\"]", gRefDst.textAt(2, c));
  EXPECT_EQ(util + "\t" + lower(types) + "\t[by text \"types.h\"]", gRefDst.textAt(2, t));
  EXPECT_EQ(0, gOptions.tool.depOverflow);
}

TEST_F(DependencyTest, ListerFollowsTheChainOnce) {
  // types.h now names util.h, which names types.h: a circle that the lister has to leave by its
  // visited table. That ends with four names: main.c, util.h, types.h and config.h.
  tooltest::writeFile(types, "#include \"util.h\"\n");
  scan();
  tooltest::OutputCapture console(stdout);
  StringTable visited;
  uint8_t separator = 0;
  EXPECT_EQ(0, listDependencies(visited, main.c_str(), 0, true, &separator));
  std::string out = console.text();
  EXPECT_EQ(0u, out.find(main + " ")) << out;
  EXPECT_NE(std::string::npos, out.find(lower(util) + " " + lower(types))) << "each target once: " << out;
  EXPECT_NE(std::string::npos, out.find(lower(config))) << out;
  EXPECT_EQ(out.find(lower(util)), out.rfind(lower(util)));
  EXPECT_EQ(4, visited.size());
}

TEST_F(DependencyTest, HitsBeyondTenAreCountedNotStored) {
  for (int i = 0; i < 12; i++) tooltest::writeFile(folder + "\\user" + std::to_string(i) + ".c", "uses types.h\n");
  scan();
  int t = column("\\types.h");
  // The 12 new files and util.h make 13 references, but only ten are stored, in rows 2 to 11.
  EXPECT_EQ(13, gRefDst.numAt(1, t, __LINE__));
  EXPECT_EQ(1, gOptions.tool.depOverflow);
  EXPECT_TRUE(gRefDst.textAt(11, t)[0]);
}

TEST_F(DependencyTest, CompactedAndCaseSensitiveContent) {
  gOptions.tool.depCompact = 1;
  // The length is given because the two NULs would end the literal early: 2 + 7 + 2 + 8 = 19
  // bytes.
  tooltest::writeFile(main, std::string("\x01\x02types.h\0\0CONFIG.H", 19));
  scan();
  EXPECT_EQ(1, gRefDst.numAt(1, column("\\config.h"), __LINE__));
  EXPECT_EQ(2, gRefDst.numAt(1, column("\\types.h"), __LINE__)) << "from main.c and lib\\util.h";
  // Without this the second scan would start on the tables of the first.
  clearDependencyScan();
  gOptions.caseSensitive = 1;
  gOptions.tool.depCompact = 0;
  tooltest::writeFile(main, "types.h CONFIG.H");
  scan();
  // CONFIG.H no longer matches the target config.h, while types.h is still named by main.c and
  // util.h.
  EXPECT_EQ(0, gRefDst.numAt(1, column("\\config.h"), __LINE__));
  EXPECT_EQ(2, gRefDst.numAt(1, column("\\types.h"), __LINE__));
}

}  // namespace
