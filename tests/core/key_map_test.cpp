/*
 * Exercises a sorted pointer map, its string and colour-text variants, and the version-record
 * parser, checking return codes, out-parameters and key order. Entries are read back by index, so
 * the position of a key is part of what is tested. Numbers live in the same table as text keys: a
 * number becomes a key with a leading \x01 byte, which lets one sorted order serve both. For put
 * and remove 0 means success, and remove returns 1 when the entry does not exist.
 */
#include "core/key_map.h"

#include "tests/core/message_capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string keysOf(KeyMap &map) {
  std::string all;
  for (int i = 0; i < map.size(); i++) {
    const char *key;
    map.at(i, &key);
    all += std::string(all.empty() ? "" : ",") + key;
  }
  return all;
}

int gValues[8];

} // namespace

TEST(KeyMap, EmptyMapAndGrowthFromTwentySlots) {
  KeyMap map;
  // A start value that no index can have, so the 0 below proves that get writes the index even for
  // an empty map.
  int index = -5;
  EXPECT_EQ(nullptr, map.get("a", &index));
  EXPECT_EQ(0, index);
  EXPECT_EQ(0, map.capacity);
  char key[8];
  for (int i = 0; i < 10; i++) {
    snprintf(key, sizeof key, "k%02d", i);
    ASSERT_EQ(0, map.put(key, &gValues[0]));
  }
  // Ten entries fill 20 slots, two for each, so the eleventh put doubles the capacity to 40. The
  // 31 entries at the end need 62 slots, which takes one more doubling to 80.
  EXPECT_EQ(20, map.capacity);
  ASSERT_EQ(0, map.put("k10", &gValues[1]));
  EXPECT_EQ(40, map.capacity);
  for (int i = 11; i < 31; i++) {
    snprintf(key, sizeof key, "k%02d", i);
    ASSERT_EQ(0, map.put(key, &gValues[0]));
  }
  EXPECT_EQ(80, map.capacity);
  EXPECT_EQ(31, map.size());
  EXPECT_EQ(&gValues[1], map.get("k10"));
}

TEST(KeyMap, SortedInsertLookupReplaceAndRemove) {
  KeyMap map;
  for (const char *key : {"m", "c", "x", "a", "p", "e"}) ASSERT_EQ(0, map.put(key, (void *)key));
  EXPECT_EQ("a,c,e,m,p,x", keysOf(map));
  int index;
  EXPECT_STREQ("p", (const char *)map.get("p", &index));
  EXPECT_EQ(4, index);
  EXPECT_TRUE(map.has("a"));
  EXPECT_FALSE(map.has("b"));
  // On a miss, sign and index together give the insertion point: index + 1 for a positive result,
  // the index itself for a negative one. That is 0 + 1 = 1 for "b", 2 for "d" and 5 + 1 = 6, the
  // end, for "z".
  EXPECT_GT(map.find("b", &index), 0); // belongs after a
  EXPECT_EQ(0, index);
  EXPECT_LT(map.find("d", &index), 0); // belongs before e
  EXPECT_EQ(2, index);
  EXPECT_GT(map.find("z", &index), 0); // belongs after x
  EXPECT_EQ(5, index);

  ASSERT_EQ(0, map.put("m", &gValues[2]));
  EXPECT_EQ(6, map.size());
  EXPECT_EQ(&gValues[2], map.get("m"));

  EXPECT_EQ(1, map.remove("b"));
  EXPECT_EQ(0, map.remove("c"));
  EXPECT_EQ(0, map.removeAt(0));
  EXPECT_EQ(1, map.removeAt(4));
  EXPECT_EQ("e,m,p,x", keysOf(map));
  EXPECT_EQ(&gValues[2], map.get("m"));
  const char *key = "unset";
  EXPECT_EQ(nullptr, map.at(4, &key));
  EXPECT_EQ(nullptr, key);
  EXPECT_EQ(nullptr, map.at(-1));
}

TEST(KeyMap, CaseRuleAndReverseOrder) {
  KeyMap map;
  map.setCaseSensitive(0);
  map.put("Beta", &gValues[0]);
  map.put("alpha", &gValues[1]);
  map.put("BETA", &gValues[2]);
  map.put("Gamma", &gValues[3]);
  EXPECT_EQ("alpha,Beta,Gamma", keysOf(map));
  EXPECT_EQ(&gValues[2], map.get("beta"));
  map.clear();
  // clear() also restores the case-sensitive rule, so "b" and "B" become two entries, with "B"
  // (0x42) before "b" (0x62).
  EXPECT_EQ(1, map.caseSensitive);
  map.put("b", nullptr);
  map.put("B", nullptr);
  EXPECT_EQ("B,b", keysOf(map));

  KeyMap reversed;
  reversed.setReverse(1);
  for (const char *key : {"b", "c", "a"}) reversed.put(key, nullptr);
  EXPECT_EQ("c,b,a", keysOf(reversed));
  EXPECT_TRUE(reversed.has("a"));
}

TEST(KeyMap, NumberKeys) {
  char key[18];
  // The prefix is a separate literal because a hex escape takes in every hex digit after it and
  // would swallow the zeros.
  EXPECT_STREQ("\x01"
               "00000000000000FF",
               numKey(255, key));
  EXPECT_STREQ("\x01"
               "FFFFFFFFFFFFFFFF",
               numKey(-1, key));
  EXPECT_EQ(0xFFFFFFFFFFFFFFFFull, parseHex64("FFFFFFFFFFFFFFFF"));
  EXPECT_EQ(0xABCull, parseHex64("aBc-1"));

  KeyMap map;
  map.put("alpha", &gValues[0]);
  ASSERT_EQ(0, map.putNum(-1, &gValues[1]));
  ASSERT_EQ(0, map.putNum(255, &gValues[2]));
  ASSERT_EQ(0, map.putNum(16, &gValues[3]));
  // Number keys come first, in unsigned order.
  int64_t number = 7;
  EXPECT_EQ(&gValues[3], map.numKeyAt(0, &number));
  EXPECT_EQ(16, number);
  EXPECT_EQ(&gValues[2], map.numKeyAt(1, &number));
  EXPECT_EQ(255, number);
  EXPECT_EQ(&gValues[1], map.numKeyAt(2, &number));
  EXPECT_EQ(-1, number);
  EXPECT_EQ(&gValues[2], map.getNum(255));
  EXPECT_TRUE(map.hasNum(16));
  EXPECT_FALSE(map.hasNum(17));

  MessageCapture capture;
  // Index 3 is "alpha", not a number key: its value still comes back, but the number is set to 0
  // and a message is sent. An index past the end also gives 0 but sends nothing, so the count
  // stays at 1.
  EXPECT_EQ(&gValues[0], map.numKeyAt(3, &number));
  EXPECT_EQ(0, number);
  EXPECT_EQ("wrong keymap key for index 3", capture.only());
  number = 7;
  EXPECT_EQ(nullptr, map.numKeyAt(4, &number));
  EXPECT_EQ(0, number);
  EXPECT_EQ(1u, capture.count());

  EXPECT_EQ(0, map.removeNum(255));
  EXPECT_EQ(1, map.removeNum(255));
  EXPECT_EQ(3, map.size());
}

TEST(StringMap, OwnsCopiesOfItsValues) {
  StringMap map;
  char value[] = "one";
  ASSERT_EQ(0, map.put("k", value));
  value[0] = 'X';
  EXPECT_STREQ("one", map.get("k", "def"));
  ASSERT_EQ(0, map.put("k", "two"));
  EXPECT_EQ(1, map.size());
  EXPECT_STREQ("two", map.get("k", "def"));
  ASSERT_EQ(0, map.put("null", nullptr));
  // A stored null and an absent key both yield the default; has() tells them apart.
  EXPECT_STREQ("def", map.get("null", "def"));
  EXPECT_STREQ("def", map.get("absent", "def"));
  EXPECT_TRUE(map.has("null"));

  ASSERT_EQ(0, map.putNum(255, "n255"));
  const char *key;
  EXPECT_STREQ("n255", map.at(0, &key));
  // at() hands out a number key without its \x01 prefix, so the text starts with the hex digits.
  EXPECT_STREQ("00000000000000FF", key);
  int64_t number;
  EXPECT_STREQ("n255", map.numKeyAt(0, &number));
  EXPECT_EQ(255, number);
  EXPECT_EQ(nullptr, map.numKeyAt(9, &number));
  EXPECT_EQ(0, number);
  EXPECT_STREQ("n255", map.getNum(255));
  EXPECT_EQ(nullptr, map.getNum(256));
  EXPECT_EQ(3, map.size());
  EXPECT_EQ(0, map.removeNum(255));
  EXPECT_EQ(2, map.size());
  EXPECT_EQ(0, map.remove("k"));
  EXPECT_EQ(1, map.remove("k"));
  map.clear();
  EXPECT_EQ(0, map.size());
  EXPECT_EQ(0, map.put("again", "v"));
}

TEST(ColorTextMap, KeepsTextWithAttributesAndRejectsDamagedBlocks) {
  ColorTextMap map;
  ASSERT_EQ(0, map.put("k", "red text", "rrr     "));
  ASSERT_EQ(0, map.putNum(3, "n", "g"));
  const char *attributes = nullptr;
  EXPECT_STREQ("red text", map.get("k", &attributes));
  EXPECT_STREQ("rrr     ", attributes);
  EXPECT_STREQ("n", map.getNum(3, &attributes));
  EXPECT_STREQ("g", attributes);
  int64_t number;
  EXPECT_STREQ("n", map.numKeyAt(0, &number, &attributes));
  EXPECT_EQ(3, number);
  const char *key;
  EXPECT_STREQ("red text", map.at(1, &key, &attributes));
  EXPECT_STREQ("k", key);
  EXPECT_EQ(nullptr, map.get("absent", &attributes));
  EXPECT_EQ(nullptr, attributes);

  // Two strings of equal length are followed by an extra "x"; the unpacker returns 9 and its
  // message quotes all three.
  const char damaged[] = "ab\0cd\0x";
  const char *text;
  MessageCapture capture;
  EXPECT_EQ(9, unpackColorText(damaged, &text, &attributes));
  ASSERT_EQ(1u, capture.count());
  EXPECT_NE(std::string::npos, capture.only().find("color string failure,"));
  EXPECT_NE(std::string::npos, capture.only().find("\"ab\" \"cd\" \"x\""));
}

// A pair counts only once a comma or the closing $ ends it, so the second case drops b and still
// returns 0. A repeated key keeps its last value, and a record without the leading $ is refused
// with 9.
TEST(ParseVersionRecord, ReadsPairsUntilTheRecordEnds) {
  const struct {
    const char *text;
    int rc;
    const char *pairs; // "key=value;" for every pair in key order
  } cases[] = {
      {"$version:a=1,b=two$", 0, "a=1;b=two;"},
      {"$version:a=1,b=two", 0, "a=1;"},
      {"$version:a=1,a=2,b", 0, "a=2;"},
      {"$version:", 0, ""},
      {"version:a=1$", 9, ""},
  };
  for (const auto &c : cases) {
    StringMap map;
    EXPECT_EQ(c.rc, parseVersionRecord(c.text, (int)strlen(c.text), &map)) << c.text;
    std::string pairs;
    for (int i = 0; i < map.size(); i++) {
      const char *key;
      const char *value = map.at(i, &key);
      pairs += std::string(key) + "=" + value + ";";
    }
    EXPECT_EQ(c.pairs, pairs) << c.text;
  }
  // Only the first 290 characters count.
  std::string longRecord = "$version:k=" + std::string(278, 'v') + "$";
  StringMap map;
  EXPECT_EQ(0, parseVersionRecord(longRecord.c_str(), (int)longRecord.size(), &map));
  EXPECT_EQ(1, map.size());
  // The record was 11 + 278 + 1 = 290 characters long, with its $ just inside the limit. One more
  // "v" makes the $ character 291, so the pair is never closed and the map stays empty.
  longRecord.insert(12, "v");
  StringMap cut;
  EXPECT_EQ(0, parseVersionRecord(longRecord.c_str(), (int)longRecord.size(), &cut));
  EXPECT_EQ(0, cut.size());
}
