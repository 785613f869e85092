/*
 * Checks the readings of chosen characters, then compares IsStandInByte with the readings of every
 * code point from 80h to 10FFFFh.
 */
#include "shared/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Reading(char32_t cp) {
  Cp437Reading r = ReadAsCp437(cp);
  // "..." fills all three bytes and leaves no room for a NUL, so the length has to bound the
  // string.
  return std::string(r.bytes, r.length);
}

TEST(Cp437, StandInsAndOneGlyphForTwoCharacters) {
  const std::pair<char32_t, const char*> cases[] = {
      {U'\u2013', "-"},    {U'\u2014', "-"}, {U'\u2019', "'"},     {U'\u201C', "\""},
      {U'\u2026', "..."},  {U'\u00A0', " "}, {U'\u03B2', "\xE1"},  {U'\u00DF', "\xE1"},
      {U'\u03BC', "\xE6"}, {U'\u20AC', "?"}, {U'\U0001F600', "?"}, {U'\uFEFF', "?"},
  };
  for (auto [cp, text] : cases) {
    SCOPED_TRACE(uint32_t(cp));
    EXPECT_EQ(Reading(cp), text);
    EXPECT_EQ(ReadAsCp437(cp).unknown, std::string(text) == "?");
  }
}

}  // namespace

TEST(Cp437, StandInBytesAreTheAsciiBytesOfEveryReading) {
  bool given[128] = {};
  for (char32_t cp = 0x80; cp <= 0x10FFFF; cp++) {
    Cp437Reading r = ReadAsCp437(cp);
    for (int i = 0; i < r.length; i++) {
      if (uint8_t(r.bytes[i]) < 0x80) given[uint8_t(r.bytes[i])] = true;
    }
  }
  for (int ch = 0; ch < 256; ch++) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(IsStandInByte(uint8_t(ch)), ch < 0x80 && given[ch]);
  }
  // The loop compares two results drawn from the same table; these two lines pin answers known
  // beforehand.
  EXPECT_TRUE(IsStandInByte('-'));
  EXPECT_FALSE(IsStandInByte('3'));
}
