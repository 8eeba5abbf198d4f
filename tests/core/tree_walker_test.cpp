// The tree walker on real folders: masks in layers, hidden items, recursion, the order of
// file and folder dispatches, explicit files, stop results, Escape and folder loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/coi.h"
#include "core/coi_table.h"
#include "core/command_chain.h"
#include "core/file_set.h"
#include "core/param_parser.h"
#include "core/tree_walker.h"
#include "tests/core/coi_test_support.h"

namespace {

using Names = std::vector<std::string>;

// What the item hook saw: names relative to the tree, folders with a trailing backslash
// (the tree's own folder is "\").
struct HookLog {
  // The folder that recordItem strips from the front of each name; names outside it are logged in
  // full.
  std::string tree;
  Names visits;
  int firstResult = 0;  // the answer to the first item; later items get 0
  // Makes the first item set gAbortFlag, as if Escape had been pressed during it.
  bool abortAtFirst = false;
};
HookLog gLog;

int recordItem(Coi *item) {
  std::string name = item->name();
  // Cuts off the tree and the backslash after it. For the tree itself the position would be one
  // past the end of the name, where substr throws; min limits it, the name becomes empty and the
  // next line turns it into "\".
  if (name.compare(0, gLog.tree.size(), gLog.tree) == 0) name = name.substr(std::min(name.size(), gLog.tree.size() + 1));
  if (item->isDir()) name += "\\";
  gLog.visits.push_back(name);
  if (gLog.visits.size() > 1) return 0;
  if (gLog.abortAtFirst) gAbortFlag = true;
  return gLog.firstResult;
}

// The order in which a folder lists its entries depends on the file system, so tests that don't
// check order compare sorted names. Expected lists follow byte order: '.' before '\' before
// letters.
Names sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

class TreeWalkerTest : public coitest::CoiTest {
 protected:
  void SetUp() override {
    coitest::CoiTest::SetUp();
    reset();
    tree = coitest::freshFolder("walk");
    // CreateDirectoryA makes one level at a time, so sub1 must come before sub1\deep.
    for (const char *folder : {"sub1", "sub1\\deep", "sub2", ".hdir"}) CreateDirectoryA(path(folder).c_str(), nullptr);
    for (const char *file : {"a.txt", "b.log", ".hid.txt", "sub1\\c.txt", "sub1\\deep\\d.txt", "sub2\\e.txt",
                             "sub2\\f.log", ".hdir\\g.txt"})
      coitest::writeFile(path(file), "text\n");
    // Has to follow reset, which replaces the whole log.
    gLog.tree = tree;
  }
  void TearDown() override {
    reset();
    coitest::CoiTest::TearDown();
  }

  static void reset() {
    resetFileSet();
    gWalkStopped = 0;
    gItemHook = recordItem;
    gLog = HookLog();
  }

  std::string path(const char *name) const { return tree + "\\" + name; }

  // Walks the file set of the parameter text with the item hook; the walk's result.
  int walk(const std::string &parameters) {
    // Drops the roots and masks of an earlier walk, which would otherwise join the new ones. The
    // log and gWalkStopped are left alone, so a test that walks twice clears them itself where
    // needed.
    resetFileSet();
    EXPECT_EQ(0, processFlatDirParms(nullptr, parameters.c_str(), 1)) << parameters;
    return walkAgain();
  }
  // Walks what is already set up: the last file set, explicit files or a chain's input.
  int walkAgain() {
    files = dirs = 0;
    bytes = 0;
    return walkAllTrees(3, &files, &dirs, &bytes);
  }

  std::string tree;
  int files = 0, dirs = 0;
  int64_t bytes = 0;
};

TEST_F(TreeWalkerTest, MasksHiddenItemsAndRecursion) {
  struct Case {
    const char *parameters;
    bool hidden;
    bool recurse;
    Names expected;
  };
  // Without recursion sub1 and sub2 are dispatched but not entered. A folder is dispatched even if
  // none of its files passes the mask, like sub2 in the last case. "!sub2" removes the folder with
  // its contents, while "!f*" only takes out f.log.
  const Case cases[] = {
      {"-file *.txt", false, true,
       {"\\", "a.txt", "sub1\\", "sub1\\c.txt", "sub1\\deep\\", "sub1\\deep\\d.txt", "sub2\\", "sub2\\e.txt"}},
      {"-file *.txt", true, true,
       {".hdir\\", ".hdir\\g.txt", ".hid.txt", "\\", "a.txt", "sub1\\", "sub1\\c.txt", "sub1\\deep\\",
        "sub1\\deep\\d.txt", "sub2\\", "sub2\\e.txt"}},
      {"-file *.txt", false, false, {"\\", "a.txt", "sub1\\", "sub2\\"}},
      {"-sub !sub2 -file *.txt", false, true,
       {"\\", "a.txt", "sub1\\", "sub1\\c.txt", "sub1\\deep\\", "sub1\\deep\\d.txt"}},
      {"-file *.log !f*", false, true, {"\\", "b.log", "sub1\\", "sub1\\deep\\", "sub2\\"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.parameters) + (c.hidden ? " hidden" : "") + (c.recurse ? "" : " norec"));
    // Both settings outlast a walk, so every case sets them before its own.
    setIncludeHidden(c.hidden);
    setWithSubdirs(c.recurse);
    gLog.visits.clear();
    EXPECT_EQ(0, walk("-dir " + tree + " " + c.parameters));
    EXPECT_EQ(c.expected, sorted(gLog.visits));
    int expectedFiles = static_cast<int>(std::count_if(c.expected.begin(), c.expected.end(),
                                                       [](const std::string &n) { return n.back() != '\\'; }));
    EXPECT_EQ(expectedFiles, files);
  }
}

// A folder is dispatched after everything below it, the tree's own folder last.
TEST_F(TreeWalkerTest, FoldersFollowTheirContents) {
  ASSERT_EQ(0, walk("-dir " + tree + " -file *"));
  ASSERT_EQ("\\", gLog.visits.back());
  for (size_t i = 0; i < gLog.visits.size(); i++) {
    const std::string &folder = gLog.visits[i];
    if (folder.back() != '\\' || folder == "\\") continue;
    // rfind with position 0 only tests the start of the name. A later visit that starts with this
    // folder would be content dispatched after it.
    for (size_t j = i + 1; j < gLog.visits.size(); j++)
      EXPECT_NE(0u, gLog.visits[j].rfind(folder, 0)) << gLog.visits[j] << " after " << folder;
  }
  // dirs counts the tree's own folder as well, hence the 1 taken off.
  EXPECT_EQ(3, dirs - 1) << "sub1, sub1\\deep and sub2 below the tree";
}

TEST_F(TreeWalkerTest, EachRootUsesTheMasksOfItsLayer) {
  // A -file mask belongs to the -dir before it, so sub2\e.txt isn't visited although *.txt is
  // given for sub1.
  ASSERT_EQ(0, walk("-dir " + path("sub1") + " -file *.txt -dir " + path("sub2") + " -file *.log"));
  EXPECT_EQ((Names{"sub1\\", "sub1\\c.txt", "sub1\\deep\\", "sub1\\deep\\d.txt", "sub2\\", "sub2\\f.log"}),
            sorted(gLog.visits));
}

TEST_F(TreeWalkerTest, ExplicitFilesComeOneByOne) {
  for (const char *name : {"b.log", "sub2\\e.txt", "a.txt"}) {
    coitest::ItemHolder item(path(name));
    gExplicitFiles.add(item.item, -1);
  }
  // walkAgain, because walk would reset the file set first. The files come in the order they were
  // added, so the log is compared unsorted.
  ASSERT_EQ(0, walkAgain());
  EXPECT_EQ((Names{"b.log", "sub2\\e.txt", "a.txt"}), gLog.visits);
  EXPECT_EQ(3, files);
  EXPECT_EQ(0, gWalkingExplicitFiles);
}

TEST_F(TreeWalkerTest, OnlyTheStopCodeEndsTheWalk) {
  gLog.firstResult = 9;
  EXPECT_EQ(0, walk("-dir " + tree + " -file *.txt"));
  // Four files and four folders are visited, but the first item, a file, failed, which leaves 3 in
  // the count.
  EXPECT_EQ(8u, gLog.visits.size()) << "a failed item lets the walk go on";
  EXPECT_EQ(3, files) << "the failed item is not counted";

  gLog.visits.clear();
  // Result 19 stops the walk at once, and the walk itself answers 9.
  gLog.firstResult = 19;
  EXPECT_EQ(9, walk("-dir " + tree + " -file *.txt"));
  EXPECT_EQ(1u, gLog.visits.size());
  EXPECT_EQ(1, gWalkStopped);
  EXPECT_EQ(9, walkAgain()) << "a stopped walk blocks the next until the flag is cleared";
  EXPECT_EQ(1u, gLog.visits.size());
  gWalkStopped = 0;
  EXPECT_EQ(0, walkAgain());
  // The one visit from before plus a full walk of 8. The log isn't cleared, so recordItem no
  // longer gives its first answer and nothing stops this walk.
  EXPECT_EQ(9u, gLog.visits.size());
}

TEST_F(TreeWalkerTest, EscapeEndsTheWalkWithoutAStopResult) {
  gLog.abortAtFirst = true;
  // The second root isn't started either. Unlike a stop, the abort gives result 0 and leaves
  // gWalkStopped at 0.
  EXPECT_EQ(0, walk("-dir " + tree + " -dir " + path("sub1") + " -file *.txt"));
  EXPECT_EQ(1u, gLog.visits.size());
  EXPECT_EQ(0, gWalkStopped);
}

TEST_F(TreeWalkerTest, AChainedWalkTakesTheFilesHandedOver) {
  // The file set is filled on purpose: the chained walk must ignore it, even while the chain's own
  // list is empty.
  ASSERT_EQ(0, processFlatDirParms(nullptr, ("-dir " + tree + " -file *.txt").c_str(), 1));
  ASSERT_EQ(0, gCommandChain.init());
  // From here the walk takes its items from inFiles; with none in it, it reports the message below
  // and returns 9.
  gCommandChain.useFiles = 1;
  MessageCapture capture;
  EXPECT_EQ(9, walkAgain());
  EXPECT_EQ("no filenames to process. command chaining stopped.", capture.only());
  coitest::ItemHolder item(path("sub2\\f.log"));
  gCommandChain.inFiles->add(item.item, -1);
  EXPECT_EQ(0, walkAgain());
  EXPECT_EQ((Names{"sub2\\f.log"}), gLog.visits) << "the file set is not walked";
  gCommandChain.free();
  gCommandChain = CommandChain();
}

// Made by the core_fixtures test: sub\back links to the tree itself, alias to sub.
TEST_F(TreeWalkerTest, FolderLoopsAreNotEnteredAgain) {
  std::string links = basetest::tempPath("walk_links");
  if (!isDirectory((links + "\\sub\\back").c_str()))
    GTEST_SKIP() << "the symbolic links of " << links << " come from the core_fixtures CTest fixture";
  // Names are now logged relative to the linked tree instead of the one made in SetUp.
  gLog.tree = links;
  MessageCapture capture;
  ASSERT_EQ(0, walk("-dir " + links + " -file *"));
  // alias is entered like a normal folder. back is dispatched but not entered, and it is reached
  // through both sub and alias, which gives two loop messages.
  EXPECT_EQ((Names{"\\", "alias\\", "alias\\back\\", "alias\\file.txt", "sub\\", "sub\\back\\", "sub\\file.txt"}),
            sorted(gLog.visits));
  ASSERT_EQ(2u, capture.count());
  for (const auto &message : capture.messages()) EXPECT_NE(std::string::npos, message.text.find("folder loop"));
}

TEST_F(TreeWalkerTest, RootsAndFolderNames) {
  EXPECT_STREQ("x\\y.txt", relativeToFirstRoot("x\\y.txt", nullptr)) << "without roots the name itself";
  EXPECT_FALSE(isRootItself(tree.c_str()));
  ASSERT_EQ(0, processFlatDirParms(nullptr, ("-dir " + tree).c_str(), 1));
  // isRootItself is asked only after a root has been selected.
  gFileSet.selectRoot(0);
  EXPECT_TRUE(isRootItself(tree.c_str()));
  EXPECT_STREQ("sub1\\c.txt", relativeToFirstRoot(path("sub1\\c.txt").c_str(), nullptr));
  EXPECT_TRUE(isDirectory(path("sub1").c_str()));
  EXPECT_FALSE(isDirectory(path("a.txt").c_str()));
  // A mask isn't a folder, although sub1 and sub2 match it.
  EXPECT_FALSE(isDirectory(path("sub*").c_str()));
  EXPECT_TRUE(fileExists(path("a.txt").c_str(), false));
  // The second argument decides whether a folder counts as existing.
  EXPECT_FALSE(fileExists(path("sub1").c_str(), false));
  EXPECT_TRUE(fileExists(path("sub1").c_str(), true));
  EXPECT_EQ(5, fileSizeBySeek(path("a.txt").c_str()));
  // Only the text is judged; none of these names has to exist.
  for (const char *name : {".", "..", "c:", "a\\"}) EXPECT_TRUE(isFolderName(name)) << name;
  for (const char *name : {"", "a", "a.txt"}) EXPECT_FALSE(isFolderName(name)) << name;
}

}  // namespace
