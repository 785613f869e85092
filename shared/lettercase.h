// The two cases of letters, as the topic searches compare text: ASCII letters and the code
// page 437 letters outside ASCII that have both a capital and a small form; and ASCII's alone,
// as names of files and topics are compared.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The capital and small forms of the code page 437 letters outside ASCII that have both.
inline constexpr uint8_t Cp437CasePairs[][2] = {
    {0x80, 0x87},  // C cedilla
    {0x9A, 0x81},  // U diaeresis
    {0x90, 0x82},  // E acute
    {0x8E, 0x84},  // A diaeresis
    {0x8F, 0x86},  // A ring
    {0x92, 0x91},  // AE
    {0x99, 0x94},  // O diaeresis
    {0xA5, 0xA4},  // N tilde
    {0xE4, 0xE5},  // sigma
    {0xE8, 0xED},  // phi
};

struct LetterCaseTable {
  uint8_t small[256];    // a capital letter's small form, else the byte itself
  uint8_t capital[256];  // a small letter's capital form, else the byte itself
  constexpr LetterCaseTable() : small(), capital() {
    for (int c = 0; c < 256; c++) small[c] = capital[c] = uint8_t(c);
    for (int c = 'A'; c <= 'Z'; c++) {
      small[c] = uint8_t(c + 32);
      capital[c + 32] = uint8_t(c);
    }
    for (const auto& pair : Cp437CasePairs) {
      small[pair[0]] = pair[1];
      capital[pair[1]] = pair[0];
    }
  }
};
inline constexpr LetterCaseTable LetterCase;

// ch with the case of a letter that has two cases folded to the small one.
constexpr uint8_t FoldLetterCase(uint8_t ch) { return LetterCase.small[ch]; }

// ch with an ASCII capital made small.
constexpr char AsciiSmall(char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; }
// text with every ASCII capital made small.
inline std::string AsciiSmall(std::string_view text) {
  std::string small(text);
  for (char& ch : small) ch = AsciiSmall(ch);
  return small;
}
