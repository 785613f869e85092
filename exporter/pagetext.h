// Page lines as plain UTF-8 text, as the page view shows them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/page.h"

// True for the bytes the console acts on instead of showing them: 7, 8, 10 and 13.
inline bool IsActingByte(uint8_t ch) { return ch == 7 || ch == 8 || ch == 10 || ch == 13; }
// How many bytes of line are shown: up to its last byte that shows as other than a blank,
// the acting bytes not counted as shown.
size_t ShownLength(std::string_view line);
// Appends the UTF-8 glyph of code page 437 byte ch.
void AppendGlyph(std::string& out, uint8_t ch);
// Appends line (code page 437) as the page shows it: the glyphs of its bytes up to ShownLength,
// without the acting bytes.
void AppendShownText(std::string& out, std::string_view line);
// line as the page shows it (AppendShownText).
std::string ShownText(std::string_view line);
// Appends page's lines as the page shows them, each ended by "\n".
void AppendPageText(std::string& out, const PageLines& page);
