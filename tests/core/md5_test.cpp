/*
 * Checks PXKMD5 against known digests with the global gOldMd5 at 0 and 1, and shows that neither
 * the split of the input over update calls nor a second digest call changes the result.
 * OldMd5Scope sets the global for a block and puts it back to 0 at the end. The last test sets the
 * byte counter directly instead of feeding gigabytes.
 */
#include "core/md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string hexOf(const uint8_t *digest) {
  char text[33];
  // Two digits and a terminator are written per step; the next step overwrites the terminator, and
  // the last one lands in text[32].
  for (int i = 0; i < 16; i++) snprintf(text + 2 * i, 3, "%02x", digest[i]);
  return text;
}

// Feeds the bytes in pieces of the given sizes, repeated until the input ends.
std::string digestInPieces(const std::vector<uint8_t> &bytes, const std::vector<int> &pieces) {
  PXKMD5 md5;
  size_t at = 0;
  for (size_t i = 0; at < bytes.size(); i++) {
    // Cuts the last piece to what is left: 1000 bytes in pieces of 65 give 15 full updates and one
    // of 25. A list of zeros would loop forever.
    size_t n = std::min<size_t>(pieces[i % pieces.size()], bytes.size() - at);
    md5.update(bytes.data() + at, (int64_t)n);
    at += n;
  }
  return hexOf(md5.digest());
}

struct OldMd5Scope {
  explicit OldMd5Scope(uint8_t on) { gOldMd5 = on; }
  ~OldMd5Scope() { gOldMd5 = 0; }
};

} // namespace

TEST(PXKMD5, Rfc1321TestSuiteBlockwiseAndBytewise) {
  const struct {
    const char *input;
    const char *digest;
  } suite[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (uint8_t old : {0, 1}) {
    OldMd5Scope scope(old);
    for (const auto &c : suite) {
      PXKMD5 md5;
      md5.update(c.input, (int64_t)strlen(c.input));
      EXPECT_EQ(c.digest, hexOf(md5.digest())) << "\"" << c.input << "\" oldmd5=" << int(old);
    }
  }
}

TEST(PXKMD5, OddPiecesGiveTheSameDigest) {
  std::vector<uint8_t> bytes(1000);
  for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (uint8_t)(i * 7 % 251);
  const char *expected = "4b2f37fc49a134b17c7275fd04a1b7ac";
  for (const auto &pieces :
       std::vector<std::vector<int>>{{1000}, {1}, {63}, {64}, {65}, {1, 63, 64, 65, 130, 3}})
    EXPECT_EQ(expected, digestInPieces(bytes, pieces)) << pieces[0];
  OldMd5Scope scope(1);
  EXPECT_EQ(expected, digestInPieces(bytes, {65}));
}

TEST(PXKMD5, DigestIsFinalAndRepeatable) {
  PXKMD5 md5;
  md5.update("abc", 3);
  std::string first = hexOf(md5.digest());
  EXPECT_EQ(first, hexOf(md5.digest()));
  EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", first);
}

TEST(PXKMD5, ByteCountCarriesIntoTheHighWord) {
  for (uint8_t old : {0, 1}) {
    OldMd5Scope scope(old);
    PXKMD5 md5;
    // 0xFFFFFFC0 is 64 below 2^32, so one block wraps the low word to 0 and carries 1. The counter
    // holds bytes, not bits.
    md5.countLow = 0xFFFFFFC0u;
    uint8_t block[64] = {};
    md5.update(block, 64);
    EXPECT_EQ(0u, md5.countLow);
    EXPECT_EQ(1u, md5.countHigh);
  }
}
