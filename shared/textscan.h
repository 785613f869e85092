// The byte searches that help source reading is made of, each in one pass over the bytes and
// in several vector widths: the widest the CPU has is used unless a test asks for another.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/paddedline.h"

// A bit for each byte of a line of up to 128: bytes 0 to 63 in low, 64 on in high.
struct LineBits {
  uint64_t low, high;
};
// The bits of the first n (at most 127) bytes, without a branch: line lengths are too varied for
// one to be guessed.
inline LineBits FirstBytesOf(size_t n) {
#if defined(__SIZEOF_INT128__)
  __extension__ typedef unsigned __int128 Bits128;
  const Bits128 bits = (Bits128(1) << n) - 1;
  return {uint64_t(bits), uint64_t(bits >> 64)};
#else
  const uint64_t low = ((uint64_t(1) << (n & 63)) - 1) | (0 - uint64_t(n >= 64));
  const uint64_t high = ((uint64_t(1) << ((n - 64) & 63)) - 1) & (0 - uint64_t(n > 64));
  return {low, high};
#endif
}

// The bytes of a line that markBytes tells: those from 128 up, each of equal, and the pair of
// bytes that differ only in the bit pairBit (pairBoth is either of them with it set).
struct MarkBytes {
  uint8_t equal[2];
  uint8_t pairBit, pairBoth;
};

// Where a line ends in a run of bytes.
struct LineEndFound {
  size_t at;  // offset of the first line-end byte or byte 26, or the run's length when there is none
  bool high;  // a byte from 128 up comes before at
};

// Why a search over a run of lines stopped.
enum class RunStop : uint8_t {
  Found,    // at what it looks for: the line start, one of the bytes, a line that is not plain
  TextEnd,  // at a byte 26, which ends the text; for plain lines at the line that holds it
  RunEnd,   // at the end of the run; for plain lines also at a line the run cuts, not known plain or not
  Taken,    // for plain lines: after the last line taken, which began with a start or filled the room
  High,     // for plain lines whose rule does not take them: at a line that holds a byte from 128 up
};

// Where a search over a run of lines stopped, and why.
struct RunFound {
  size_t at;     // offset of the line start, byte or byte 26 it stopped at, or the end of the run
  size_t lines;  // line ends passed before at (for plain lines: the plain lines, after the last one taken)
  RunStop stop;
  size_t end = SIZE_MAX;  // for plain lines: the line-end byte of the line at at when the search met it, as it
                          // does where it may take lines and the line ends in the run
};

// What a line must not hold or begin with to be passed by skipPlainLines.
struct PlainLineBytes {
  uint8_t marks[3];   // bytes it does not hold
  uint8_t starts[2];  // bytes it does not begin with
  uint8_t eol;        // the line-end byte: CR, or LF in a Linux text file
  size_t width;       // the most bytes it holds before its line-end byte, or SIZE_MAX for any
  bool highTaken = true;  // a line that is not plain may be taken with a byte from 128 up in it
};

// The lines that are not plain that a run of plain lines goes on past, for the caller to read.
constexpr size_t MostPlainStops = 64;
struct PlainStops {
  size_t room;                   // how many it may take (none: the run stops at the first)
  size_t count;                  // taken
  size_t at[MostPlainStops];     // each one's start
  size_t end[MostPlainStops];    // its line-end byte
  size_t lines[MostPlainStops];  // the plain lines before it, after the one taken before
};

// One width's searches; eol is the line-end byte (CR, or LF in a Linux text file).
struct TextScan {
  // The first eol or byte 26 in p[0..n).
  LineEndFound (*findLineEnd)(const uint8_t* p, size_t n, uint8_t eol);
  // The eol bytes in p[0..n) before its first byte 26; zAt is that byte's offset, or n.
  size_t (*countLineEnds)(const uint8_t* p, size_t n, uint8_t eol, size_t& zAt);
  // From the line start pos: the next line start before end whose byte is first, stopping at a byte 26.
  // With CR line ends an LF right after a CR belongs to the line end; with LF ones a CR is a character.
  RunFound (*findLineStart)(const uint8_t* buf, size_t pos, size_t end, uint8_t first, uint8_t eol);
  // The first of the three bytes any (or a byte 26) in p[0..n), and the eol bytes before it.
  RunFound (*findByteOf)(const uint8_t* p, size_t n, const uint8_t* any, uint8_t eol);
  // From the line start pos: passes up to limit whole lines before end that are plain (at most width bytes,
  // none of marks, no byte from 128 up, no byte 26 and, with CR line ends, no LF but the one of a CR LF; not beginning
  // with one of starts), stopping at the first line that is not. With stops, a line that is not plain is
  // taken instead while there is room, where its line end (and the byte after it) lies before end, and
  // counts as one of the limit; the run ends after a line taken that begins with one of starts or fills
  // the room. A line that holds a byte 26 is never taken, nor, unless rule.highTaken, one that holds a
  // byte from 128 up: the run stops at it with TextEnd or High (for a line that holds both, either,
  // as they lie); without stops it may stop at such a line with Found, having looked no further.
  RunFound (*skipPlainLines)(const uint8_t* buf, size_t pos, size_t end, const PlainLineBytes& rule, size_t limit,
                             PlainStops* stops);

  // The bytes of line[0..n) (n at most MaxLineLength; read as a PaddedLine) that marks tells.
  LineBits (*markBytes)(const uint8_t* line, size_t n, const MarkBytes& marks);
  // Whether s[0..n) (read as a PaddedLine) holds one of the two bytes first and one of the two last.
  bool (*holdsBoth)(const uint8_t* s, size_t n, const uint8_t* first, const uint8_t* last);
  // The first i from from on with s[i] one of the two bytes first and s[i + gap] one of the two
  // last, i + gap below n (s read as a PaddedLine); n when there is none.
  size_t (*findPair)(const uint8_t* s, size_t n, size_t gap, const uint8_t* first, const uint8_t* last, size_t from);
};

// Writes the n bytes at to (16 < n <= 32): the first held (at most n) of the bytes at from, which
// are read as two blocks of 16, at 0 and n - 16, then spaces; as two stores of 16 there.
void CopyBlankedBytes(const char* from, size_t held, size_t n, uint8_t* to);

enum class TextScanWidth : uint8_t { Plain, Sse2, Avx2 };

// The searches of one width; null when this build or this CPU has no such width.
const TextScan* TextScanOf(TextScanWidth width);
// The searches the reading uses: the widest there is unless UseTextScanWidth chose.
const TextScan& ActiveTextScan();
// Makes the reading use the searches of width (tests of each path); false, changing nothing, when there are none.
bool UseTextScanWidth(TextScanWidth width);
// The AVX2 searches (built apart, for AVX2 code); null when this build has none.
const TextScan* Avx2TextScan();
