// Code page 437 as the terminal shows it: every character byte as a printable
// UTF-8 glyph, the control range included.
#pragma once

#include <cstdint>
#include <string_view>

// The Unicode code point shown for character byte ch (00h and FFh a blank; never a control).
char32_t Cp437CodePoint(uint8_t ch);
// The UTF-8 bytes of Cp437CodePoint(ch).
std::string_view Cp437Glyph(uint8_t ch);
// The character byte whose glyph is code point cp, or -1 when none is (the blank gives 20h).
int Cp437FromCodePoint(char32_t cp);
