#include <gtest/gtest.h>

#include <cstring>

#include "archive/crc32.h"
#include "archive_testing.h"

namespace {

TEST(Crc32, KnownValuesAndPieces) {
  const uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(0x352441C2u, crc32Update(0, abc, 3));
  EXPECT_EQ(0u, crc32Update(0, nullptr, 0));
  EXPECT_EQ(0u, crc32Update(0, abc, 0));
  Bytes data = readFixture("small.txt");
  uint32_t whole = crc32Update(0, data.data(), data.size());
  uint32_t pieces = crc32Update(crc32Update(0, data.data(), 13), data.data() + 13, data.size() - 13);
  EXPECT_EQ(whole, pieces);
}

Bytes repeat(char c, size_t n) { return Bytes(n, (uint8_t)c); }

// A stored block of `data` (not final) followed by whatever the caller writes.
void storedBlock(BitSink &sink, const Bytes &data, bool final) {
  sink.put(final ? 1 : 0, 1);
  sink.put(0, 2);
  sink.finish();
  Bytes &out = sink.out;
  out.push_back((uint8_t)data.size());
  out.push_back((uint8_t)(data.size() >> 8));
  out.push_back((uint8_t)~data.size());
  out.push_back((uint8_t)(~data.size() >> 8));
  out.insert(out.end(), data.begin(), data.end());
}

void fixedHeader(BitSink &sink, bool final) {
  sink.put(final ? 1 : 0, 1);
  sink.put(1, 2);
}

// Fixed-code copy: length symbol with its extra bits, distance code with its extra bits.
void fixedCopy(BitSink &sink, int lengthSymbol, uint32_t lengthExtra, int lengthExtraBits,
               int distanceCode, uint32_t distanceExtra, int distanceExtraBits) {
  sink.fixedSymbol(lengthSymbol);
  sink.put(lengthExtra, lengthExtraBits);
  for (int i = 4; i >= 0; i--)
    sink.put((distanceCode >> i) & 1, 1);
  sink.put(distanceExtra, distanceExtraBits);
}

struct InflateCase {
  const char *what;
  uint16_t method;
  Bytes stream;
  Bytes expected;       // the content when the entry is good
  int64_t declared;     // declared size, -1 for the expected content's size
  int result;
};

std::vector<InflateCase> inflateCases() {
  std::vector<InflateCase> cases;
  {
    BitSink s;
    storedBlock(s, {}, true);
    cases.push_back({"empty final stored block", 8, s.out, {}, -1, 0});
  }
  {
    BitSink s;
    storedBlock(s, repeat('q', 5), true);
    s.out[3] ^= 1; // NLEN no longer the complement
    cases.push_back({"stored length check", 8, s.out, repeat('q', 5), -1, 2});
  }
  {
    BitSink s;
    s.put(1, 1);
    s.put(3, 2);
    cases.push_back({"block type 3", 8, s.finish(), repeat('x', 1), -1, 2});
  }
  Bytes a259 = repeat('a', 259);
  for (uint16_t method : {8, 9}) {
    BitSink s;
    fixedHeader(s, true);
    s.fixedSymbol('a');
    // code 285: 258 in deflate; base 3 with 16 extra bits (here 5) in Deflate64
    fixedCopy(s, 285, method == 9 ? 5 : 0, method == 9 ? 16 : 0, 0, 0, 0);
    s.fixedSymbol(256);
    cases.push_back({"length code 285", method, s.finish(),
                     method == 8 ? a259 : repeat('a', 9), -1, 0});
  }
  Bytes far(40000);
  for (size_t i = 0; i < far.size(); i++)
    far[i] = (uint8_t)(i * 7 + i / 251);
  for (uint16_t method : {8, 9}) {
    BitSink s;
    storedBlock(s, far, false);
    fixedHeader(s, true);
    fixedCopy(s, 257, 0, 0, 30, 0, 14); // distance 32769, length 3
    s.fixedSymbol(256);
    Bytes expected = far;
    for (int i = 0; i < 3; i++)
      expected.push_back(expected[expected.size() - 32769]);
    cases.push_back({"distance code 30", method, s.finish(), expected, -1, method == 9 ? 0 : 2});
  }
  {
    BitSink s;
    fixedHeader(s, true);
    s.fixedSymbol('a');
    fixedCopy(s, 257, 0, 0, 1, 0, 0); // distance 2 with one byte written
    s.fixedSymbol(256);
    cases.push_back({"distance before the start", 8, s.finish(), repeat('a', 4), -1, 2});
  }
  BitSink hello;
  fixedHeader(hello, true);
  for (char c : std::string("hello"))
    hello.fixedSymbol(c);
  hello.fixedSymbol(256);
  Bytes helloStream = hello.finish();
  Bytes helloText = {'h', 'e', 'l', 'l', 'o'};
  cases.push_back({"declared size 0 with data", 8, helloStream, helloText, 0, 2});
  cases.push_back({"more data than declared", 8, helloStream, helloText, 3, 2});
  cases.push_back({"less data than declared", 8, helloStream, helloText, 9, 2});
  Bytes cut(helloStream.begin(), helloStream.end() - 2);
  cases.push_back({"truncated stream", 8, cut, helloText, -1, 2});
  cases.push_back({"good fixed block", 8, helloStream, helloText, -1, 0});
  {
    // dynamic block whose code-length code is over-subscribed
    BitSink s;
    s.put(1, 1);
    s.put(2, 2);
    s.put(0, 5);
    s.put(0, 5);
    s.put(15, 4);
    for (int i = 0; i < 19; i++)
      s.put(1, 3);
    cases.push_back({"over-subscribed lengths", 8, s.finish(), helloText, -1, 2});
  }
  return cases;
}

TEST(Inflate, HandMadeStreams) {
  for (const InflateCase &c : inflateCases()) {
    SCOPED_TRACE(std::string(c.what) + (c.method == 9 ? " (Deflate64)" : ""));
    ZipPart part = {"e.bin", c.method, c.stream, c.expected};
    part.declaredSize = c.declared;
    Bytes archive = makeZip({part, {"after.txt", 0, {'z'}, {'z'}}});
    RunSetup setup;
    setup.input = &archive;
    RunResult run = walkArchive("held.zip", setup);
    if (c.result == 0) {
      EXPECT_EQ(0, run.result);
      ASSERT_EQ(2u, run.entries.size());
      EXPECT_TRUE(run.entries[0].data == c.expected);
    } else {
      // A failed entry is not delivered; the walk goes on past it with a warning.
      EXPECT_EQ(1, run.result);
      ASSERT_EQ(1u, run.entries.size());
      EXPECT_EQ("after.txt", run.entries[0].name);
    }
    // In text mode the same stream runs through the 64 KB window.
    Bytes content;
    int text = loadEntry("held.zip", "e.bin", &archive, &content, nullptr, 2);
    EXPECT_EQ(c.result == 0 ? 0 : 2, text == 2 ? 2 : text);
  }
}

// Local header offset of the first entry's data in a zip made by makeZip.
size_t dataOffset(const Bytes &zip) { return 30 + (zip[26] | zip[27] << 8); }

TEST(Explode, DamagedEntriesFailCleanly) {
  Bytes archive = readFixture("implode_8k3.zip");
  ASSERT_FALSE(archive.empty());
  Bytes mid;
  ASSERT_EQ(0, loadEntry("held.zip", "mid.txt", &archive, &mid));

  // Entry 2 (mid.txt) loses the second half of its data: decoded with ones, then refused.
  RunSetup setup;
  Bytes cut = archive;
  size_t central = readU32(cut, cut.size() - 6);
  size_t second = readU32(cut, central + 46 + 9 + 42);  // local offset of mid.txt
  uint32_t packed = readU32(cut, second + 18);
  writeU32(cut, second + 18, packed / 2);
  Bytes content;
  EXPECT_EQ(2, loadEntry("held.zip", "mid.txt", &cut, &content));
  EXPECT_TRUE(content.empty());

  // A tree description that announces more lengths than a tree has.
  Bytes badTree = archive;
  size_t first = dataOffset(badTree);
  badTree[first + 1] = 0xFF;
  EXPECT_EQ(2, loadEntry("held.zip", "small.txt", &badTree, &content));

  // Size lie: one byte more declared than the stream gives.
  Bytes lie = archive;
  writeU32(lie, 22, readU32(lie, 22) + 1);
  EXPECT_EQ(2, loadEntry("held.zip", "small.txt", &lie, &content));
}

} // namespace
