/*
 * Checks the code page tables from both sides: what each byte shows, and which bytes a code point
 * reads as. Expected values come from short lists, from iconv, and from reading bytes back through
 * the opposite function. The last test walks the code points from 80h up to compare IsStandInByte
 * with what ReadAsCp437 really gives.
 */
#include "text/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

std::string Reading(char32_t cp) {
  Cp437Reading r = ReadAsCp437(cp);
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
    // Works because no known character reads as a question mark, so that text marks exactly the
    // unknown ones.
    EXPECT_EQ(ReadAsCp437(cp).unknown, std::string(text) == "?");
  }
}

// Both ways: what a byte shows reads back as that byte, from the house up; a character byte
// from 01h to FEh is the one byte whose glyph is its code point.
TEST(Cp437, EveryGlyphFromTheHouseUpReadsAsItsByte) {
  for (int b = 0x7F; b < 0xFF; b++) {
    SCOPED_TRACE(b);
    EXPECT_EQ(Reading(Cp437Glyphs[b]), std::string(1, char(b)));
    EXPECT_FALSE(ReadAsCp437(Cp437Glyphs[b]).unknown);
  }
  // 00h and FFh are left out because they show a blank too, and a blank reads back as 20h.
  for (int b = 1; b < 0xFF; b++) {
    SCOPED_TRACE(b);
    EXPECT_EQ(Cp437FromCodePoint(Cp437CodePoint(uint8_t(b))), b);
  }
  EXPECT_EQ(Cp437FromCodePoint(U'\u20AC'), -1);
}

// The glyphs of the control range are shown, never read as their bytes: a control byte acts when written.
TEST(Cp437, TheGlyphsOfControlBytesAreNeverRead) {
  for (int b = 1; b < 0x20; b++) {
    SCOPED_TRACE(b);
    Cp437Reading r = ReadAsCp437(Cp437Glyphs[b]);
    // Must hold before bytes[0] is judged as the whole reading.
    ASSERT_EQ(r.length, 1);
    EXPECT_TRUE(uint8_t(r.bytes[0]) >= 0x20);
  }
  // The bullet is the glyph of 07h, yet it has a reading through the extra entries; the note,
  // glyph of 0Dh, has none.
  EXPECT_EQ(Reading(U'\u2022'), "\xF9");  // the bullet, as the bullet operator
  EXPECT_EQ(Reading(U'\u266A'), "?");
  EXPECT_TRUE(ReadAsCp437(U'\u266A').unknown);
}

TEST(Cp437, EveryByteIsAPrintableGlyph) {
  for (int b = 0; b < 256; b++) {
    SCOPED_TRACE(b);
    char32_t cp = Cp437CodePoint(uint8_t(b));
    EXPECT_GE(cp, 0x20u);
    // 7Fh to 9Fh are control characters in Unicode, which a terminal may act on instead of
    // showing.
    EXPECT_FALSE(cp >= 0x7F && cp < 0xA0);
    std::string_view g = Cp437Glyph(uint8_t(b));
    ASSERT_FALSE(g.empty());
    for (char c : g) EXPECT_FALSE(uint8_t(c) < 0x20 || uint8_t(c) == 0x7F);
  }
  EXPECT_EQ(Cp437Glyph(0x00), " ");
  EXPECT_EQ(Cp437Glyph(0xFF), " ");
}

TEST(Cp437, ControlRangeGlyphs) {
  const char* expected[32] = {" ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
                              "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};
  for (int b = 0; b < 32; b++) {
    SCOPED_TRACE(b);
    EXPECT_EQ(Cp437Glyph(uint8_t(b)), expected[b]);
  }
  EXPECT_EQ(Cp437Glyph(0x7F), "⌂");
}

TEST(Cp437, PrintableRangeAgreesWithIconv) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  ASSERT_NE(cd, iconv_t(-1));
  for (int b = 0x20; b < 0xFF; b++) {
    // iconv takes 7Fh as the control character, while here it shows the house, which
    // ControlRangeGlyphs checks.
    if (b == 0x7F) continue;
    SCOPED_TRACE(b);
    char in = char(b);
    char out[8] = {};
    char* inp = &in;
    char* outp = out;
    // iconv moves the pointers and lowers the counts, so they are set anew for each byte; sizeof
    // out - outLeft is then the number of bytes written.
    size_t inLeft = 1, outLeft = sizeof out;
    ASSERT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), size_t(-1));
    EXPECT_EQ(Cp437Glyph(uint8_t(b)), std::string(out, sizeof out - outLeft));
  }
  iconv_close(cd);
}

}  // namespace

TEST(Cp437, StandInBytesAreTheAsciiBytesOfEveryReading) {
  bool given[128] = {};
  // Starts at 80h because ASCII code points have no entries and would add only the question mark,
  // which the unknown characters above give anyway.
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
  EXPECT_TRUE(IsStandInByte('-'));
  EXPECT_FALSE(IsStandInByte('3'));
}
