/*
 * Converts page lines from code page 437 to UTF-8, cutting each at ShownLength before its bytes
 * are turned into glyphs.
 */
#include "exporter/pagetext.h"

#include "text/cp437.h"

size_t ShownLength(std::string_view line) {
  size_t n = line.size();
  while (n > 0) {
    uint8_t ch = uint8_t(line[n - 1]);
    // Tests the glyph, not byte 20h, as bytes 0 and FFh show as blanks too. "end", two blanks,
    // byte 7 and a blank give 3.
    if (!IsActingByte(ch) && Cp437CodePoint(ch) != U' ') break;
    n--;
  }
  return n;
}

void AppendGlyph(std::string& out, uint8_t ch) { out += Cp437Glyph(ch); }

void AppendShownText(std::string& out, std::string_view line) {
  const size_t n = ShownLength(line);
  for (size_t i = 0; i < n; i++) {
    uint8_t ch = uint8_t(line[i]);
    if (!IsActingByte(ch)) AppendGlyph(out, ch);
  }
}

std::string ShownText(std::string_view line) {
  std::string out;
  AppendShownText(out, line);
  return out;
}

void AppendPageText(std::string& out, const PageLines& page) {
  // Lines are numbered from 1.
  for (int j = 1; j <= page.count; j++) {
    const PString<80>& line = page.lines[size_t(j)];
    AppendShownText(out, line.View());
    out += '\n';
  }
}
