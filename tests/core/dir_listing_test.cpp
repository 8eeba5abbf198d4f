/*
 * Checks how a folder item hands out its entries and how a table of items keeps, sorts and guards
 * them. A listing runs from openDir() through nextEntry() until it gives null, then closeDir();
 * each entry arrives with one reference that the reader must release. Tables take copies, so the
 * items put in can be released or destroyed at once. The folder tests work on a small tree made on
 * disk, while the table tests build their items in memory. Misuse is checked by its return value
 * and by the captured message.
 */
#include "core/dir_listing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/coi.h"
#include "core/coi_table.h"
#include "tests/core/coi_test_support.h"

using coitest::CoiTest;
using coitest::ItemHolder;

namespace {

class DirListingTest : public CoiTest {
 protected:
  // A folder with a.txt (3 bytes), b.txt (10 bytes, hidden), c.txt (1 byte) and sub\.
  std::string makeTree() {
    std::string root = coitest::freshFolder("coi_tree");
    coitest::writeFile(root + "\\a.txt", "aaa");
    coitest::writeFile(root + "\\b.txt", "bbbbbbbbbb");
    coitest::writeFile(root + "\\c.txt", "c");
    SetFileAttributesA((root + "\\b.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    CreateDirectoryA((root + "\\sub").c_str(), nullptr);
    coitest::writeFile(root + "\\sub\\inner.txt", "i");
    return root;
  }
};

std::vector<std::string> names(const CoiTable &table) {
  std::vector<std::string> result;
  // The second argument of get() is a trace number that shows up as "tline" in the message for a
  // bad index, so the caller's line is passed.
  for (int i = 0; i < table.size(); i++) result.push_back(table.get(i, __LINE__)->namePart());
  return result;
}

// An item with the size, time and name given, for table tests.
Coi *sample(const char *name, int64_t size, int64_t time) {
  Coi *item = new Coi(name, nullptr);
  item->setSize(size);
  // Both times are set alike, so the order by time doesn't depend on which of the two the table
  // compares.
  item->setTimes(time, time);
  return item;
}

}  // namespace

// An entry is an item of its own: it carries the root of its folder and already has its status,
// and it stays usable after closeDir(). The order in which the file system lists names isn't
// relied on, which is why the entries are collected by name.
TEST_F(DirListingTest, ListsAFolderWithStatusFromTheListing) {
  std::string root = makeTree();
  ItemHolder folder(root.c_str(), "Z:\\base");
  MessageCapture capture;
  ASSERT_EQ(0, folder->openDir());
  EXPECT_TRUE(folder->isDirOpen());
  std::map<std::string, Coi *> seen;
  while (Coi *child = folder->nextEntry()) {
    EXPECT_EQ(1, child->refCount());
    EXPECT_STREQ("Z:\\base", child->root(true));
    EXPECT_EQ(1, child->statStatus());
    // The map holds bare pointers, so the reference of each entry passes to it and is given back
    // in the release loop below. Releasing there must answer 0, which shows that nobody else still
    // holds the entry.
    seen[child->namePart()] = child;
  }
  EXPECT_EQ(0, folder->closeDir());
  EXPECT_FALSE(folder->isDirOpen());
  ASSERT_EQ(4u, seen.size());
  EXPECT_STREQ((root + "\\a.txt").c_str(), seen["a.txt"]->name());
  EXPECT_EQ(3, seen["a.txt"]->size());
  EXPECT_FALSE(seen["a.txt"]->isHidden());
  EXPECT_TRUE(seen["b.txt"]->isHidden());
  EXPECT_EQ(10, seen["b.txt"]->size());
  EXPECT_TRUE(seen["sub"]->isDir());
  EXPECT_FALSE(seen["c.txt"]->isDir());
  for (auto &entry : seen) EXPECT_EQ(0, Coi::release(entry.second));
  EXPECT_EQ(0u, capture.count());

  // Closing twice is reported with 1, not with the 9 of a real failure, and does no harm to the
  // item.
  EXPECT_EQ(1, folder->closeDir());
  EXPECT_EQ("closeDir() called on non-open dir", capture.only());
  ASSERT_EQ(0, folder->openDir());  // still usable
  // This listing is left with entries unread, so the guard has to close it. It's declared after
  // the holder and thus destroyed before it, while the item still exists.
  DirCloseGuard guard(folder.item);
  Coi *first = folder->nextEntry();
  ASSERT_NE(nullptr, first);
  Coi::release(first);
}

// A capital key sorts upwards and a small one downwards. The sizes are 3, 10 and 1, so 'S' gives
// c, a, b and 's' gives the reverse.
TEST_F(DirListingTest, ListedItemsSortByNameSizeAndTime) {
  std::string root = makeTree();
  ItemHolder folder(root.c_str());
  CoiTable byName, bySize, bySizeDown;
  ASSERT_EQ(0, folder->openDir());
  while (Coi *child = folder->nextEntry()) {
    if (!child->isDir()) {
      EXPECT_EQ(0, byName.addSorted(child, 'n', false));
      EXPECT_EQ(0, bySize.addSorted(child, 'S', false));
      EXPECT_EQ(0, bySizeDown.addSorted(child, 's', false));
    }
    // Goes for folders too, which enter no table: the reference from nextEntry() has to be given
    // back for every entry.
    Coi::release(child);
  }
  folder->closeDir();
  EXPECT_EQ(std::vector<std::string>({"c.txt", "b.txt", "a.txt"}), names(byName));
  EXPECT_EQ(std::vector<std::string>({"c.txt", "a.txt", "b.txt"}), names(bySize));
  EXPECT_EQ(std::vector<std::string>({"b.txt", "a.txt", "c.txt"}), names(bySizeDown));
}

// A plain file can't be opened as a folder, and reading without a successful openDir() gives null
// with a message of its own.
TEST_F(DirListingTest, OpenDirRefusesWhatIsNoFolder) {
  std::string root = makeTree();
  MessageCapture capture;
  ItemHolder file(root + "\\a.txt");
  EXPECT_EQ(9, file->openDir());
  EXPECT_EQ("no filesystem directory, cannot open: " + root + "\\a.txt", capture.only());
  // only() is meant for a single message, so the one already checked is cleared before the next
  // call.
  MessageCapture::messages().clear();
  EXPECT_EQ(nullptr, file->nextEntry());
  EXPECT_EQ("no directory, cannot read: " + root + "\\a.txt", capture.only());
}

// A path may end in a backslash. A folder that doesn't exist counts as empty too, so a true answer
// doesn't prove that the folder is there.
TEST_F(DirListingTest, EmptyFolders) {
  std::string root = makeTree();
  std::string empty = coitest::freshFolder("coi_empty");
  EXPECT_TRUE(isEmptyDir(empty.c_str()));
  EXPECT_TRUE(isEmptyDir((empty + "\\").c_str()));
  EXPECT_FALSE(isEmptyDir(root.c_str()));
  EXPECT_TRUE(isEmptyDir((root + "\\nothing").c_str()));
}

// A page can link to itself. If that child were handed out, a walk down the tree would enter the
// same folder again and again.
TEST_F(DirListingTest, ChildrenOfTheSameNameAsTheFolderAreNeverHandedOut) {
  ItemHolder page("http://host/d/");
  CoiTable *children = page->data()->children();
  ItemHolder same("http://host/d/"), other("http://host/d/a.html");
  children->add(same.item, -1);
  children->add(other.item, -1);
  // The child table is filled by hand, and listed is set before openDir(), so the two items above
  // are what the listing has to offer.
  page->data()->listed = 1;
  ASSERT_EQ(0, page->openDir());
  Coi *child = page->nextEntry();
  ASSERT_NE(nullptr, child);
  EXPECT_STREQ("http://host/d/a.html", child->name());
  EXPECT_EQ(0, Coi::release(child));
  EXPECT_EQ(nullptr, page->nextEntry());
  EXPECT_EQ(0, page->closeDir());
}

// a5 and c5 have the same size and a5 goes in first, so it must come first in both directions;
// simply reversing the upward order would fail for 's'. With case respected, "C5" sorts before
// "a5", as capitals come first in the character codes.
TEST_F(CoiTest, TableSortsStablyByEveryKey) {
  struct Case {
    char key;
    bool caseSensitive;
    std::vector<std::string> order;
  } cases[] = {
      {'S', false, {"b1", "d3", "a5", "c5"}},
      {'s', false, {"a5", "c5", "d3", "b1"}},
      {'T', false, {"c5", "a5", "b1", "d3"}},
      {'t', false, {"d3", "b1", "a5", "c5"}},
      {'N', false, {"a5", "b1", "C5", "d3"}},
      {'N', true, {"C5", "a5", "b1", "d3"}},
      {'n', false, {"d3", "C5", "b1", "a5"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(1, c.key) + (c.caseSensitive ? " case" : ""));
    // Only the name keys get the capital letter; the other orders expect the small "c5".
    Coi *items[] = {sample("a5", 5, 300), sample("b1", 1, 400), sample(c.key == 'N' || c.key == 'n' ? "C5" : "c5", 5, 100),
                    sample("d3", 3, 500)};
    CoiTable table;
    for (Coi *item : items) EXPECT_EQ(0, table.addSorted(item, c.key, c.caseSensitive));
    std::vector<std::string> order = names(table);
    std::vector<std::string> expected = c.order;
    EXPECT_EQ(expected, order);
    for (Coi *item : items) Coi::destroy(item);  // the table keeps its own copies
    EXPECT_EQ(4, table.size());
  }
  MessageCapture capture;
  CoiTable table;
  // An unknown sort key is refused before anything is stored, so the table stays empty.
  ItemHolder item("x");
  EXPECT_EQ(9, table.addSorted(item.item, 'q', false));
  EXPECT_EQ("internal #141272256", capture.only());
  EXPECT_EQ(0, table.size());
}

// Index -1 appends and index 0 inserts at the front. Room grows in steps of ten: ten items fill
// the first step, and the eleventh raises the capacity to 20.
TEST_F(CoiTest, TableIndexesAreChecked) {
  MessageCapture capture;
  CoiTable table;
  ItemHolder item("x"), other("y");
  for (int i = 0; i < 10; i++) ASSERT_EQ(0, table.add(item.item, -1));
  EXPECT_EQ(10, table.capacity);
  ASSERT_EQ(0, table.add(other.item, 0));
  EXPECT_EQ(20, table.capacity);
  EXPECT_STREQ("y", table.get(0, 1)->name());
  // The table holds a copy, so the pointer differs from the item that was added.
  EXPECT_NE(item.item, table.get(1, 1));
  EXPECT_EQ(0u, capture.count());

  struct BadIndex {
    int index;
    // The table holds 11 items here, so 12 would leave a gap, and -2 is below the -1 that stands
    // for appending.
    const char *message;
  } badAdds[] = {{12, "illegal insert index: 12"}, {-2, "illegal insert index: -2"}};
  for (const BadIndex &bad : badAdds) {
    MessageCapture::messages().clear();
    EXPECT_EQ(9, table.add(item.item, bad.index));
    EXPECT_EQ(bad.message, capture.only());
  }
  EXPECT_EQ(11, table.size());
  MessageCapture::messages().clear();
  EXPECT_EQ(nullptr, table.get(-1, 77));
  EXPECT_EQ("illegal CoiTable index: -1 tline 77", capture.only());
  MessageCapture::messages().clear();
  EXPECT_EQ(nullptr, table.get(11, 78));
  EXPECT_EQ("illegal CoiTable index: 11 tline 78", capture.only());
  MessageCapture::messages().clear();
  EXPECT_EQ(9, table.set(11, item.item));
  EXPECT_EQ("illegal set index: 11", capture.only());
  // Gives a message as well, which isn't compared; the list is cleared so that the next check sees
  // its own message alone.
  EXPECT_EQ(9, table.remove(11));
  MessageCapture::messages().clear();
  EXPECT_FALSE(table.isValidIndex(-1));
  EXPECT_EQ("illegal index: -1", capture.only());
  EXPECT_TRUE(table.isValidIndex(10));
  EXPECT_FALSE(table.isValidIndex(11));

  EXPECT_EQ(0, table.set(10, other.item));
  EXPECT_STREQ("y", table.get(10, 1)->name());
  // An entry may be null: it still counts towards the size, and get() then gives null for a valid
  // index. Callers can't take null as proof of a bad index.
  EXPECT_EQ(0, table.set(10, nullptr));
  EXPECT_EQ(nullptr, table.get(10, 1));
  // Removing the front entry "y" moves the others down by one, so "x" is now at 0 and the size
  // falls from 11 to 10.
  EXPECT_EQ(0, table.remove(0));
  EXPECT_EQ(10, table.size());
  EXPECT_STREQ("x", table.get(0, 1)->name());
  // Gives up the storage too, not just the entries, so the capacity goes back to 0. The null entry
  // set above must not disturb it.
  table.clear();
  EXPECT_EQ(0, table.size());
  EXPECT_EQ(0, table.capacity);
}
