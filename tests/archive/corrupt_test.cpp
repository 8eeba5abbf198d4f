#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

#include "archive/crc32.h"
#include "archive_testing.h"

namespace {

// Offsets inside a plain zip: the end record, the central headers and the local headers.
struct ZipLayout {
  size_t end;
  std::vector<size_t> central;
  std::vector<size_t> local;
};

ZipLayout layout(const Bytes &zip) {
  ZipLayout l;
  l.end = zip.size() - 22;
  size_t at = readU32(zip, l.end + 16);
  int count = zip[l.end + 10] | zip[l.end + 11] << 8;
  for (int i = 0; i < count; i++) {
    l.central.push_back(at);
    l.local.push_back(readU32(zip, at + 42));
    at += 46 + (zip[at + 28] | zip[at + 29] << 8) + (zip[at + 30] | zip[at + 31] << 8) +
          (zip[at + 32] | zip[at + 33] << 8);
  }
  return l;
}

size_t localData(const Bytes &zip, size_t local) {
  return local + 30 + (zip[local + 26] | zip[local + 27] << 8) +
         (zip[local + 28] | zip[local + 29] << 8);
}

struct Mutation {
  const char *what;
  std::function<void(Bytes &, const ZipLayout &)> apply;
  int result;
  const char *delivered; // names delivered, in order, joined by blanks
};

std::string names(const RunResult &run) {
  std::string joined;
  for (const DeliveredEntry &entry : run.entries)
    joined += (joined.empty() ? "" : " ") + entry.name;
  return joined;
}

// A walk passes over an entry it cannot extract (result 1, a warning) and delivers every
// other one; damage to the archive's own records still ends the run with an error.
TEST(CorruptArchive, MutationsGiveClearResults) {
  const Mutation mutations[] = {
      {"bad CRC in the middle",
       [](Bytes &z, const ZipLayout &l) {
         writeU32(z, l.local[1] + 14, readU32(z, l.local[1] + 14) ^ 1);
         writeU32(z, l.central[1] + 16, readU32(z, l.central[1] + 16) ^ 1);
       },
       1, "one.txt three.txt"},
      {"archive cut in half", [](Bytes &z, const ZipLayout &) { z.resize(z.size() / 2); }, 2, ""},
      {"local offset past the end",
       [](Bytes &z, const ZipLayout &l) { writeU32(z, l.central[0] + 42, 0x7FFFFF00); }, 1,
       "two.bin three.txt"},
      {"local signature broken",
       [](Bytes &z, const ZipLayout &l) { z[l.local[1] + 2] = 9; }, 1, "one.txt three.txt"},
      {"more entries announced than present",
       [](Bytes &z, const ZipLayout &l) {
         z[l.end + 8]++;
         z[l.end + 10]++;
       },
       3, "one.txt two.bin three.txt"},
      {"compressed size too small",
       [](Bytes &z, const ZipLayout &l) {
         uint32_t half = readU32(z, l.local[0] + 18) / 2;
         writeU32(z, l.local[0] + 18, half);
         writeU32(z, l.central[0] + 20, half);
       },
       1, "two.bin three.txt"},
      {"Huffman table damaged",
       [](Bytes &z, const ZipLayout &l) {
         size_t data = localData(z, l.local[0]);
         z[data] = 0x05; // final dynamic block ...
         z[data + 1] = 0xFF;
         z[data + 2] = 0xFF; // ... whose code-length code is over-subscribed
       },
       1, "two.bin three.txt"},
      {"uncompressed size larger",
       [](Bytes &z, const ZipLayout &l) { writeU32(z, l.local[2] + 22, 39); }, 1,
       "one.txt two.bin"},
      {"uncompressed size smaller",
       [](Bytes &z, const ZipLayout &l) { writeU32(z, l.local[2] + 22, 37); }, 1,
       "one.txt two.bin"},
      // The shift is taken as missing bytes and compensated: an archive error all the same,
      // but every entry is found.
      {"central offset of the end record past the end",
       [](Bytes &z, const ZipLayout &l) { writeU32(z, l.end + 16, 0x7FFF0000); }, 2,
       "one.txt two.bin three.txt"},
      {"name length beyond the central directory",
       [](Bytes &z, const ZipLayout &l) { z[l.central[2] + 29] = 0xFF; }, 51, "one.txt two.bin"},
  };
  Bytes original = readFixture("little.zip");
  ASSERT_FALSE(original.empty());
  ZipLayout l = layout(original);
  ASSERT_EQ(3u, l.central.size());
  for (const Mutation &m : mutations) {
    SCOPED_TRACE(m.what);
    Bytes zip = original;
    m.apply(zip, l);
    RunSetup setup;
    setup.input = &zip;
    RunResult run = walkArchive("held.zip", setup);
    EXPECT_EQ(m.result, run.result);
    EXPECT_EQ(m.delivered, names(run));
  }
}

// Random damage never crashes the engine and never yields an unknown result, and what it
// delivers is always one of the archive's own entries: CRC-32 and bytes.
TEST(CorruptArchive, RandomDamage) {
  const char *archives[] = {"little.zip", "implode_4k3.zip", "stored.zip", "method_mismatch.zip"};
  const int known[] = {0, 1, 2, 3, 4, 6, 9, 11, 50, 51, 81};
  std::mt19937 random(12345);
  for (const char *name : archives) {
    Bytes original = readFixture(name);
    ASSERT_FALSE(original.empty());
    RunSetup sound;
    sound.input = &original;
    std::map<uint32_t, Bytes> own;
    for (const DeliveredEntry &entry : walkArchive("held.zip", sound).entries)
      own[crc32Update(0, entry.data.data(), entry.data.size())] = entry.data;
    ASSERT_GE(own.size(), 2u) << name;
    for (int round = 0; round < 800; round++) {
      Bytes zip = original;
      if (round % 5 == 4) {
        zip.resize(random() % zip.size());
      } else {
        int flips = 1 + random() % 8;
        for (int i = 0; i < flips; i++)
          zip[random() % zip.size()] ^= (uint8_t)(1 + random() % 255);
      }
      RunSetup setup;
      setup.input = &zip;
      RunResult run = walkArchive("held.zip", setup);
      EXPECT_NE(std::end(known), std::find(std::begin(known), std::end(known), run.result))
          << name << " round " << round << " result " << run.result;
      for (const DeliveredEntry &entry : run.entries) {
        EXPECT_TRUE(entry.terminated);
        auto found = own.find(crc32Update(0, entry.data.data(), entry.data.size()));
        ASSERT_TRUE(found != own.end()) << name << " round " << round << ": " << entry.name;
        EXPECT_TRUE(found->second == entry.data) << name << " round " << round;
      }
    }
  }
}

} // namespace
