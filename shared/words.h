// The words of page lines that are looked up as topic names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// True for the 70 characters that continue a word: letters, digits and ( ) - [ ] _ { }.
bool IsWordChar(uint8_t ch);
// The word from position start (1-based) of line to the right over the word characters, padded to 30.
std::string WordAtPosition(std::string_view line, int start);
