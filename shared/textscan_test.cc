/*
 * Checks the searches for padded lines, the runs of plain lines and CopyBlankedBytes. The first
 * two tests share RandomLines: one compares the vector widths with the plain width, the other
 * holds the plain width to the rules written out byte by byte, so that together they tie the line
 * searches of a vector width to those rules. The two tests of skipPlainLines build their own texts
 * and ask the same fixed answers of each width, passing over a width for which TextScanOf gives
 * null.
 */
#include "shared/textscan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Lines of every length up to MaxLineLength, in padded rooms full of what the line's bytes are
// made of, so that a width that reads past the line or places a block's bits wrongly is seen.
struct LineCase {
  PaddedLine room;
  // From 0 to MaxLineLength; the bytes of room from here on still hold letters of the alphabet,
  // which no search may report.
  size_t length;
};

// The generator is the caller's and starts from a fixed seed, so a failing line comes up again on
// the next run.
std::vector<LineCase> RandomLines(std::mt19937& rng) {
  const uint8_t alphabet[] = {'a', 'b', 'A', 'B', '@', '^', '~', '\n', 26, 0x92, 0xC9, ' '};
  std::vector<LineCase> lines;
  for (int round = 0; round < 40; round++) {
    for (size_t length = 0; length <= size_t(MaxLineLength); length++) {
      LineCase c;
      for (char& b : c.room.bytes) b = char(alphabet[rng() % sizeof alphabet]);
      // Mostly plain letters, so that the first match is seldom at the start.
      for (size_t i = 0; i < length; i++) {
        // About three bytes in four become one of x, y, z and w, which are in none of the sets
        // these tests search for.
        if (rng() % 4 != 0) c.room.bytes[i] = char("xyzw"[rng() % 4]);
      }
      c.length = length;
      lines.push_back(c);
    }
  }
  return lines;
}

const uint8_t* Bytes(const LineCase& c) { return reinterpret_cast<const uint8_t*>(c.room.bytes); }

// Every width the build and the CPU have gives what the plain one gives.
TEST(TextScan, LineKernelsAgreeWithThePlainWidth) {
  const TextScan& plain = *TextScanOf(TextScanWidth::Plain);
  std::mt19937 rng(2718);
  const std::vector<LineCase> lines = RandomLines(rng);
  // The pair is ^ (5Eh) and ~ (7Eh), which differ only in 20h: a byte is one of them when setting
  // 20h in it gives 7Eh.
  const MarkBytes marks = {{'\n', '@'}, 0x20, '~'};
  const uint8_t first[2] = {'a', 'A'};
  const uint8_t last[2] = {'b', 'B'};
  // Counts the vector widths compared, so that a run with none is reported as skipped and not as
  // passed.
  int widths = 0;
  for (TextScanWidth width : {TextScanWidth::Sse2, TextScanWidth::Avx2}) {
    const TextScan* scan = TextScanOf(width);
    if (!scan) continue;
    widths++;
    SCOPED_TRACE(int(width));
    for (const LineCase& c : lines) {
      SCOPED_TRACE(testing::PrintToString(std::string(c.room.bytes, c.length)));
      const LineBits want = plain.markBytes(Bytes(c), c.length, marks);
      const LineBits got = scan->markBytes(Bytes(c), c.length, marks);
      ASSERT_EQ(got.low, want.low);
      ASSERT_EQ(got.high, want.high);
      ASSERT_EQ(scan->holdsBoth(Bytes(c), c.length, first, last), plain.holdsBoth(Bytes(c), c.length, first, last));
      // A gap of 0 asks both sets of the same byte, which none can meet, and a gap of 29 is
      // answered with n at once for lines of 29 bytes or fewer.
      for (size_t gap : {size_t(0), size_t(1), size_t(5), size_t(29)}) {
        // Steps of 7 begin the blocks at uneven offsets; from may also lie past the last possible
        // start, or be the length itself, where the answer is n.
        for (size_t from = 0; from <= c.length; from += 7) {
          ASSERT_EQ(scan->findPair(Bytes(c), c.length, gap, first, last, from),
                    plain.findPair(Bytes(c), c.length, gap, first, last, from))
              << "gap " << gap << " from " << from;
        }
      }
    }
  }
  if (widths == 0) GTEST_SKIP() << "no vector width in this build";
}

// The plain width against the rules, byte by byte.
TEST(TextScan, PlainLineKernelsKeepTheirRules) {
  const TextScan& plain = *TextScanOf(TextScanWidth::Plain);
  std::mt19937 rng(1618);
  const MarkBytes marks = {{'\n', '@'}, 0x20, '~'};
  const uint8_t first[2] = {'a', 'A'};
  const uint8_t last[2] = {'b', 'B'};
  for (const LineCase& c : RandomLines(rng)) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.room.bytes, c.length)));
    const uint8_t* s = Bytes(c);
    const LineBits bits = plain.markBytes(s, c.length, marks);
    bool anyFirst = false, anyLast = false;
    // Goes on past the line to all 128 bits: those from length on must be clear although the room
    // holds marked bytes there.
    for (size_t i = 0; i < 128; i++) {
      const uint8_t b = s[i];
      const bool marked = i < c.length && (b >= 0x80 || b == '\n' || b == '@' || b == '^' || b == '~');
      ASSERT_EQ(((i < 64 ? bits.low >> i : bits.high >> (i - 64)) & 1) != 0, marked) << "byte " << i;
      if (i < c.length) {
        anyFirst |= b == 'a' || b == 'A';
        anyLast |= b == 'b' || b == 'B';
      }
    }
    ASSERT_EQ(plain.holdsBoth(s, c.length, first, last), anyFirst && anyLast);
    for (size_t gap : {size_t(0), size_t(3)}) {
      size_t want = c.length;
      // Written as a sum because length - gap would wrap round for a line shorter than the gap.
      // With no pair, want stays at the length, the answer for none.
      for (size_t i = 0; i + gap < c.length; i++) {
        if ((s[i] == 'a' || s[i] == 'A') && (s[i + gap] == 'b' || s[i + gap] == 'B')) {
          want = i;
          break;
        }
      }
      ASSERT_EQ(plain.findPair(s, c.length, gap, first, last, 0), want) << "gap " << gap;
    }
  }
}

// A plain-line run takes no line that holds a byte 26 (it stops there with TextEnd), nor, where the
// rule says so, one that holds a byte from 128 up, wherever the byte and the line lie among the
// blocks; every width alike.
TEST(TextScan, PlainLinesAreNotTakenWithAByte26OrAHighByte) {
  // A line with byte planted in it and what the run must do with it. stop is compared only where
  // the line is not taken; a run that takes it goes on to the header and ends there with Taken.
  struct Case {
    uint8_t byte;
    bool highTaken;
    bool taken;
    RunStop stop;
  };
  const Case cases[] = {
      {26, true, false, RunStop::TextEnd},
      {26, false, false, RunStop::TextEnd},
      {0xC9, false, false, RunStop::High},
      {0xC9, true, true, RunStop::Found},
  };
  for (TextScanWidth width : {TextScanWidth::Plain, TextScanWidth::Sse2, TextScanWidth::Avx2}) {
    const TextScan* scan = TextScanOf(width);
    if (!scan) continue;
    for (const Case& c : cases) {
      for (const char* eol : {"\r\n", "\n"}) {
        const PlainLineBytes rule = {{'@', '^', '~'}, {'#', '#'}, uint8_t(eol[1] ? '\r' : '\n'), SIZE_MAX, c.highTaken};
        for (size_t before = 0; before < 140; before += 3) {
          // The byte may lie in an earlier block than its line end. With before 0, CR LF and
          // column 5, the line starts at 5, the byte is at 10 and the CR at 105, in the second
          // block, so the search must remember the byte until it gets there.
          for (size_t column : {size_t(0), size_t(5), size_t(63), size_t(90)}) {
            for (bool after : {false, true}) {
              SCOPED_TRACE(testing::Message() << "width " << int(width) << " byte " << int(c.byte) << " high taken "
                                              << c.highTaken << " eol " << int(rule.eol) << " before " << before
                                              << " column " << column << " after " << after);
              // Plain lines, a line that is not plain, the line with the byte, maybe more and a header.
              std::string text;
              for (size_t n = 0; text.size() < before; n++) text += std::string(n % 7, 'a') + eol;
              const size_t first = text.size();
              text += std::string("x@y") + eol;
              const size_t at = text.size();
              std::string line(100, 'b');
              line[column] = char(c.byte);
              text += line + eol;
              if (after) text += std::string(200, 'c') + eol;
              const size_t header = text.size();
              text += std::string("#x") + eol;
              const uint8_t* buf = reinterpret_cast<const uint8_t*>(text.data());
              PlainStops stops;
              // The caller sets room and count; the arrays are filled only up to count, so count
              // is asserted before they are read.
              stops.room = MostPlainStops;
              stops.count = 0;
              RunFound found = scan->skipPlainLines(buf, 0, text.size(), rule, 1000, &stops);
              ASSERT_EQ(stops.count, c.taken ? 3u : 1u);
              EXPECT_EQ(stops.at[0], first);
              if (c.taken) {
                EXPECT_EQ(stops.at[1], at);
                EXPECT_EQ(stops.at[2], header);
                EXPECT_EQ(found.stop, RunStop::Taken);
                continue;
              }
              EXPECT_EQ(found.at, at);
              EXPECT_EQ(found.stop, c.stop);
              EXPECT_EQ(found.end, at + line.size());
              // Without stops the run may end at the block that holds the byte, before it meets
              // the line end, so end is not compared here.
              found = scan->skipPlainLines(buf, at, text.size(), rule, 1000, nullptr);
              EXPECT_EQ(found.at, at);
              EXPECT_EQ(found.stop, c.stop);
            }
          }
        }
      }
    }
  }
}

// A plain-line run that may take lines tells the line end of the line it stops at without taking
// it, wherever that line lies among the blocks: the caller copies it from there.
TEST(TextScan, APlainLineRunTellsTheLineEndOfTheLineItStopsAt) {
  struct Case {
    const char* what;
    std::string text;
    bool linuxText;
    size_t limit;
    size_t at;
    RunStop stop;
    size_t end;
  };
  const std::string x100(100, 'x');
  // Offsets are counted from the start of text. In the second case the line a takes 0 to 2 and
  // uses up the limit of 1, the @ is at 3, the hundred x fill 4 to 103, and the CR is at 104.
  const Case cases[] = {
      {"no line may be passed, over two blocks", "@" + x100 + "\r\n", false, 0, 0, RunStop::Found, 101},
      {"the limit runs out at a line over two blocks", "a\r\n@" + x100 + "\r\nb\r\n", false, 1, 3, RunStop::Found, 104},
      {"the limit runs out at a wide line", "a\r\n" + x100 + x100 + "\r\nb\r\n", false, 1, 3, RunStop::Found, 203},
      {"the limit runs out at a plain line", "a\r\nb\r\nc\r\n", false, 1, 3, RunStop::Found, 4},
      {"a CR that ends the run", "a\r\nbc\r", false, 100, 3, RunStop::RunEnd, 5},
      {"a byte from 128 up, not taken", "a\n" + x100 + "\xC3\xA9\n", true, 100, 2, RunStop::High, 104},
      {"a byte 26", "a\r\nb\x1a" + x100 + "\r\n", false, 100, 3, RunStop::TextEnd, 105},
  };
  for (TextScanWidth width : {TextScanWidth::Plain, TextScanWidth::Sse2, TextScanWidth::Avx2}) {
    const TextScan* scan = TextScanOf(width);
    if (!scan) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "width " << int(width) << ": " << c.what);
      // The two starts, like the last two marks, may differ in one bit only, since each pair is
      // matched by setting that bit: # is 23h and ! is 21h. The width of 75 makes the lines of 100
      // and 200 x not plain.
      const PlainLineBytes rule = {{'@', '^', '~'}, {'#', '!'}, uint8_t(c.linuxText ? '\n' : '\r'), 75, !c.linuxText};
      PlainStops stops;
      stops.room = MostPlainStops;
      stops.count = 0;
      const RunFound found = scan->skipPlainLines(reinterpret_cast<const uint8_t*>(c.text.data()), 0, c.text.size(),
                                                  rule, c.limit, &stops);
      // There is room throughout, so it is the limit, the byte or the unknown byte after a last CR
      // that keeps the line from being taken.
      EXPECT_EQ(stops.count, 0u);
      EXPECT_EQ(found.at, c.at);
      EXPECT_EQ(found.stop, c.stop);
      EXPECT_EQ(found.end, c.end);
    }
  }
}

TEST(CopyBlankedBytes, KeepsTheHeldBytesAndBlanksTheRest) {
  const std::string from = "abcdefghijklmnopqrstuvwxyz0123456789";
  // With n at 30 the two stores of 16 begin at 0 and 14 and overlap in two bytes; held runs from
  // all blank to nothing blank.
  for (size_t held = 0; held <= 30; held++) {
    SCOPED_TRACE(held);
    uint8_t to[32];
    std::memset(to, '#', sizeof to);
    CopyBlankedBytes(from.data(), held, 30, to);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(to), 30), from.substr(0, held) + std::string(30 - held, ' '));
    // The byte just past n must keep its filler.
    EXPECT_EQ(to[30], '#');
  }
}

}  // namespace
