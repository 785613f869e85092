#include "shared/lettercase.h"

#include <gtest/gtest.h>

TEST(FoldLetterCase, FoldsTheLettersThatHaveTwoCases) {
  EXPECT_EQ(FoldLetterCase('A'), 'a');
  EXPECT_EQ(FoldLetterCase('Z'), 'z');
  EXPECT_EQ(FoldLetterCase('z'), 'z');
  EXPECT_EQ(FoldLetterCase('@'), '@');
  EXPECT_EQ(FoldLetterCase('['), '[');
  EXPECT_EQ(FoldLetterCase(0x80), 0x87);  // C cedilla
  EXPECT_EQ(FoldLetterCase(0x9A), 0x81);  // U diaeresis
  EXPECT_EQ(FoldLetterCase(0x92), 0x91);  // AE
  EXPECT_EQ(FoldLetterCase(0xA5), 0xA4);  // N tilde
  EXPECT_EQ(FoldLetterCase(0xE4), 0xE5);  // sigma
  EXPECT_EQ(FoldLetterCase(0x83), 0x83);  // a circumflex has no capital
  EXPECT_EQ(FoldLetterCase(0xE1), 0xE1);  // sharp s
}
