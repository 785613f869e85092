/*
 * Turns help text into HTML text, JavaScript string literals and file names, working byte by byte
 * and appending to the caller's string. Bytes from 80h up pass through the two UTF-8 functions,
 * apart from two line separators, so their input must already be UTF-8. Only AppendHtmlGlyphs
 * takes code page 437 and converts it.
 */
#include "exporter/html.h"

#include "exporter/pagetext.h"
#include "shared/lettercase.h"

namespace {

// The character reference of an HTML special character, or null.
const char* HtmlReference(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&#39;";
    default: return nullptr;
  }
}

}  // namespace

void AppendHtmlText(std::string& out, std::string_view utf8) {
  for (char c : utf8) {
    if (const char* ref = HtmlReference(c)) {
      out += ref;
    } else {
      out += c;
    }
  }
}

void AppendHtmlGlyphs(std::string& out, std::string_view bytes, size_t from, size_t to) {
  for (size_t i = from; i < to; i++) {
    const uint8_t ch = uint8_t(bytes[i]);
    if (IsActingByte(ch)) continue;
    if (const char* ref = HtmlReference(char(ch))) {
      out += ref;
    } else {
      AppendGlyph(out, ch);
    }
  }
}

void AppendJsString(std::string& out, std::string_view utf8) {
  static const char Hex[] = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < utf8.size(); i++) {
    const uint8_t c = uint8_t(utf8[i]);
    // U+2028 and U+2029 end a line in older JavaScript: E2 80 A8 and E2 80 A9.
    const bool separator = c == 0xE2 && i + 2 < utf8.size() && uint8_t(utf8[i + 1]) == 0x80 &&
                           (uint8_t(utf8[i + 2]) == 0xA8 || uint8_t(utf8[i + 2]) == 0xA9);
    if (separator) {
      out += uint8_t(utf8[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      // Skips two of the separator's three bytes; the loop's own step passes the third.
      i += 2;
    } else if (c == '\\' || c == '"') {
      out += '\\';
      out += char(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '&') {
      out += "\\u00";
      out += Hex[c >> 4];
      out += Hex[c & 15];
    } else {
      out += char(c);
    }
  }
  out += '"';
}

std::string SafeFileName(std::string_view name) {
  static const char Hex[] = "0123456789abcdef";
  std::string safe;
  for (char c : name) {
    const uint8_t b = uint8_t(c);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-') {
      safe += c;
    } else {
      // "_" is escaped too, as "_5f", so two different names never give the same result; "../"
      // becomes "_2e_2e_2f".
      safe += '_';
      safe += Hex[b >> 4];
      safe += Hex[b & 15];
    }
  }
  return safe.empty() ? "_" : safe;
}

std::string TakeFileName(FileNames& names, std::string_view prefix, std::string_view name, std::string_view suffix) {
  const std::string base = std::string(prefix) + SafeFileName(name);
  std::string candidate = base + std::string(suffix);
  // insert both tests and reserves the name. After "Keys", "keys" finds its small-letter form
  // taken and becomes "keys-2", keeping its own case.
  for (int n = 2; !names.taken.insert(AsciiSmall(candidate)).second; n++) {
    candidate = base + "-" + std::to_string(n) + std::string(suffix);
  }
  return candidate;
}
