#pragma once
// Incremental MD5 message digest (RFC 1321): construct, feed with update, then digest.
#include <cstdint>

// "-oldmd5": every byte takes the byte-wise path (same digest, slower).
extern uint8_t gOldMd5;

struct PXKMD5 {
  static constexpr int kBlockSize = 64;
  static constexpr int kDigestSize = 16;

  uint8_t finished;
  uint32_t countLow, countHigh; // bytes fed so far, as one 64-bit count
  uint8_t block[kBlockSize];
  uint8_t digestBytes[kDigestSize];
  int32_t fillPos;
  uint32_t a, b, c, d;

  PXKMD5();
  ~PXKMD5() {}

  void update(const void *bytes, int64_t length);
  void addByte(uint8_t byte);
  void transform();
  const uint8_t *digest();
};
