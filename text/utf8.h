// UTF-8 as the programs take it, strictly: a character is the shortest form of a code point up
// to U+10FFFF that is no surrogate. Anything else is no UTF-8, byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// What a byte that starts a character says of the bytes after it.
struct Utf8Lead {
  uint8_t follow;    // continuation bytes after it: 1 to 3, or 0 when it starts no character
  uint8_t low, top;  // the range of the first of them, which rules out overlong forms,
                     // surrogates and code points past U+10FFFF; the others are 80h to BFh
  char32_t bits;     // the code point's bits that the lead holds
};

// What lead (80h or above) says of the bytes after it.
constexpr Utf8Lead Utf8LeadOf(uint8_t lead) {
  const uint8_t follow = lead >= 0xC2 && lead <= 0xDF   ? 1
                         : lead >= 0xE0 && lead <= 0xEF ? 2
                         : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                        : 0;
  const uint8_t low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  const uint8_t top = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  return {follow, low, top, follow ? char32_t(lead & (0x3F >> follow)) : 0};
}

// One character taken from the front of UTF-8 text.
struct Utf8Char {
  enum Status : uint8_t { Whole, Short, Bad };
  Status status = Bad;
  char32_t codePoint = 0;  // when Whole
  size_t length = 0;       // Whole: its bytes; Short: all of the text; Bad: the bytes to drop (at least 1)
};

// Decodes the character at the front of text (not empty): Short when text is the valid start of
// one cut off, Bad for a byte that starts none or a sequence broken off by a byte that cannot go on.
constexpr Utf8Char DecodeUtf8(std::string_view text) {
  const uint8_t lead = uint8_t(text[0]);
  if (lead < 0x80) return {Utf8Char::Whole, lead, 1};
  const Utf8Lead l = Utf8LeadOf(lead);
  if (l.follow == 0) return {Utf8Char::Bad, 0, 1};
  char32_t cp = l.bits;
  for (size_t i = 1; i <= l.follow; i++) {
    if (i >= text.size()) return {Utf8Char::Short, 0, text.size()};
    const uint8_t next = uint8_t(text[i]);
    if (next < (i == 1 ? l.low : 0x80) || next > (i == 1 ? l.top : 0xBF)) return {Utf8Char::Bad, 0, i};
    cp = (cp << 6) | (next & 0x3F);
  }
  return {Utf8Char::Whole, cp, size_t(l.follow) + 1};
}

// DecodeUtf8 a byte at a time, for text that comes in pieces.
struct Utf8Decoder {
  enum Step : uint8_t { Char, More, Bad };
  int need = 0;  // continuation bytes still to come
  char32_t codePoint = 0;
  uint8_t low = 0x80, top = 0xBF;  // the range of the next one

  // Takes the next byte: Char when it ends a character (codePoint), More when one is under way,
  // Bad when it starts none or cannot go on the one under way (which is then dropped).
  constexpr Step Feed(uint8_t b) {
    if (need == 0) {
      if (b < 0x80) {
        codePoint = b;
        return Char;
      }
      const Utf8Lead l = Utf8LeadOf(b);
      if (l.follow == 0) return Bad;
      need = l.follow;
      codePoint = l.bits;
      low = l.low;
      top = l.top;
      return More;
    }
    if (b < low || b > top) {
      need = 0;
      return Bad;
    }
    codePoint = (codePoint << 6) | (b & 0x3F);
    low = 0x80;
    top = 0xBF;
    return --need == 0 ? Char : More;
  }
  // Whether a character is under way: the text is cut off in it if it ends here.
  constexpr bool InCharacter() const { return need > 0; }
};
