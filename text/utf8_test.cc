#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DecodeUtf8, StrictFormsOnly) {
  struct Case {
    std::string text;
    Utf8Char::Status status;
    char32_t codePoint;
    size_t length;
  };
  const std::vector<Case> cases = {
      {"A", Utf8Char::Whole, U'A', 1},
      {"\xC3\xA9x", Utf8Char::Whole, 0xE9, 2},
      {"\xE2\x82\xAC", Utf8Char::Whole, 0x20AC, 3},
      {"\xF0\x9F\x98\x80", Utf8Char::Whole, 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", Utf8Char::Whole, 0x10FFFF, 4},
      {"\xE2\x94\x80", Utf8Char::Whole, 0x2500, 3},
      {"\xED\x9F\xBF", Utf8Char::Whole, 0xD7FF, 3},
      {"\xC2\x80", Utf8Char::Whole, 0x80, 2},
      {"\xC0\x80", Utf8Char::Bad, 0, 1},          // overlong
      {"\xC1\xBF", Utf8Char::Bad, 0, 1},          // overlong
      {"\xE0\x80\x80", Utf8Char::Bad, 0, 1},      // overlong
      {"\xE0\x9F\xBF", Utf8Char::Bad, 0, 1},      // overlong
      {"\xF0\x8F\xBF\xBF", Utf8Char::Bad, 0, 1},  // overlong
      {"\xED\xA0\x80", Utf8Char::Bad, 0, 1},      // surrogate
      {"\xF4\x90\x80\x80", Utf8Char::Bad, 0, 1},  // past U+10FFFF
      {"\xF5\x80\x80\x80", Utf8Char::Bad, 0, 1},
      {"\x80", Utf8Char::Bad, 0, 1},
      {"\xFF", Utf8Char::Bad, 0, 1},
      {"\xE2\x82x", Utf8Char::Bad, 0, 2},  // broken off: the bytes so far are dropped
      {"\xE2\x82", Utf8Char::Short, 0, 2},
      {"\xF0\x9F\x98", Utf8Char::Short, 0, 3},
      {"\xC3", Utf8Char::Short, 0, 1},
      {"\xF0", Utf8Char::Short, 0, 1},
      {"\xE2\x94" "A", Utf8Char::Bad, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Utf8Char ch = DecodeUtf8(c.text);
    EXPECT_EQ(ch.status, c.status);
    EXPECT_EQ(ch.codePoint, c.codePoint);
    EXPECT_EQ(ch.length, c.length);
  }
}

// The decoder that takes a byte at a time agrees with DecodeUtf8 on every sequence of two and
// three bytes: a character where it finds one, and the same first byte where it finds none.
TEST(Utf8Decoder, AgreesWithDecodeUtf8) {
  for (uint32_t n = 0; n < (1u << 24); n += (n >> 16) < 0xC0 ? 0x10000 : 1) {
    const std::string text = {char(n >> 16), char(n >> 8), char(n)};
    const Utf8Char whole = DecodeUtf8(text);
    Utf8Decoder d;
    Utf8Decoder::Step step = Utf8Decoder::More;
    size_t fed = 0;
    while (fed < text.size() && step == Utf8Decoder::More) step = d.Feed(uint8_t(text[fed++]));
    if (whole.status == Utf8Char::Whole) {
      ASSERT_EQ(step, Utf8Decoder::Char) << n;
      ASSERT_EQ(d.codePoint, whole.codePoint) << n;
      ASSERT_EQ(fed, whole.length) << n;
    } else if (whole.status == Utf8Char::Bad) {
      ASSERT_EQ(step, Utf8Decoder::Bad) << n;
      ASSERT_FALSE(d.InCharacter()) << n;
    } else {
      ASSERT_EQ(step, Utf8Decoder::More) << n;
      ASSERT_TRUE(d.InCharacter()) << n;
    }
  }
}

}  // namespace
