#include "shared/textfile.h"

#include <algorithm>
#include <cstring>

#include "shared/bytesource.h"
#include "shared/textscan.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace {

// A line put together in a TextLineView from the pieces of it that the buffer held in turn.
// In a DOS file its first bytes go to held. In a Linux text file they go to raw as well, and
// held gets the line read from UTF-8; when a byte from 128 up turns out to fit no valid
// sequence, the line is its bytes after all.
struct LineAssembly {
  TextLineView& line;
  bool linuxText;
  int kept = 0;   // bytes in held (DOS) or raw (Linux)
  int shown = 0;  // characters in held read from UTF-8
  bool high = false;
  bool valid = true;
  Utf8Decoder utf8{};
  size_t seen = 0;     // bytes of the line added so far
  size_t started = 0;  // the offset in the line of the character under way ...
  uint8_t lead = 0;    // ... and its first byte

  void Keep(char* to, int& count, const uint8_t* p, size_t n) {
    size_t take = std::min(n, size_t(MaxLineLength - count));
    std::memcpy(to + count, p, take);
    count += int(take);
  }
  void Show(const char* s, int n) {
    for (int i = 0; i < n && shown < MaxLineLength; i++) line.held[shown++] = s[i];
  }
  void ShowChar(char32_t c) {
    if (shown >= MaxLineLength) return;
    Cp437Reading r = ReadAsCp437(c);
    if (r.unknown) {
      line.unknownColumn[line.unknownCount] = uint8_t(shown + 1);
      line.unknownChar[line.unknownCount] = c;
      line.unknownCount++;
    }
    Show(r.bytes, r.length);
  }
  // The character started by the byte at offset started is no UTF-8: the line is its bytes.
  void Fail() {
    valid = false;
    line.notUtf8Column = long(started) + 1;
    line.notUtf8Byte = lead;
  }
  void Decode(uint8_t b, size_t at) {
    if (!utf8.InCharacter()) {
      started = at;
      lead = b;
    }
    switch (utf8.Feed(b)) {
      case Utf8Decoder::Char:
        if (b < 0x80) {
          Show(reinterpret_cast<const char*>(&b), 1);
        } else {
          ShowChar(utf8.codePoint);
        }
        return;
      case Utf8Decoder::More: return;
      case Utf8Decoder::Bad: Fail(); return;
    }
  }
  // Adds the next n bytes of the line; hasHigh says whether one of them is from 128 up.
  void Add(const uint8_t* p, size_t n, bool hasHigh) {
    if (!linuxText) {
      Keep(line.held, kept, p, n);
      return;
    }
    Keep(line.raw, kept, p, n);
    high |= hasHigh;
    const size_t at = seen;
    seen += n;
    if (!valid || n == 0) return;
    if (!hasHigh) {
      if (utf8.InCharacter()) {
        Fail();
        return;
      }
      Show(reinterpret_cast<const char*>(p), int(std::min(n, size_t(MaxLineLength))));
      return;
    }
    for (size_t i = 0; i < n && valid; i++) Decode(p[i], at + i);
  }
  std::string_view Finish() {
    if (!linuxText) return std::string_view(line.held, size_t(kept));
    if (valid && utf8.InCharacter()) Fail();
    if (high && valid) {
      line.fromUtf8 = true;
      return std::string_view(line.held, size_t(shown));
    }
    line.unknownCount = 0;
    std::memcpy(line.held, line.raw, size_t(kept));
    return std::string_view(line.held, size_t(kept));
  }
};

}  // namespace

// Moves past the rest of the line the window starts in.
static void SkipRestOfLine(TextFile& file) {
  const TextScan& scan = ActiveTextScan();
  while (NextBytes(file)) {
    const ByteWindow w = SearchWindow(file);
    LineEndFound f = scan.findLineEnd(w.bytes, w.size, LineEnd(file));
    if (f.at == w.size) {
      Advance(file, w.size);
      continue;
    }
    PassLineEndOrTextEnd(file, f.at);
    return;
  }
}

// ReadTextLineView for all but the common case: the buffer read to its end, a CR in the last
// byte of the buffer, a byte 26, a line read from UTF-8, or a line that does not lie whole in
// the buffer, which is put together in held (the next block is read over it). Kept apart so
// that the common case stays small.
[[gnu::noinline]] static bool ReadViewSlowly(TextFile& file, TextLineView& line) {
  line.text = {};
  if (!HaveText(file)) return false;
  const TextScan& scan = ActiveTextScan();
  const uint8_t eol = LineEnd(file);
  LineAssembly assembly{line, eol == LF};
  for (;;) {
    const ByteWindow w = Window(file);
    LineEndFound f = scan.findLineEnd(w.bytes, w.size, eol);
    assembly.Add(w.bytes, f.at, f.high);
    if (f.at < w.size) {
      PassLineEndOrTextEnd(file, f.at);
      break;
    }
    Advance(file, w.size);
    if (!Refill(file)) break;  // the last line has no line end
  }
  line.text = assembly.Finish();
  return true;
}

bool ReadTextLineView(TextFile& file, TextLineView& line) {
  line.fromUtf8 = false;
  line.notUtf8Column = 0;
  line.unknownCount = 0;
  const ByteWindow w = Window(file);
  if (w.size > 0) {
    const uint8_t eol = LineEnd(file);
    LineEndFound f = ActiveTextScan().findLineEnd(w.bytes, w.size, eol);
    // A CR LF's LF must be in the window too, and a UTF-8 line is read into held.
    bool whole = eol == LF ? !f.high : f.at + 1 < w.size;
    if (f.at < w.size && w.bytes[f.at] == eol && whole) {
      Advance(file, f.at + (eol == CR && w.bytes[f.at + 1] == LF ? 2 : 1));
      line.text = std::string_view(reinterpret_cast<const char*>(w.bytes), std::min(f.at, size_t(MaxLineLength)));
      return true;
    }
  }
  return ReadViewSlowly(file, line);
}

bool ReadTextLine(TextFile& file, std::string& line) {
  TextLineView view;
  bool got = ReadTextLineView(file, view);
  line.assign(view.text);
  return got;
}

// Moves past the next n line ends of the window, which holds at least n of them.
static void PassLineEnds(TextFile& file, size_t n) {
  const uint8_t eol = LineEnd(file);
  const ByteWindow w = Window(file);
  const uint8_t* p = w.bytes;
  const uint8_t* end = w.bytes + w.size;
  // Many line ends go by counting, a stretch at a time, rather than one search each.
  constexpr size_t Stretch = 2048;
  while (n > 32 && size_t(end - p) > Stretch) {
    size_t zAt = 0;
    size_t ends = ActiveTextScan().countLineEnds(p, Stretch, eol, zAt);
    if (ends >= n) break;
    n -= ends;
    p += Stretch;
  }
  for (; n > 1; n--) p = static_cast<const uint8_t*>(std::memchr(p, eol, size_t(end - p))) + 1;
  const uint8_t* last = static_cast<const uint8_t*>(std::memchr(p, eol, size_t(end - p)));
  PassLineEnd(file, size_t(last - w.bytes));
}

static void SkipLines(TextFile& file, long n) {
  const TextScan& scan = ActiveTextScan();
  while (n > 0 && NextBytes(file)) {
    // Every line-end byte ends exactly one line (a LF after a CR is part of that line end),
    // so whole blocks with fewer line ends than are left to skip go by counting.
    const ByteWindow w = SearchWindow(file);
    size_t zAt = w.size;
    size_t ends = scan.countLineEnds(w.bytes, w.size, LineEnd(file), zAt);
    // The text ends at a byte 26: the window ends there too.
    if (zAt < w.size) EndTextIn(file, zAt);
    if (ends < size_t(n)) {
      n -= long(ends);
      Advance(file, zAt);
      continue;
    }
    PassLineEnds(file, size_t(n));
    n = 0;
  }
}

void SkipTextLines(TextFile& file, long n) {
  WatchingTheMap(file, 0, [&] {
    SkipLines(file, n);
    return 0;
  });
}

static long SkipToLineStart(TextFile& file, uint8_t first, long limit) {
  const TextScan& scan = ActiveTextScan();
  long skipped = 0;
  while (skipped < limit && NextBytes(file)) {
    if (Window(file).bytes[0] == first) break;
    const uint8_t eol = LineEnd(file);
    const ByteWindow w = SearchWindow(file);
    size_t end = w.size;
    RunFound found = scan.findLineStart(w.bytes, 0, end, first, eol);
    if (found.stop == RunStop::TextEnd) {
      EndTextIn(file, found.at);
      end = found.at;
    }
    size_t room = size_t(limit - skipped);
    if (found.lines > room) {
      PassLineEnds(file, room);
      skipped = limit;
    } else if (found.at < end) {
      Advance(file, found.at);
      skipped += long(found.lines);
      break;
    } else if (found.lines > 0) {
      // Every line end searched is passed: on to the byte after the last one.
      const void* last = memrchr(w.bytes, eol, end);
      PassLineEnd(file, size_t(static_cast<const uint8_t*>(last) - w.bytes));
      skipped += long(found.lines);
    } else if (end > 0) {
      // The line runs on past the search: it ends at the next line end or at the end of the text.
      skipped++;
      Advance(file, end);
      SkipRestOfLine(file);
    }
  }
  return skipped;
}

// True when the line that holds at, in the window, ends in it, with the LF of a CR LF.
static bool LineEndsInWindow(const TextFile& file, const uint8_t* at) {
  const ByteWindow w = Window(file);
  const uint8_t* end = w.bytes + w.size;
  const void* e = std::memchr(at, LineEnd(file), size_t(end - at));
  return e && (LineEnd(file) == LF || static_cast<const uint8_t*>(e) + 1 < end);
}

static long SkipToLineHolding(TextFile& file, const uint8_t (&any)[3], long limit) {
  const TextScan& scan = ActiveTextScan();
  long skipped = 0;
  while (skipped < limit && NextBytes(file)) {
    const uint8_t eol = LineEnd(file);  // known once the first block is read
    const ByteWindow w = SearchWindow(file);
    size_t n = w.size;
    // A CR LF split by the end of the buffer is passed in the mapping, which holds both.
    if (eol == CR && n > 0 && w.bytes[n - 1] == CR && MappedAfterWindow(file)) n--;
    RunFound found = scan.findByteOf(w.bytes, n, any, eol);
    if (found.stop == RunStop::TextEnd) EndTextIn(file, found.at);
    size_t room = size_t(limit - skipped);
    if (found.lines >= room) {
      PassLineEnds(file, room);
      skipped = limit;
      break;
    }
    if (found.lines > 0) {
      // On to the start of the line the search stopped in: past the last line end before it.
      const void* last = memrchr(w.bytes, eol, found.at);
      PassLineEnd(file, size_t(static_cast<const uint8_t*>(last) - w.bytes));
      skipped += long(found.lines);
    }
    if (found.at < n) {
      // A byte found or the text's end stops the skip at the start of its line. A line that the
      // window does not hold whole is found again where more of it is at hand, from which it is read.
      if (found.stop == RunStop::TextEnd || LineEndsInWindow(file, w.bytes + found.at)) break;
      if (!MoreOfLineAhead(file, w.bytes + n)) break;
      continue;
    }
    if (found.lines > 0) continue;
    // The line runs on past the search: the caller reads it unless more of it is at hand, since
    // its start would be lost.
    if (!MoreOfLineAhead(file, w.bytes + n)) break;
  }
  return skipped;
}

long SkipPlainLinesWithin(TextFile& file, const LineTest& test, long limit, PlainStops* stops, PlainSkipStop& where) {
  const TextScan& scan = ActiveTextScan();
  long skipped = 0;
  where = {{nullptr, 0}, SIZE_MAX, 0, false, false, false};
  // A search is due, however many lines may be passed, first and where one cut the line at pos:
  // it tells that line's end.
  bool due = true;
  while ((due || skipped < limit) && NextBytes(file)) {
    due = false;
    // A Linux text file's line with a byte from 128 up is read from UTF-8, not copied.
    const uint8_t eol = LineEnd(file);
    const PlainLineBytes bytes{
        {test.bytes[0], test.bytes[1], test.bytes[2]}, {test.starts[0], test.starts[1]}, eol, test.width, eol == CR};
    const ByteWindow w = SearchWindow(file);
    RunFound found = scan.skipPlainLines(w.bytes, 0, w.size, bytes, size_t(limit - skipped), stops);
    Advance(file, found.at);
    where.searched = w;
    where.lineEnd = found.end == SIZE_MAX ? SIZE_MAX : found.end - found.at;
    where.seen = w.size - found.at;
    where.textEnd = found.stop == RunStop::TextEnd;
    where.high = found.stop == RunStop::High;
    if (stops && stops->count > 0) {
      // The caller copies them out before the window moves on.
      stops->lines[0] += size_t(skipped);
      where.taken = found.stop == RunStop::Taken;
      return long(found.lines);
    }
    skipped += long(found.lines);
    if (found.stop != RunStop::RunEnd) break;
    if (found.at == w.size) continue;
    // The line at pos runs on past the search: it is searched again from its start where more of
    // it is at hand, else the caller reads it.
    if (!MoreOfLineAhead(file, w.bytes + w.size)) break;
    where.seen = 0;  // the window may be another
    due = true;
  }
  return skipped;
}

long SkipLinesUntil(TextFile& file, const LineTest& test, long limit) {
  return WatchingTheMap(file, 0L, [&] {
    PlainSkipStop stop;
    switch (test.kind) {
      case LineTest::BeginsWith: return SkipToLineStart(file, test.bytes[0], limit);
      case LineTest::Holds: return SkipToLineHolding(file, test.bytes, limit);
      case LineTest::NotPlain: break;
    }
    return SkipPlainLinesWithin(file, test, limit, nullptr, stop);
  });
}
