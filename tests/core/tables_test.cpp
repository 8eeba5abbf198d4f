/*
 * Exercises the growing tables for strings and integers, then the text tests and global lists for
 * names. An insert takes a position or -1 to append, and a full table of 10 grows to 20. Bad
 * indexes are reported as messages, which a MessageCapture records; calls that change a table then
 * return 9 and leave its entries alone. Each capture is opened after the valid inserts, so its
 * count covers the bad calls.
 */
#include "core/tables.h"

#include "tests/core/message_capture.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(StringTable, GrowsByDoublingFromTen) {
  StringTable table;
  for (int i = 0; i < 10; i++) ASSERT_EQ(0, table.insert("x", -1));
  EXPECT_EQ(10, table.capacity);
  ASSERT_EQ(0, table.insert("eleven", -1));
  EXPECT_EQ(20, table.capacity);
  EXPECT_EQ(11, table.size());
  // The second argument of get is a source line that appears in the message for a bad index, such
  // as "tline 77" below.
  EXPECT_STREQ("eleven", table.get(10, __LINE__));
}

TEST(StringTable, InsertsCopiesAtIndexAndRemovesClosingTheGap) {
  StringTable table;
  char text[] = "b";
  char *stored = nullptr;
  // stored receives the address of the table's own copy, so changing text afterwards must not show
  // in it.
  ASSERT_EQ(0, table.insert(text, -1, &stored));
  text[0] = 'z';
  EXPECT_STREQ("b", stored);
  // The order becomes a, b; then a, b, c, since an index equal to the size appends; then a, null,
  // b, c. A null entry is legal, and find passes over it to reach "b" at 2.
  ASSERT_EQ(0, table.insert("a", 0));
  ASSERT_EQ(0, table.insert("c", 2));
  ASSERT_EQ(0, table.insert(nullptr, 1));
  ASSERT_EQ(4, table.size());
  EXPECT_STREQ("a", table.get(0, 1));
  EXPECT_EQ(nullptr, table.get(1, 1));
  EXPECT_STREQ("c", table.get(3, 1));
  EXPECT_EQ(2, table.find("b"));
  EXPECT_EQ(-1, table.find("z"));
  ASSERT_EQ(0, table.remove(0));
  EXPECT_EQ(1, table.find("b"));
  ASSERT_EQ(0, table.set(0, "n"));
  EXPECT_EQ(0, table.find("n"));
  // The type letter is stored in front of the text, so the entry reads "stext". setTyped replaces
  // letter and text together.
  ASSERT_EQ(0, table.addTyped("text", 's'));
  EXPECT_STREQ("stext", table.get(3, 1));
  ASSERT_EQ(0, table.setTyped(3, "1f", 'i'));
  EXPECT_STREQ("i1f", table.get(3, 1));
  table.clear();
  EXPECT_EQ(0, table.size());
  EXPECT_EQ(0, table.capacity);
}

TEST(StringTable, BadIndexesReportAndYieldNeutralValues) {
  StringTable table;
  table.insert("a", -1);
  table.insert("b", -1);
  table.insert("c", -1);
  MessageCapture capture;

  EXPECT_EQ(nullptr, table.get(3, 77));
  EXPECT_EQ("illegal StringTable index: 3 tline 77", capture.only());
  capture.messages().clear();
  EXPECT_EQ(nullptr, table.get(-1, 12));
  EXPECT_EQ("illegal StringTable index: -1 tline 12", capture.only());

  // The calls run in the order of the rows while the array is built, so row i belongs to message 1
  // + i; message 0 is left from get(-1). With three entries an insert at 3 would append, but 5
  // leaves a gap, and -2 isn't the append mark.
  struct {
    int rc;
    const char *message;
  } cases[] = {
      {table.set(3, "x"), "illegal set index: 3"},
      {table.setTyped(-1, "x", 's'), "illegal set index: -1"},
      {table.remove(3), "illegal remove index: 3"},
      {table.insert("x", 5), "illegal insert index: 5"},
      {table.insert("x", -2), "illegal insert index: -2"},
  };
  ASSERT_EQ(1u + 5u, capture.count());
  for (size_t i = 0; i < 5; i++) {
    EXPECT_EQ(9, cases[i].rc) << i;
    EXPECT_EQ(cases[i].message, capture.messages()[1 + i].text);
    EXPECT_EQ(1, capture.messages()[1 + i].kind);
  }
  EXPECT_EQ(3, table.size());

  capture.messages().clear();
  // A negative index is reported with kind 2, not 1. An index past the end only answers false,
  // without a message.
  EXPECT_FALSE(table.isValidIndex(-1));
  ASSERT_EQ(1u, capture.count());
  EXPECT_EQ(2, capture.messages()[0].kind);
  EXPECT_EQ("illegal index: -1", capture.messages()[0].text);
  EXPECT_TRUE(table.isValidIndex(2));
  EXPECT_FALSE(table.isValidIndex(3));
  EXPECT_EQ(1u, capture.count());
}

TEST(StringTable, GrowthThatCannotFitLeavesTheTableUnchanged) {
  StringTable table;
  table.insert("a", -1);
  MessageCapture capture;
  // The refused growth costs one message, and the old array with its entry stays in use.
  EXPECT_EQ(9, table.grow(INT32_MAX));
  EXPECT_EQ(1u, capture.count());
  EXPECT_EQ(10, table.capacity);
  EXPECT_STREQ("a", table.get(0, 1));
  EXPECT_EQ(nullptr, resizeArray(nullptr, (int64_t)INT32_MAX + 1, 1));
  EXPECT_EQ(nullptr, resizeArray(nullptr, 0, 8));
}

TEST(IntegerTables, GrowInsertAndUpdate) {
  LongTable longs;
  NumTable nums;
  for (int i = 0; i < 11; i++) {
    ASSERT_EQ(0, longs.insert(i, -1));
    // The shift by 40 gives values that don't fit in 32 bits, so entries cut to a smaller type
    // would be noticed.
    ASSERT_EQ(0, nums.insert((int64_t)i << 40, -1));
  }
  EXPECT_EQ(20, longs.capacity);
  EXPECT_EQ(20, nums.capacity);
  ASSERT_EQ(0, longs.insert(-7, 0));
  // The entry that was at 3 moves to 4, just as the insert at 0 pushed the last long from 10 to
  // 11.
  ASSERT_EQ(0, nums.insert(INT64_MIN, 3));
  EXPECT_EQ(-7, longs.get(0, 1));
  EXPECT_EQ(10, longs.get(11, 1));
  EXPECT_EQ(INT64_MIN, nums.get(3, 1));
  EXPECT_EQ((int64_t)3 << 40, nums.get(4, 1));
  ASSERT_EQ(0, longs.updateEntry(99, 11));
  ASSERT_EQ(0, nums.updateEntry(INT64_MAX, 11));
  EXPECT_EQ(99, longs.get(11, 1));
  EXPECT_EQ(INT64_MAX, nums.get(11, 1));
  longs.clear();
  EXPECT_EQ(0, longs.size());
}

TEST(IntegerTables, BadIndexesReportAndYieldMinusOne) {
  LongTable longs;
  NumTable nums;
  longs.insert(5, -1);
  nums.insert(5, -1);
  MessageCapture capture;
  // -1 can also be a stored value, so the message is what tells a bad index from a real entry.
  EXPECT_EQ(-1, longs.get(1, 77));
  EXPECT_EQ(-1, nums.get(-1, 78));
  EXPECT_EQ(9, longs.updateEntry(1, 1));
  EXPECT_EQ(9, nums.updateEntry(1, -1));
  EXPECT_EQ(9, longs.insert(1, 2));
  ASSERT_EQ(5u, capture.count());
  EXPECT_EQ("illegal LongTable index: 1 1 tline 77", capture.messages()[0].text);
  EXPECT_EQ("illegal NumTable index: -1 1 tline 78", capture.messages()[1].text);
  EXPECT_EQ("wrong index for updateEntry: 1", capture.messages()[2].text);
  EXPECT_EQ("illegal index for updateEntry: -1", capture.messages()[3].text);
  EXPECT_EQ("illegal insert index: 2", capture.messages()[4].text);
  EXPECT_EQ(5, longs.get(0, 1));
  EXPECT_EQ(1, longs.size());
}

TEST(NameLists, TextTests) {
  struct {
    const char *text;
    bool backslash, slashToo, colon;
  } cases[] = {
      {"", false, false, false},  {"a\\", true, true, false}, {"a/", false, true, false},
      {"c:", false, false, true}, {"\\", true, true, false},  {"ab", false, false, false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(c.backslash, endsWithBackslash(c.text, false)) << c.text;
    EXPECT_EQ(c.slashToo, endsWithBackslash(c.text, true)) << c.text;
    EXPECT_EQ(c.colon, endsWithColon(c.text)) << c.text;
  }
  // One leading ".\" is dropped; "..\" names the parent folder and must stay.
  EXPECT_STREQ("a\\b", skipDotBackslash(".\\a\\b"));
  EXPECT_STREQ(".a", skipDotBackslash(".a"));
  EXPECT_STREQ("..\\a", skipDotBackslash("..\\a"));
}

TEST(NameLists, UniqueNamesAndCollectedLines) {
  // Both lists are global and this test has no fixture, so it empties them before and after use.
  gUniqueNames.clear();
  gCollectedLines.clear();
  // The leading ".\" is removed before the comparison, so the next name counts as a duplicate and
  // two entries remain.
  addUniqueName(".\\dir\\a.txt");
  addUniqueName("dir\\a.txt");
  addUniqueName("dir\\b.txt");
  ASSERT_EQ(2, gUniqueNames.size());
  EXPECT_STREQ("dir\\a.txt", gUniqueNames.get(0, 1));
  ASSERT_EQ(0, printAndCollect("line %d of %s", 3, "x"));
  ASSERT_EQ(1, gCollectedLines.size());
  EXPECT_STREQ("line 3 of x", gCollectedLines.get(0, 1));
  gUniqueNames.clear();
  gCollectedLines.clear();
}
