// Reads an arbitrary help source line by line (copied and as views), skipping
// lines by count and to a first character, and as a topic page; takes the
// page's link markers out and draws it: no crash, and lines, page and related
// items as a plain reading of the file format gives them.
//
// Input: one byte choosing the topic's LineNo (its bit 6: the skips run over a mapping
// of the file, a page at a time, however small it is), one byte choosing the buffer size
// for the line-by-line reading (small sizes cut lines and line ends at block edges; with
// the mapping also the length of a search over it), the byte that lines are skipped to
// (the builder's "#"), then the help source.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "fuzz/fuzz_backend.h"
#include "fuzz/fuzz_dir.h"
#include "shared/links.h"
#include "shared/textfile.h"
#include "text/cp437.h"
#include "viewer/pagelines.h"

namespace {

// A Linux text file's line read from UTF-8 into code page 437 when every byte from 128 up is
// part of a valid sequence; else the line's bytes.
std::string ReadUtf8Line(const uint8_t* p, size_t n) {
  std::string out;
  for (size_t i = 0; i < n;) {
    uint8_t b = p[i];
    if (b < 0x80) {
      out += char(b);
      i++;
      continue;
    }
    // F8h to FFh lead nothing; F5h to F7h lead past 10FFFFh, C0h and C1h only overlong forms.
    size_t len = b >= 0xF8 ? 0 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    if (len == 0 || i + len > n) return std::string(reinterpret_cast<const char*>(p), n);
    char32_t cp = b & (0xFF >> (len + 1));
    for (size_t k = 1; k < len; k++) {
      if ((p[i + k] & 0xC0) != 0x80) return std::string(reinterpret_cast<const char*>(p), n);
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return std::string(reinterpret_cast<const char*>(p), n);
    }
    Cp437Reading r = ReadAsCp437(cp);
    out.append(r.bytes, r.length);
    i += len;
  }
  return out;
}

// The lines of a help source. A DOS file: CR LF or a lone CR ends a line. A Linux text file
// (LF and no CR in the first 18432 bytes before a byte 26): LF ends a line, a leading byte
// order mark is dropped, lines are read from UTF-8. Byte 26 ends the text, a line keeps its
// first 80 characters. firsts gets the byte each line begins with in the file (the line end
// of an empty line).
std::vector<std::string> PlainLines(const uint8_t* p, size_t n, std::vector<uint8_t>& firsts) {
  const void* z = std::memchr(p, 26, n);
  size_t end = z ? size_t(static_cast<const uint8_t*>(z) - p) : n;
  size_t block = end < size_t(HelpTextBufferSize) ? end : size_t(HelpTextBufferSize);
  bool linuxText = std::memchr(p, 10, block) && !std::memchr(p, 13, block);
  uint8_t eol = linuxText ? 10 : 13;
  std::vector<std::string> lines;
  size_t i = linuxText && end >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF ? 3 : 0;
  while (i < end) {
    size_t j = i;
    while (j < end && p[j] != eol) j++;
    std::string line =
        linuxText ? ReadUtf8Line(p + i, j - i) : std::string(reinterpret_cast<const char*>(p + i), j - i);
    if (line.size() > size_t(MaxLineLength)) line.resize(size_t(MaxLineLength));
    lines.push_back(line);
    firsts.push_back(p[i]);
    if (j < end) {
      j++;
      if (!linuxText && j < end && p[j] == 10) j++;
    }
    i = j;
  }
  return lines;
}

int32_t LineNoFrom(uint8_t b) {
  if (b == 0xFF) return -1;
  if (b == 0xFE) return INT32_MAX;
  return b % 64;
}

struct PlainItem {
  std::string word;
  uint8_t kind;
};

// Takes the markers out of lines as the link rules say, collecting up to 10 items.
std::vector<PlainItem> PlainLinks(std::vector<std::string>& lines) {
  std::vector<PlainItem> items;
  int counter = 0;
  for (std::string& line : lines) {
    for (uint8_t kind = 1; kind <= 4; kind++) {
      char marker = char(LinkMarkers[kind]);
      size_t p1 = line.find(marker);
      if (p1 == std::string::npos) continue;
      line.erase(p1, 1);
      size_t p2 = line.find(marker, p1);
      if (p2 == std::string::npos) {
        line.insert(p1, 1, marker);
        continue;
      }
      line.erase(p2, 1);
      if (++counter <= MaxRelatedItems) items.push_back({PadTopicName(line.substr(p1, p2 - p1)), kind});
    }
  }
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InstallFuzzBackend();
  if (size < 3) return 0;
  TopicEntry entry;
  entry.Name.Set(PadTopicName("Fuzz"));
  entry.LineNo = LineNoFrom(data[0]);
  size_t bufferSize = data[1] == 0 ? size_t(HelpTextBufferSize) : data[1];
  SetTextMapSizes(data[0] & 0x40 ? TextMapSizes{1, size_t(data[1] & 3) << 13, 0, size_t(data[1]) * 16 + 1} : DefaultTextMapSizes);
  uint8_t first = data[2];
  const uint8_t* text = data + 3;
  size_t textSize = size - 3;
  static const std::string stem = FuzzPath("F");
  WriteFuzzFile(stem + ".Hlp", text, textSize);
  std::vector<uint8_t> firsts;
  std::vector<std::string> plain = PlainLines(text, textSize, firsts);
  static uint8_t buffer[HelpTextBufferSize];

  // Line by line through a buffer of the chosen size.
  TextFile file;
  if (OpenTextFile(file, stem + ".Hlp", buffer, bufferSize)) std::abort();
  std::string line;
  for (const std::string& expected : plain) {
    if (AtEndOfText(file) || !ReadTextLine(file, line) || line != expected) std::abort();
  }
  if (!AtEndOfText(file) || ReadTextLine(file, line) || !line.empty()) std::abort();
  CloseTextFile(file);

  // Again, some lines (by a pattern of bits) as views into the buffer.
  if (OpenTextFile(file, stem + ".Hlp", buffer, bufferSize)) std::abort();
  TextLineView view;
  uint8_t pattern = uint8_t(data[0] ^ 0xAA);
  for (size_t n = 0; n < plain.size(); n++) {
    if (pattern >> (n % 8) & 1) {
      if (!ReadTextLineView(file, view) || view.text != plain[n]) std::abort();
    } else if (!ReadTextLine(file, line) || line != plain[n]) {
      std::abort();
    }
  }
  if (ReadTextLineView(file, view) || !view.text.empty()) std::abort();
  CloseTextFile(file);

  // Skipping lines, then reading the next one.
  long skip = entry.LineNo;
  if (OpenTextFile(file, stem + ".Hlp", buffer, bufferSize)) std::abort();
  SkipTextLines(file, skip);
  size_t next = skip < 0 ? 0 : size_t(skip);
  bool more = ReadTextLine(file, line);
  if (more != (next < plain.size()) || (more && line != plain[next])) std::abort();
  CloseTextFile(file);

  // Skipping to the lines that begin with first, with limits large and small, and
  // reading each such line.
  if (OpenTextFile(file, stem + ".Hlp", buffer, bufferSize)) std::abort();
  constexpr long limits[] = {1000000, 1, 0, 3, 2, 1000000, 7};
  size_t at = 0;
  for (size_t round = data[0];; round++) {
    long limit = limits[round % (sizeof limits / sizeof limits[0])];
    size_t lines = 0;
    while (at + lines < plain.size() && lines < size_t(limit) && firsts[at + lines] != first) lines++;
    if (SkipLinesUntil(file, LineBeginningWith(first), limit) != long(lines)) std::abort();
    at += lines;
    if (at == plain.size()) break;
    if (!ReadTextLine(file, line) || line != plain[at]) std::abort();
    at++;
  }
  if (!AtEndOfText(file) || SkipLinesUntil(file, LineBeginningWith(first), 10) != 0) std::abort();
  CloseTextFile(file);

  // The topic's page: the lines after its header up to "!#", 25 at most.
  PageLines page;
  if (ReadTopicLines(stem, buffer, entry, file, page)) std::abort();
  CloseTextFile(file);
  std::vector<std::string> body;
  for (size_t n = next; n < plain.size() && plain[n] != "!#"; n++) {
    if (body.size() < size_t(MaxPageLines)) body.push_back(plain[n]);
  }
  if (page.count != int32_t(body.size())) std::abort();
  for (int n = 1; n <= page.count; n++) {
    if (page.lines[n].Str() != body[size_t(n - 1)]) std::abort();
  }

  RelatedList list;
  uint8_t items = CollectLinks(page, list);
  std::vector<PlainItem> expected = PlainLinks(body);
  if (items != list.count || items != expected.size()) std::abort();
  for (int n = 1; n <= page.count; n++) {
    if (page.lines[n].Str() != body[size_t(n - 1)]) std::abort();
  }
  for (int i = 1; i <= items; i++) {
    const RelatedItem& item = list.items[i];
    if (item.word.Str() != expected[size_t(i - 1)].word || item.kind != expected[size_t(i - 1)].kind) std::abort();
    std::string stem8 = ItemFileStem(item);
    if (stem8.size() > 8 || stem8.find(' ') != std::string::npos ||
        item.word.Str().compare(0, stem8.size(), stem8) != 0)
      std::abort();
  }

  ResetConsole();
  DrawPageWindow(entry, page);
  PresentScreen();
  return 0;
}
