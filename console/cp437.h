// Code page 437 as the terminal shows it: every character byte as a printable
// UTF-8 glyph, the control range included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shared/cp437.h"

// The Unicode code point shown for character byte ch.
constexpr char32_t Cp437CodePoint(uint8_t ch) { return Cp437Glyphs[ch]; }
// The UTF-8 bytes of Cp437CodePoint(ch).
std::string_view Cp437Glyph(uint8_t ch);

// The character byte whose glyph is code point cp, or -1 when none is (the blank gives 20h).
constexpr int Cp437FromCodePoint(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return int(cp);
  for (int i = 1; i < 255; i++)
    if (Cp437Glyphs[i] == cp) return i;
  return -1;
}

// One character taken from the front of UTF-8 text.
struct Utf8Char {
  enum Status : uint8_t { Whole, Short, Bad };
  Status status = Bad;
  char32_t codePoint = 0;  // when Whole
  size_t length = 0;       // Whole: its bytes; Short: all of the text; Bad: the bytes to drop (at least 1)
};

// Decodes the character at the front of text (not empty): Short when text is the valid start of one
// cut off, Bad for a byte that starts none or a sequence broken off by a byte that cannot go on.
constexpr Utf8Char DecodeUtf8(std::string_view text) {
  const uint8_t lead = uint8_t(text[0]);
  if (lead < 0x80) return {Utf8Char::Whole, lead, 1};
  size_t length = 0;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return {Utf8Char::Bad, 0, 1};
  }
  for (size_t i = 1; i < length; i++) {
    if (i >= text.size()) return {Utf8Char::Short, 0, text.size()};
    const uint8_t next = uint8_t(text[i]);
    if ((next & 0xC0) != 0x80) return {Utf8Char::Bad, 0, i};
    cp = (cp << 6) | (next & 0x3F);
  }
  return {Utf8Char::Whole, cp, length};
}
