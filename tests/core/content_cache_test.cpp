// The content cache: storing and replacing, eviction within the memory limit, entries that
// others still hold, and the notes of a clear.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/coi.h"
#include "core/content_cache.h"
#include "core/general_options.h"
#include "tests/core/coi_test_support.h"

namespace {

const int64_t kMiB = 1024 * 1024;

// An item holding size bytes of content, referenced by nobody yet.
Coi *itemWithContent(const char *name, int64_t size) {
  Coi *item = new Coi(name, nullptr);
  item->setContent(static_cast<char *>(calloc(1, static_cast<size_t>(size))), size, 0);
  return item;
}

bool holds(const char *name) {
  Coi *item = gContentCache.get(name);
  if (!item) return false;
  Coi::release(item);
  return true;
}

class ContentCacheTest : public coitest::CoiTest {
 protected:
  void SetUp() override {
    coitest::CoiTest::SetUp();
    gContentCache.clear();
    gContentCache.drops = 0;
  }
  void TearDown() override {
    gContentCache.clear();
    coitest::CoiTest::TearDown();
  }
};

TEST_F(ContentCacheTest, PutGetReplaceAndDrop) {
  MessageCapture capture;
  Coi *first = itemWithContent("a.zip\\\\in.zip", 100);
  ASSERT_EQ(0, gContentCache.put("a.zip\\\\in.zip", first, "t", true));
  EXPECT_TRUE(first->isCached());
  EXPECT_EQ(first->memSize(), gContentCache.loadedBytes(false));
  EXPECT_EQ(gContentCache.loadedBytes(false), gContentCache.loadedBytes(true));

  Coi *got = gContentCache.get("a.zip\\\\in.zip");
  EXPECT_EQ(first, got);
  EXPECT_EQ(2, first->refCount());
  Coi::release(got);
  EXPECT_EQ(nullptr, gContentCache.get("A.ZIP\\\\IN.ZIP")) << "names are case-sensitive";

  EXPECT_EQ(1, gContentCache.put("other", first, "t", true));
  EXPECT_NE(std::string::npos, capture.only().find("cache-put twice, ignoring: other"));

  // A second item under the same name replaces the first, which goes with the cache's reference.
  Coi *second = itemWithContent("a.zip\\\\in.zip", 50);
  ASSERT_EQ(0, gContentCache.put("a.zip\\\\in.zip", second, "t", true));
  EXPECT_EQ(1, gContentCache.dropCount());
  EXPECT_EQ(second->memSize(), gContentCache.loadedBytes(false));

  EXPECT_EQ(1, gContentCache.drop("missing"));
  EXPECT_EQ(0, gContentCache.drop("a.zip\\\\in.zip"));
  EXPECT_EQ(0, gContentCache.loadedBytes(false));
  EXPECT_EQ(nullptr, gContentCache.get("a.zip\\\\in.zip"));
}

TEST_F(ContentCacheTest, EvictsTheOldestUnreferencedEntryFirst) {
  gMemLimit = 10 * kMiB;
  ASSERT_EQ(0, gContentCache.put("one", itemWithContent("one", 4 * kMiB), "t", true));
  ASSERT_EQ(0, gContentCache.put("two", itemWithContent("two", 4 * kMiB), "t", true));
  // The oldest entry is held elsewhere: the next one that only the cache holds goes instead.
  Coi *held = gContentCache.get("one");
  ASSERT_EQ(0, gContentCache.put("three", itemWithContent("three", 4 * kMiB), "t", true));
  EXPECT_TRUE(holds("one"));
  EXPECT_FALSE(holds("two"));
  EXPECT_TRUE(holds("three"));
  EXPECT_LE(gContentCache.loadedBytes(false), gMemLimit);
  Coi::release(held);

  ASSERT_EQ(0, gContentCache.put("four", itemWithContent("four", 4 * kMiB), "t", true));
  EXPECT_FALSE(holds("one"));
  EXPECT_TRUE(holds("three"));
  EXPECT_EQ(2, gContentCache.dropCount());
  EXPECT_GE(gContentCache.peakBytes(), gContentCache.loadedBytes(false));
}

TEST_F(ContentCacheTest, StoresBeyondTheLimitWhenEveryEntryIsHeld) {
  MessageCapture capture;
  gMemLimit = 10 * kMiB;
  ASSERT_EQ(0, gContentCache.put("one", itemWithContent("one", 4 * kMiB), "t", true));
  ASSERT_EQ(0, gContentCache.put("two", itemWithContent("two", 4 * kMiB), "t", true));
  Coi *heldOne = gContentCache.get("one");
  Coi *heldTwo = gContentCache.get("two");
  ASSERT_EQ(0, gContentCache.put("three", itemWithContent("three", 4 * kMiB), "t", true));
  EXPECT_TRUE(holds("one") && holds("two") && holds("three"));
  EXPECT_GT(gContentCache.loadedBytes(false), gMemLimit);
  ASSERT_EQ(1u, capture.count());
  EXPECT_EQ(2, capture.messages()[0].kind);
  EXPECT_NE(std::string::npos, capture.messages()[0].text.find("cache overflow (2)"));
  Coi::release(heldOne);
  Coi::release(heldTwo);
}

// A dropped entry that a walk still holds stays alive for it, but no longer counts and is
// no longer marked: its later growth does not reach the cache, and its holder deletes it.
TEST_F(ContentCacheTest, DropTakesOutWhatThePutCounted) {
  Coi *item = new Coi("plain", nullptr);  // no data record yet
  ASSERT_EQ(0, gContentCache.put("plain", item, "t", true));
  int64_t counted = gContentCache.loadedBytes(false);
  ASSERT_NE(nullptr, item->data());  // the item's records grow while cached
  EXPECT_EQ(counted, gContentCache.loadedBytes(false));
  ASSERT_EQ(0, gContentCache.drop("plain"));
  EXPECT_EQ(0, gContentCache.loadedBytes(false));
}

TEST_F(ContentCacheTest, DroppingAHeldEntryLeavesItToItsHolder) {
  MessageCapture capture;
  gMemLimit = 10 * kMiB;
  Coi *item = itemWithContent("held", 4 * kMiB);
  ASSERT_EQ(0, gContentCache.put("held", item, "t", true));
  item->incref("walk");
  ASSERT_EQ(0, gContentCache.drop("held"));
  EXPECT_NE(std::string::npos, capture.only().find("cannot drop cache entry with 2 refs: held"));
  EXPECT_EQ(1, item->refCount());
  EXPECT_FALSE(item->isCached());
  EXPECT_EQ(0, gContentCache.loadedBytes(false));
  item->setContent(static_cast<char *>(calloc(1, 100)), 100, 0);
  EXPECT_EQ(0, gContentCache.loadedBytes(false));

  // The memory that left with it makes no room problem for later entries.
  ASSERT_EQ(0, gContentCache.put("next", itemWithContent("next", 4 * kMiB), "t", true));
  ASSERT_EQ(0, gContentCache.put("last", itemWithContent("last", 4 * kMiB), "t", true));
  EXPECT_TRUE(holds("next") && holds("last"));
  EXPECT_EQ(0, gContentCache.dropCount());
  EXPECT_EQ(0, Coi::release(item));
}

TEST_F(ContentCacheTest, ClearReportsWhatIsLeftToHolders) {
  MessageCapture capture;
  Coi *held = itemWithContent("held", 1000);
  ASSERT_EQ(0, gContentCache.put("held", held, "t", true));
  ASSERT_EQ(0, gContentCache.put("free", itemWithContent("free", 1000), "t", true));
  held->incref("walk");
  int64_t heldMemory = held->memSize();
  gContentCache.clear();
  ASSERT_EQ(2u, capture.count());
  EXPECT_NE(std::string::npos, capture.messages()[0].text.find("cannot drop cache entry with 2 refs: held"));
  EXPECT_EQ("cache cleared (" + std::to_string(heldMemory) + ")", capture.messages()[1].text);
  EXPECT_FALSE(held->isCached());
  EXPECT_EQ(0, gContentCache.loadedBytes(false));
  EXPECT_EQ(0, Coi::release(held));

  capture.messages().clear();
  ASSERT_EQ(0, gContentCache.put("free", itemWithContent("free", 1000), "t", true));
  gContentCache.clear();
  EXPECT_EQ("cache cleared.", capture.only());
}

}  // namespace
