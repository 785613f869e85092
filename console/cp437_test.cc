// The screen's glyph table against the reading of UTF-8 help sources: what a byte shows
// reads back as that byte, and no glyph reads as a control byte.
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <string>

#include "shared/cp437.h"

namespace {

std::string Reading(char32_t cp) {
  Cp437Reading r = ReadAsCp437(cp);
  return std::string(r.bytes, r.length);
}

TEST(Cp437, EveryGlyphFromTheHouseUpReadsAsItsByte) {
  for (int b = 0x7F; b < 0xFF; b++) {
    SCOPED_TRACE(b);
    EXPECT_EQ(Reading(Cp437Glyphs[b]), std::string(1, char(b)));
    EXPECT_FALSE(ReadAsCp437(Cp437Glyphs[b]).unknown);
  }
}

TEST(Cp437, TheGlyphsOfControlBytesAreNeverRead) {
  for (int b = 1; b < 0x20; b++) {
    SCOPED_TRACE(b);
    Cp437Reading r = ReadAsCp437(Cp437Glyphs[b]);
    ASSERT_EQ(r.length, 1);
    EXPECT_TRUE(uint8_t(r.bytes[0]) >= 0x20) << "a control byte acts when written";
  }
  EXPECT_EQ(Reading(U'\u2022'), "\xF9");  // the bullet, as the bullet operator
  EXPECT_EQ(Reading(U'\u266A'), "?");
  EXPECT_TRUE(ReadAsCp437(U'\u266A').unknown);
}

}  // namespace
