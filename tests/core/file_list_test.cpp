/*
 * Checks the order in which FileList keeps its entries and the answers of its size check. orderOf
 * numbers the entries as they arrive and joins the attributes in list order, so "213" means the
 * second entry came out first. Name order depends on gOptions.caseSensitive, which CaseScope sets
 * for one block and restores. The size checks share one list, and an earlier match changes later
 * answers.
 */
#include "core/file_list.h"

#include "core/options.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Entry {
  const char *name;
  int64_t time, size;
};

// Adds the entries under the key; answers the attribute texts (the entry numbers) in list order.
std::string orderOf(std::initializer_list<Entry> entries, char key) {
  FileList list;
  int n = 0;
  for (const Entry &e : entries) {
    std::string attribute = std::to_string(++n);
    EXPECT_EQ(0, list.add(e.name, attribute.c_str(), e.time, e.size, key));
  }
  std::string order;
  for (int i = 0; i < list.names.size(); i++) order += list.attributes.get(i, __LINE__);
  return order;
}

struct CaseScope {
  explicit CaseScope(uint8_t on) : saved(gOptions.caseSensitive) { gOptions.caseSensitive = on; }
  ~CaseScope() { gOptions.caseSensitive = saved; }
  uint8_t saved;
};

} // namespace

TEST(FileList, OrdersByTimeAndSizeWithEqualKeysInArrivalOrder) {
  // Ascending time: entry 2 has time 3 and goes first, while 1 and 3 tie at 5 and stay as they
  // came. The descending order below keeps that tie too.
  EXPECT_EQ("213", orderOf({{"a", 5, 0}, {"b", 3, 0}, {"c", 5, 0}}, 'T'));
  EXPECT_EQ("132", orderOf({{"a", 5, 0}, {"b", 3, 0}, {"c", 5, 0}}, 't'));
  EXPECT_EQ("3142", orderOf({{"a", 0, 20}, {"b", 0, 30}, {"c", 0, 10}, {"d", 0, 20}}, 'S'));
  EXPECT_EQ("2143", orderOf({{"a", 0, 20}, {"b", 0, 30}, {"c", 0, 10}, {"d", 0, 20}}, 's'));
  EXPECT_EQ("123", orderOf({{"c", 9, 9}, {"a", 1, 1}, {"b", 5, 5}}, 0));
}

TEST(FileList, NameOrderFollowsTheCaseRuleAndSkipsNumberedPrefixes) {
  {
    CaseScope scope(0);
    EXPECT_EQ("213", orderOf({{"B", 0, 0}, {"a", 0, 0}, {"c", 0, 0}}, 'N'));
    EXPECT_EQ("312", orderOf({{"B", 0, 0}, {"a", 0, 0}, {"c", 0, 0}}, 'n'));
    // Longer than k + 6: compared without the first k + 6 characters.
    EXPECT_EQ("21", orderOf({{"xxxxxxb", 0, 0}, {"yyyyyya", 0, 0}}, 'N'));
    EXPECT_EQ("21", orderOf({{"1xxxxxxB", 0, 0}, {"1yyyyyya", 0, 0}}, 'N'));
    EXPECT_EQ("12",
              orderOf({{"12xxxxxxxxxxxxb", 0, 0}, {"12yyyyyyyyyyyya", 0, 0}}, 'N')); // not longer than 18
  }
  CaseScope scope(1);
  // With case on, "B" (0x42) sorts before "a" (0x61), so the arrival order already fits.
  EXPECT_EQ("123", orderOf({{"B", 0, 0}, {"a", 0, 0}, {"c", 0, 0}}, 'N'));
}

TEST(FileList, CheckSizeMatchesEntriesOnceInOrder) {
  FileList list;
  ASSERT_EQ(0, list.add(".\\dir\\f.txt", "", 1, 10, 0));
  ASSERT_EQ(0, list.add("dir\\g.txt", "", 1, 5, 0));
  ASSERT_EQ(0, list.add("dir\\f.txt", "", 1, 20, 0));
  EXPECT_STREQ("dir\\f.txt", list.names.get(0, __LINE__));
  EXPECT_EQ(2, list.checkSize("dir\\f.txt", 20)); // the first entry has 10
  EXPECT_EQ(0, list.checkSize("dir\\f.txt", 10));
  EXPECT_EQ(0, list.checkSize("dir\\f.txt", 20)); // now the second one
  // An entry can be matched once. Both entries named dir\f.txt are used up by now, so the answer
  // is 1, as for a name that is not listed.
  EXPECT_EQ(1, list.checkSize("dir\\f.txt", 20));
  EXPECT_EQ(1, list.checkSize("DIR\\G.TXT", 5));
  EXPECT_EQ(1, list.checkSize("", 10));
  EXPECT_EQ(0, list.checkSize("dir\\g.txt", 5));
  list.clear();
  EXPECT_EQ(0, list.names.size());
  EXPECT_EQ(0, list.sizes.size());
}
