// Lines of text with room after them, so that a search may read a line in whole vector blocks
// past its end, whatever the bytes there hold.
#pragma once

#include <cstddef>

// The most bytes of a line the programs keep.
constexpr int MaxLineLength = 80;
// The bytes a search may read from the start of a line of at most MaxLineLength: blocks of up to
// 32 from any of its bytes, and two blocks of 16 from where a link word in it starts.
constexpr size_t PaddedLineBytes = 128;

// A line of at most MaxLineLength bytes and its room.
struct PaddedLine {
  char bytes[PaddedLineBytes];
};

// Whether the line at p may be read where it lies: its room comes before end.
inline bool PaddedInPlace(const void* p, const void* end) {
  return static_cast<const char*>(end) - static_cast<const char*>(p) >= ptrdiff_t(PaddedLineBytes);
}
