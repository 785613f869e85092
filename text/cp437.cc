/*
 * Turns code page 437 bytes into UTF-8 and code points into code page bytes, using tables worked
 * out at compile time. The glyph list gives the UTF-8 table directly. Its upper part joined with
 * Extra gives a table sorted by code point, which ReadAsCp437 searches. The set behind
 * IsStandInByte is drawn from that same table, so a new entry in Extra reaches both.
 */
#include "text/cp437.h"

#include <algorithm>
#include <array>

namespace {

struct Utf8Glyph {
  char bytes[4];
  uint8_t length;
};

// Has no four-byte form, so cp must not exceed FFFFh. The house, 2302h, takes the last branch and
// becomes E2 8C 82.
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

namespace {

struct Entry {
  char32_t cp;
  char text[4];  // the bytes it reads as, at most three, ended by a NUL
};

// Characters the code page shows under another code point (the PC's font has one glyph
// for both), and the plain stand-ins for common characters it lacks.
constexpr Entry Extra[] = {
    {0x00A0, " "},    {0x00A9, "(c)"},  {0x00AD, "-"},    {0x00AE, "(R)"},  {0x00B4, "'"},    {0x00D7, "x"},
    {0x02C6, "^"},    {0x02DC, "~"},    {0x03B2, "\xE1"}, {0x03BC, "\xE6"}, {0x03D5, "\xED"}, {0x2002, " "},
    {0x2003, " "},    {0x2009, " "},    {0x200A, " "},    {0x2010, "-"},    {0x2011, "-"},    {0x2012, "-"},
    {0x2013, "-"},    {0x2014, "-"},    {0x2015, "-"},    {0x2018, "'"},    {0x2019, "'"},    {0x201A, "'"},
    {0x201C, "\""},   {0x201D, "\""},   {0x201E, "\""},   {0x2022, "\xF9"}, {0x2026, "..."},  {0x202F, " "},
    {0x2032, "'"},    {0x2033, "\""},   {0x2039, "<"},    {0x203A, ">"},    {0x2122, "TM"},   {0x2126, "\xEA"},
    {0x2205, "\xED"}, {0x2208, "\xEE"}, {0x2211, "\xE4"}, {0x2212, "-"},
};

// FFh is left out: it shows as a blank, and an entry for it would make a blank read as FFh.
constexpr size_t OwnCount = 0xFF - 0x7F;  // the house and 80h-FEh
constexpr size_t TableSize = OwnCount + std::size(Extra);

constexpr std::array<Entry, TableSize> MakeTable() {
  std::array<Entry, TableSize> t{};
  size_t n = 0;
  for (int b = 0x7F; b < 0xFF; b++) t[n++] = Entry{Cp437Glyphs[b], {char(b), 0, 0, 0}};
  for (const Entry& e : Extra) t[n++] = e;
  // The glyphs come in byte order, not code point order, and the binary search needs the latter.
  std::sort(t.begin(), t.end(), [](const Entry& a, const Entry& b) { return a.cp < b.cp; });
  return t;
}

// Every code point the reading knows, in order.
constexpr std::array<Entry, TableSize> Table = MakeTable();

// Comparing neighbours is enough because the table is sorted. Adding a character to Extra that the
// glyphs already cover stops the build.
constexpr bool EachOnce() {
  for (size_t i = 1; i < TableSize; i++) {
    if (Table[i - 1].cp == Table[i].cp) return false;
  }
  return true;
}
static_assert(EachOnce(), "a code point with two readings");

}  // namespace

Cp437Reading ReadAsCp437(char32_t cp) {
  const Entry* at =
      std::lower_bound(Table.begin(), Table.end(), cp, [](const Entry& e, char32_t c) { return e.cp < c; });
  // This answer stands when the search finds nothing. That includes ASCII code points, which have
  // no entries: 'A' comes back as an unknown '?'.
  Cp437Reading r{{'?', 0, 0}, 1, true};
  if (at != Table.end() && at->cp == cp) {
    r.unknown = false;
    r.length = 0;
    while (r.length < 3 && at->text[r.length]) {
      r.bytes[r.length] = at->text[r.length];
      r.length++;
    }
  }
  return r;
}

namespace {

struct StandInBytes {
  bool given[128] = {};
  constexpr StandInBytes() {
    // The question mark comes from the answer for unknown characters, not from an entry, so it is
    // set by hand.
    given[uint8_t('?')] = true;
    for (const Entry& e : Table) {
      for (int i = 0; i < 3 && e.text[i]; i++) {
        if (uint8_t(e.text[i]) < 0x80) given[uint8_t(e.text[i])] = true;
      }
    }
  }
};
constexpr StandInBytes StandIns;

}  // namespace

// The range test comes first because given has only 128 places.
bool IsStandInByte(uint8_t ch) { return ch < 0x80 && StandIns.given[ch]; }
