#include "console/visible.h"

#include "text/utf8.h"

namespace {

// Bytes at the front of text that are shown as they are (0 when the first byte is escaped).
size_t ShownAsIs(std::string_view text, TextBytes bytes) {
  const uint8_t lead = uint8_t(text[0]);
  if (lead < 0x80) return lead >= 0x20 && lead != 0x7F && !(lead == '\\' && bytes == TextBytes::HelpText);
  if (bytes == TextBytes::HelpText) return 0;
  Utf8Char ch = DecodeUtf8(text);
  // A UTF-8-encoded C1 control acts on terminals as its raw byte would.
  if (ch.status != Utf8Char::Whole || ch.codePoint <= 0x9F) return 0;
  return ch.length;
}

}  // namespace

void AppendVisible(std::string& out, std::string_view text, TextBytes bytes) {
  static const char hex[] = "0123456789ABCDEF";
  while (!text.empty()) {
    size_t n = ShownAsIs(text, bytes);
    if (n > 0) {
      out.append(text.substr(0, n));
      text.remove_prefix(n);
      continue;
    }
    const uint8_t b = uint8_t(text[0]);
    const char escaped[4] = {'\\', 'x', hex[b >> 4], hex[b & 15]};
    out.append(escaped, 4);
    text.remove_prefix(1);
  }
}

std::string Visible(std::string_view text, TextBytes bytes) {
  std::string out;
  out.reserve(text.size());
  AppendVisible(out, text, bytes);
  return out;
}

bool IsVisible(std::string_view text, TextBytes bytes) {
  while (!text.empty()) {
    size_t n = ShownAsIs(text, bytes);
    if (n == 0) return false;
    text.remove_prefix(n);
  }
  return true;
}
