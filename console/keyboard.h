// Key input and the one-line field editor.
#pragma once

#include <cstdint>

#include "console/keys.h"

// A set of character codes: code n is a member when bit (n mod 8) of byte (n div 8) is 1.
struct CharClass {
  uint8_t bits[32];
};

constexpr int SignedInteger = 1;
constexpr int SignedDecimal = 2;
constexpr int LetterText = 3;
constexpr int PlainText = 4;
constexpr int AnyChar = 5;
constexpr int FileNameChars = 6;
constexpr int DigitsWithSeparators = 7;
constexpr int IdentifierChars = 8;

// The eight classes, index 1 to 8 (index 0 is empty).
extern const CharClass CharClasses[9];

// True when ch belongs to class number cls (1 to 8).
bool InCharClass(int cls, uint8_t ch);

// Edits the string at s (s[0] length, s[1..] characters, capacity at least maxLen)
// in place at (column, row); returns the key that ended the edit, Key::None when accepted.
Key EditField(uint8_t* s, uint8_t maxLen, uint8_t column, uint8_t row, int cls);

// Moves field (1-based) to the previous field for Up, Shift-Tab and Ctrl-O, else to the next, wrapping over count.
void NextField(Key key, uint8_t& field, uint8_t count);
