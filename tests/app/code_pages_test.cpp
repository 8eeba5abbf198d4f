/*
 * Checks the character class masks: characters of one class share a bit, as b and Z do, a star
 * adds none, and every byte value from 1 to 255 except the star has exactly one bit, above the
 * lowest eight.
 */
#include "app/code_pages.h"

#include <gtest/gtest.h>

#include <bitset>

TEST(CharacterClasses, OneBitPerCharacterAndAccentsShareTheBaseClass) {
  EXPECT_EQ(textClassMask("a"), textClassMask("\xC4"));  // A umlaut
  EXPECT_EQ(textClassMask("e"), textClassMask("\xC9"));
  EXPECT_EQ(textClassMask("/"), textClassMask("\\"));
  EXPECT_EQ(textClassMask("b"), textClassMask("Z"));
  EXPECT_EQ(textClassMask("s"), textClassMask("\xDF"));  // sharp s
  EXPECT_EQ(textClassMask("ab"), textClassMask("a*b"));
  EXPECT_EQ(0u, textClassMask(""));
  EXPECT_EQ(0u, textClassMask("*"));
  EXPECT_NE(textClassMask("a"), textClassMask("c"));
  for (int c = 1; c < 256; c++) {
    if (c == '*') continue;
    uint32_t word = gCodePageTable.classWords[c];
    EXPECT_EQ(1u, std::bitset<32>(word).count()) << c;
    EXPECT_EQ(0u, word & 0xFF) << c;
  }
}
