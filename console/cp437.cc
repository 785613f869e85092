/*
 * Gives the UTF-8 form of a character byte from a table computed at compile time, so a lookup
 * encodes nothing and the returned view points into static storage.
 */
#include "console/cp437.h"

#include <array>

namespace {

struct Utf8Glyph {
  char bytes[4];
  uint8_t length;
};

// Three bytes at most, enough for code points up to FFFFh: 2592h becomes E2 96 92.
constexpr Utf8Glyph Encode(char32_t cp) {
  Utf8Glyph g{};
  if (cp < 0x80) {
    g.bytes[0] = char(cp);
    g.length = 1;
  } else if (cp < 0x800) {
    g.bytes[0] = char(0xC0 | (cp >> 6));
    g.bytes[1] = char(0x80 | (cp & 0x3F));
    g.length = 2;
  } else {
    g.bytes[0] = char(0xE0 | (cp >> 12));
    g.bytes[1] = char(0x80 | ((cp >> 6) & 0x3F));
    g.bytes[2] = char(0x80 | (cp & 0x3F));
    g.length = 3;
  }
  return g;
}

constexpr std::array<Utf8Glyph, 256> MakeUtf8() {
  std::array<Utf8Glyph, 256> t{};
  for (int i = 0; i < 256; i++) t[i] = Encode(Cp437Glyphs[i]);
  return t;
}

constexpr std::array<Utf8Glyph, 256> Utf8 = MakeUtf8();

}  // namespace

std::string_view Cp437Glyph(uint8_t ch) { return {Utf8[ch].bytes, Utf8[ch].length}; }
