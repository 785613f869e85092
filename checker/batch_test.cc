#include "checker/batch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "shared/textfile.h"
#include "shared/textfile_testing.h"

namespace {

// A line of the text as its bytes lie in the file: up to its line-end byte, its byte 26 or the end
// of the file, uncut; ended when a line-end byte ends it.
struct RawLine {
  std::string bytes;
  bool ended;
};

std::vector<RawLine> RawLines(const std::string& bytes, bool linuxText) {
  const std::string text = bytes.substr(0, bytes.find('\x1a'));
  const char eol = linuxText ? '\n' : '\r';
  std::vector<RawLine> lines;
  size_t i = linuxText && text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  while (i < text.size()) {
    size_t e = text.find(eol, i);
    if (e == std::string::npos) {
      lines.push_back({text.substr(i), false});
      break;
    }
    lines.push_back({text.substr(i, e - i), true});
    i = e + 1;
    if (!linuxText && i < text.size() && text[i] == '\n') i++;
  }
  return lines;
}

// The plain lines of a PlainLineRule, byte by byte.
bool IsPlain(const RawLine& line, const PlainLineRule& rule, bool linuxText) {
  if (!line.ended || line.bytes.size() > rule.width) return false;
  if (!line.bytes.empty() && (uint8_t(line.bytes[0]) == rule.starts[0] || uint8_t(line.bytes[0]) == rule.starts[1]))
    return false;
  for (char c : line.bytes) {
    uint8_t b = uint8_t(c);
    if (b >= 128 || b == rule.marks[0] || b == rule.marks[1] || b == rule.marks[2]) return false;
    if (!linuxText && b == '\n') return false;
  }
  return true;
}

// Alternates batches of ReadLinesAfterPlainLines (random limits and sizes) and a line read through
// name, against expected (the lines read one by one). A batch's skips pass only plain lines; they
// stop at a plain line (early) only where they may: the text's last line, or a line that the
// buffer or a mapping window cuts, which happens seldom unless the mapping is made small
// (countEarly false). A batch ends only where it must.
void ExpectPlainSkips(const std::string& name, const std::string& bytes, size_t bufferSize,
                      const std::vector<std::string>& expected, const PlainLineRule& rule, std::mt19937& rng,
                      bool countEarly = true) {
  std::vector<uint8_t> buffer(bufferSize);
  TextFile file;
  ASSERT_FALSE(OpenTextFile(file, name, buffer.data(), buffer.size()));
  const bool mapped = file.mapLimit > 0;
  const bool linuxText = IsLinuxText(file);
  const std::vector<RawLine> raw = RawLines(bytes, linuxText);
  ASSERT_EQ(raw.size(), expected.size()) << "the model disagrees with the reader";
  size_t at = 0;
  size_t early = 0;
  size_t batched = 0;  // lines after the first of a batch
  TextLineView view;
  std::string line;
  auto batch = std::make_unique<PlainLineBatch>();
  // Checks n skipped lines from at against the model, and counts an early stop after them.
  auto expectSkipped = [&](long n, long limit) {
    ASSERT_GE(n, 0);
    ASSERT_LE(n, limit);
    ASSERT_LE(at + size_t(n), raw.size());
    for (long k = 0; k < n; k++)
      ASSERT_TRUE(IsPlain(raw[at + size_t(k)], rule, linuxText))
          << "skipped line " << at + size_t(k) + 1 << ": " << testing::PrintToString(raw[at + size_t(k)].bytes);
    at += size_t(n);
    // A plain line longer than a search over the mapping takes at once (64 KiB) is the caller's to read.
    if (n < limit && at + 1 < raw.size() && IsPlain(raw[at], rule, linuxText) && raw[at].bytes.size() < 65536) early++;
  };
  for (;;) {
    long limit = rng() % 3 == 0 ? long(rng() % 4) : rng() % 4 == 0 ? long(rng() % 200) : 1000000;
    if (rng() % 2 == 0) {
      const int most = rng() % 3 == 0 ? 1 : rng() % 2 ? int(rng() % 8) + 1 : PlainBatchLines;
      const bool more = ReadLinesAfterPlainLines(file, rule, limit, most, *batch);
      ASSERT_EQ(more, !batch->ended);
      ASSERT_LE(batch->count, most);
      ASSERT_TRUE(batch->count > 0 || batch->ended);
      long left = limit;
      for (int i = 0; i < batch->count; i++) {
        SCOPED_TRACE("line " + std::to_string(at + size_t(batch->skipped[i]) + 1) + " of a batch");
        ASSERT_NO_FATAL_FAILURE(expectSkipped(batch->skipped[i], left));
        left -= batch->skipped[i];
        ASSERT_LT(at, raw.size());
        ASSERT_EQ(std::string(batch->text[i].bytes, batch->length[i]), expected[at]);
        const bool last = i == batch->count - 1;
        // A line copied byte for byte has no UTF-8 to read: the reader tells what such a line holds.
        if (linuxText && !(last && batch->lastRead)) {
          for (char c : raw[at].bytes) ASSERT_LT(uint8_t(c), 0x80) << "a line with a byte from 128 up is copied";
        }
        const uint8_t first = expected[at].empty() ? 0 : uint8_t(expected[at][0]);
        const bool starts = first != 0 && (first == rule.starts[0] || first == rule.starts[1]);
        if (last) {
          ASSERT_TRUE(starts || left == 0 || batch->count == most || batch->lastRead || batch->ended)
              << "the batch ends early";
          if (batch->lastRead) {
            ASSERT_EQ(batch->view.text, expected[at]);
          }
        } else {
          ASSERT_FALSE(starts) << "a line that begins with one of the rule's first bytes ends the batch";
          ASSERT_GT(left, 0) << "the limit has run out";
        }
        at++;
        left--;
        batched += i > 0;
      }
      if (batch->ended) {
        ASSERT_NO_FATAL_FAILURE(expectSkipped(batch->after, left));
        ASSERT_EQ(at, raw.size());
        break;
      }
      ASSERT_EQ(batch->after, 0);
      continue;
    }
    if (at == raw.size()) break;
    ASSERT_NO_FATAL_FAILURE(ReadEitherWay(file, rng, view, line));
    ASSERT_EQ(line, expected[at]) << "line " << at + 1;
    at++;
  }
  EXPECT_TRUE(AtEndOfText(file));
  EXPECT_FALSE(ReadLinesAfterPlainLines(file, rule, 10, PlainBatchLines, *batch));
  EXPECT_EQ(batch->count, 0);
  CloseTextFile(file);
  if (!countEarly) return;
  if (mapped) {
    EXPECT_LE(early, bytes.size() / (1 << 20) + 2) << "the skip runs over the mapping, a window at a time";
    EXPECT_GT(batched, 0u) << "the lines of the mapping are read in batches";
  } else if (bytes.size() < bufferSize) {
    EXPECT_EQ(early, 0u) << "the buffer holds the whole file";
  } else if (bufferSize >= 1000) {
    EXPECT_LE(early, bytes.size() / (bufferSize - 100) + 2) << "at most one per block read";
  }
}

// Lines of every kind a PlainLineRule tells apart, for rules with width 75 and 80: short and
// empty ones, ones at and past the width, marks, first bytes, bytes from 128 up, lone LFs in a
// DOS file (CRs in a Linux one), long lines, and line ends of every kind.
std::string PlainTestFile(std::mt19937& rng, bool linuxText, size_t size, bool huge) {
  std::string bytes;
  if (linuxText) bytes = rng() % 4 == 0 ? "\xEF\xBB\xBF\n" : "\n";
  const char* ends[] = {"\r\n", "\r\n", "\r\n", "\r", "\r\r\n"};
  while (bytes.size() < size) {
    std::string text(rng() % 8 == 0 ? 74 + rng() % 8 : rng() % 70, 'a');
    for (char& c : text)
      if (rng() % 4 == 0) c = ' ';
    switch (rng() % 16) {
      case 0:
        if (!text.empty()) text[rng() % text.size()] = "@^~"[rng() % 3];
        break;
      case 1: text = std::string(1, "#!"[rng() % 2]) + text; break;
      case 2:
        // A character in UTF-8, or a byte from 128 up alone.
        if (rng() % 2) {
          text += "\xC3\xA9";
        } else if (!text.empty()) {
          text[rng() % text.size()] = char(0x80 + rng() % 128);
        }
        break;
      case 3:
        if (!text.empty() && (!linuxText || bytes.size() > size_t(HelpTextBufferSize)))
          text[rng() % text.size()] = linuxText ? '\r' : '\n';
        break;
      case 4: text = std::string(huge && rng() % 8 == 0 ? 70000 : 300, 'L'); break;
      case 5: text.clear(); break;
      default: break;
    }
    bytes += text + (linuxText ? "\n" : ends[rng() % 5]);
  }
  return bytes;
}

// Opens name and reads a batch of one line by rule: it must skip skipped lines and hold the line after
// them (nullptr: the text must have ended after them).
void ExpectBatchOfOne(const std::string& name, const PlainLineRule& rule, long limit, long skipped, const char* next) {
  std::vector<uint8_t> buffer(HelpTextBufferSize);
  TextFile file;
  EXPECT_FALSE(OpenTextFile(file, name, buffer.data(), buffer.size()));
  auto batch = std::make_unique<PlainLineBatch>();
  const bool more = ReadLinesAfterPlainLines(file, rule, limit, 1, *batch);
  if (next == nullptr) {
    EXPECT_FALSE(more);
    EXPECT_EQ(batch->count, 0);
    EXPECT_EQ(batch->after, skipped);
  } else {
    ASSERT_TRUE(more);
    ASSERT_EQ(batch->count, 1);
    EXPECT_EQ(batch->skipped[0], skipped);
    EXPECT_EQ(std::string(batch->text[0].bytes, batch->length[0]), next);
  }
  CloseTextFile(file);
}

TEST(PlainLineBatch, PlainSkipsStopAtTheFirstLineThatIsNotPlain) {
  struct Case {
    std::string source;
    long skipped;
    const char* next;  // nullptr: the text has ended
  };
  const std::string x75(75, 'x');
  const std::string x76 = x75 + "x";
  const Case cases[] = {
      {"a\r\nb@\r\n", 1, "b@"},
      {"a\r\nb~c\r\nd\r\n", 1, "b~c"},
      {"#a\r\n", 0, "#a"},
      {"a\r\n\r\n!b\r\n", 2, "!b"},
      {"a#\r\nb!\r\n", 2, nullptr},  // only the first byte counts
      {x75 + "\r\n" + x76 + "\r\nz\r\n", 1, x76.c_str()},
      {"\r\n\r\n\r\n#", 3, "#"},
      {"a\rb\r\n\r@\r\n", 3, "@"},        // a lone CR ends a line, and so does CR LF
      {"a\r\nb\nc\r\nd\r\n", 1, "b\nc"},  // a lone LF is a character of a DOS file, not a plain one
      {"a\r\n\xC3\xA9\r\n", 1, "\xC3\xA9"},
      {"a\r\nb\x1a\r\nc\r\n", 1, "b"},  // the text ends in the line
      {"a\r\n\x1a"
       "b\r\n",
       1, nullptr},
      {"a\r\x1a\nb\r\n", 1, nullptr},
      {"a\r\nb", 1, "b"},  // the last line has no line end
      {"a\n\nb^\n", 2, "b^"},
      {"a\n" + x76 + "\nb\n", 1, x76.c_str()},
      {"\xEF\xBB\xBF"
       "a\n#b\n",
       1, "#b"},
  };
  TempDir dir;
  const PlainLineRule rule = {{'@', '^', '~'}, {'#', '!'}, 75};
  ForEachScanWidth([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::PrintToString(c.source.substr(0, 40)));
      ExpectBatchOfOne(dir.Write("p.Hlp", c.source), rule, 100, c.skipped, c.next);
    }
  });
}

TEST(PlainLineBatch, PlainSkipsWithNoWidthCountRunsOfLineEnds) {
  TempDir dir;
  const PlainLineRule rule = {{'#', '#', '#'}, {'#', '!'}, SIZE_MAX};
  // Lines of no bytes, and of more than a search of the mapping takes at once.
  const std::string source = "a\r\n" + std::string(1000, '\r') + std::string(3000, 'L') + "\r\n#x\r\n";
  ForEachScanWidth([&] { ExpectBatchOfOne(dir.Write("p.Hlp", source), rule, 1L << 20, 1002, "#x"); });
}

TEST(PlainLineBatch, PlainSkipsAgreeWithReadingLineByLine) {
  TempDir dir;
  std::mt19937 rng(3141);
  const PlainLineRule rules[] = {{{'@', '^', '~'}, {'#', '!'}, 75},
                                 {{'a', 'a', 'a'}, {' ', ' '}, 80},
                                 {{'@', '@', '@'}, {'#', '#'}, 0},
                                 {{'#', '#', '#'}, {'#', '!'}, SIZE_MAX}};
  for (int round = 0; round < 12; round++) {
    const bool linuxText = round % 2 == 1;
    std::string bytes = PlainTestFile(rng, linuxText, rng() % 60000, false);
    if (round % 4 == 3) bytes.insert(bytes.size() - bytes.size() / 5, "\x1a");
    std::string name = dir.Write("r.Hlp", bytes);
    for (size_t bufferSize : {size_t(HelpTextBufferSize), size_t(100000), size_t(4096), size_t(13)}) {
      SCOPED_TRACE("round " + std::to_string(round) + " buffer " + std::to_string(bufferSize));
      // A buffer larger than the first block takes the kind of file from all it holds.
      std::vector<std::string> expected = ReadAll(name, bufferSize);
      ForEachScanWidth([&] {
        for (const PlainLineRule& rule : rules) ExpectPlainSkips(name, bytes, bufferSize, expected, rule, rng);
      });
    }
  }
}

TEST(PlainLineBatch, PlainSkipsRunOverTheMapping) {
  TempDir dir;
  std::mt19937 rng(1618);
  // A width to keep to, and none.
  const PlainLineRule rules[] = {{{'@', '^', '~'}, {'#', '!'}, 75}, {{'#', '#', '#'}, {'#', '!'}, SIZE_MAX}};
  for (int round = 0; round < 3; round++) {
    const bool linuxText = round == 1;
    std::string bytes = PlainTestFile(rng, linuxText, round < 2 ? 3u << 19 : 9u << 20, true);
    if (round == 2) bytes.insert(bytes.size() - bytes.size() / 5, "\x1a");
    std::string name = dir.Write("big.Hlp", bytes);
    std::vector<std::string> expected = ReadAll(name, HelpTextBufferSize);
    ForEachScanWidth([&] {
      SCOPED_TRACE("round " + std::to_string(round));
      for (const PlainLineRule& rule : rules) ExpectPlainSkips(name, bytes, HelpTextBufferSize, expected, rule, rng);
    });
  }
}

// Small mapping sizes take small files through the batches over the mapping, with many windows and
// short searches, through small buffers too: the lines come out as they do one by one.
TEST(PlainLineBatch, PlainSkipsRunOverSmallMappingWindows) {
  const DefaultMapSizesAfter restore;
  TempDir dir;
  std::mt19937 rng(2236);
  const PlainLineRule rules[] = {{{'@', '^', '~'}, {'#', '!'}, 75}, {{'#', '#', '#'}, {'#', '!'}, SIZE_MAX}};
  for (int round = 0; round < 6; round++) {
    const bool linuxText = round % 2 == 1;
    std::string bytes = PlainTestFile(rng, linuxText, 20000 + rng() % 20000, false);
    if (round >= 4) bytes.insert(bytes.size() - bytes.size() / 5, "\x1a");
    const std::string name = dir.Write("s.Hlp", bytes);
    for (size_t chunk : {size_t(1), size_t(63), size_t(300)}) {
      SetTextMapSizes({1, 0, 0, chunk});
      for (size_t bufferSize : {size_t(HelpTextBufferSize), size_t(64), size_t(13)}) {
        SCOPED_TRACE(testing::Message() << "round " << round << ", chunk " << chunk << ", buffer " << bufferSize);
        const std::vector<std::string> expected = ReadAll(name, bufferSize);
        ForEachScanWidth([&] {
          for (const PlainLineRule& rule : rules) ExpectPlainSkips(name, bytes, bufferSize, expected, rule, rng, false);
        });
      }
    }
  }
}

// A line the read buffer cuts, of a mapped file, where no line may be passed: the batch finds its
// end in the mapping and takes it from there.
TEST(PlainLineBatch, ABatchTakesALineTheBufferCutsFromTheMapping) {
  TempDir dir;
  std::string bytes;
  for (int k = 0; k < 25000; k++) bytes += std::string(40, 'x') + "\r\n";
  bytes += "a\r\n" + std::string(100, 'b') + "@\r\nc\r\n";
  const PlainLineRule rule = {{'@', '^', '~'}, {'#', '!'}, 75};
  ForEachScanWidth([&] {
    std::vector<uint8_t> buffer(64);
    TextFile file;
    ASSERT_FALSE(OpenTextFile(file, dir.Write("b.Hlp", bytes), buffer.data(), buffer.size()));
    ASSERT_GT(file.mapLimit, 0u);
    auto batch = std::make_unique<PlainLineBatch>();
    ASSERT_TRUE(ReadLinesAfterPlainLines(file, rule, 24999, 64, *batch));
    ASSERT_EQ(batch->count, 1);
    std::string line;
    ASSERT_TRUE(ReadTextLine(file, line));
    ASSERT_EQ(line, "a") << "the buffer holds the start of the next line";
    ASSERT_TRUE(ReadLinesAfterPlainLines(file, rule, 0, 64, *batch));
    ASSERT_EQ(batch->count, 1);
    EXPECT_EQ(batch->skipped[0], 0);
    EXPECT_EQ(std::string(batch->text[0].bytes, batch->length[0]), std::string(80, 'b'));
    EXPECT_FALSE(batch->lastRead);
    ASSERT_TRUE(ReadTextLine(file, line));
    EXPECT_EQ(line, "c");
    CloseTextFile(file);
  });
}

TEST(PlainLineBatch, ABatchOfLinesAfterPlainLinesEndsWhereItMust) {
  struct Case {
    const char* what;
    std::string lines;  // after 25000 plain lines (a mapped file), or alone (a file too small to map)
    bool mapped;
    long limit;
    int most;
    std::vector<std::pair<long, std::string>> got;  // plain lines skipped before each line, and the line
    bool lastRead;
    bool ended;
    long after;
  };
  const std::string x40(40, 'x');
  // clang-format off
  const Case cases[] = {
      {"a line that begins with a rule's first byte", "a\r\nb@\r\n#h\r\nc@\r\n", true, 1000000, 64,
       {{1, "b@"}, {0, "#h"}}, false, false, 0},
      {"the line at which the limit runs out", "a@\r\nb\r\nc\r\nd@\r\n", true, 2, 64, {{0, "a@"}, {1, "c"}}, false,
       false, 0},
      {"a limit of none", "a\r\nb@\r\n", true, 0, 64, {{0, "a"}}, false, false, 0},
      {"as many lines as asked for", "a@\r\nb@\r\nc@\r\n", true, 1000000, 2, {{0, "a@"}, {0, "b@"}}, false, false, 0},
      {"the end of the text", "a@\r\nb\r\nc\r\n", true, 1000000, 64, {{0, "a@"}}, false, true, 2},
      {"the end of the text, in the last line", "a@\r\nb@\r\nc", true, 1000000, 64, {{0, "a@"}, {0, "b@"}, {0, "c"}},
       true, false, 0},
      {"a byte 26", "a@\r\nb\x1a\r\nc@\r\n", true, 1000000, 64, {{0, "a@"}, {0, "b"}}, true, false, 0},
      {"a file too small to map: its lines are taken from the buffer", "a@\r\nb@\r\n", false, 1000000, 64,
       {{0, "a@"}, {0, "b@"}}, false, true, 0},
      {"a line the buffer cuts", "a@\r\n" + std::string(HelpTextBufferSize - 6, 'y') + "@\r\nc@\r\n", false, 1000000,
       64, {{0, "a@"}, {0, std::string(80, 'y')}}, true, false, 0},
      {"a CR LF whose LF is the file's last byte", "a@\r\nb@\r\n", true, 1000000, 64, {{0, "a@"}, {0, "b@"}}, false,
       true, 0},
  };
  // clang-format on
  TempDir dir;
  const PlainLineRule rule = {{'@', '^', '~'}, {'#', '!'}, 75};
  std::string filler;
  for (int k = 0; k < 25000; k++) filler += x40 + "\r\n";
  ForEachScanWidth([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const std::string name = dir.Write("b.Hlp", (c.mapped ? filler : "") + c.lines);
      std::vector<uint8_t> buffer(HelpTextBufferSize);
      TextFile file;
      ASSERT_FALSE(OpenTextFile(file, name, buffer.data(), buffer.size()));
      ASSERT_EQ(file.mapLimit > 0, c.mapped);
      auto batch = std::make_unique<PlainLineBatch>();
      if (c.mapped) {
        ASSERT_TRUE(ReadLinesAfterPlainLines(file, rule, 24999, 64, *batch));
        ASSERT_EQ(batch->count, 1);
        EXPECT_EQ(batch->skipped[0], 24999);
      }
      EXPECT_EQ(ReadLinesAfterPlainLines(file, rule, c.limit, c.most, *batch), !c.ended);
      std::vector<std::pair<long, std::string>> got;
      for (int i = 0; i < batch->count; i++)
        got.emplace_back(batch->skipped[i], std::string(batch->text[i].bytes, batch->length[i]));
      EXPECT_EQ(got, c.got);
      EXPECT_EQ(batch->lastRead, c.lastRead);
      EXPECT_EQ(batch->ended, c.ended);
      EXPECT_EQ(batch->after, c.after);
      CloseTextFile(file);
    }
  });
}

TEST(PlainLineBatch, ABatchOfLinesAfterPlainLinesReadsTheLinesItCannotCopyAsViews) {
  TempDir dir;
  const PlainLineRule rule = {{'@', '^', '~'}, {'#', '!'}, 75};
  // A line read from UTF-8 in a Linux text file, with its unknown characters.
  std::string bytes;
  while (bytes.size() < (1u << 20)) bytes += std::string(40, 'x') + "\n";
  const std::string name = dir.Write("u.Hlp", bytes + "a@\n\xC3\xA9\xE2\x82\xAC@\nb@\n");
  // A line that runs on past a window of the mapping.
  const size_t cutStart = (4u << 20) - 10;
  std::string cut(cutStart % 42 + 40, 'x');
  cut += "\r\n";
  while (cut.size() < cutStart) cut += std::string(40, 'x') + "\r\n";
  ASSERT_EQ(cut.size(), cutStart);
  const long cutAt = long(std::count(cut.begin(), cut.end(), '\r'));
  const std::string cutName = dir.Write("c.Hlp", cut + std::string(30, 'y') + "@\r\nz@\r\n");
  ForEachScanWidth([&] {
    std::vector<uint8_t> buffer(HelpTextBufferSize);
    auto batch = std::make_unique<PlainLineBatch>();
    TextFile file;
    ASSERT_FALSE(OpenTextFile(file, name, buffer.data(), buffer.size()));
    ASSERT_TRUE(ReadLinesAfterPlainLines(file, rule, 1000000, 64, *batch));
    ASSERT_EQ(batch->count, 2);
    EXPECT_EQ(std::string(batch->text[0].bytes, batch->length[0]), "a@");
    EXPECT_EQ(std::string(batch->text[1].bytes, batch->length[1]), "\x82?@");
    EXPECT_TRUE(batch->lastRead);
    EXPECT_TRUE(batch->view.fromUtf8);
    ASSERT_EQ(batch->view.unknownCount, 1);
    EXPECT_EQ(batch->view.unknownColumn[0], 2);
    EXPECT_EQ(batch->view.unknownChar[0], U'\u20AC');
    EXPECT_FALSE(ReadLinesAfterPlainLines(file, rule, 1000000, 64, *batch)) << "the text ends after it";
    ASSERT_EQ(batch->count, 1);
    EXPECT_EQ(std::string(batch->text[0].bytes, batch->length[0]), "b@");
    EXPECT_FALSE(batch->lastRead);
    CloseTextFile(file);

    ASSERT_FALSE(OpenTextFile(file, cutName, buffer.data(), buffer.size()));
    ASSERT_TRUE(ReadLinesAfterPlainLines(file, rule, 1000000, 64, *batch));
    ASSERT_EQ(batch->count, 1);
    EXPECT_EQ(batch->skipped[0], cutAt);
    EXPECT_EQ(std::string(batch->text[0].bytes, batch->length[0]), std::string(30, 'y') + "@");
    EXPECT_TRUE(batch->lastRead);
    ReadLinesAfterPlainLines(file, rule, 1000000, 64, *batch);
    ASSERT_EQ(batch->count, 1);
    EXPECT_EQ(std::string(batch->text[0].bytes, batch->length[0]), "z@");
    CloseTextFile(file);
  });
}

// A byte 26 ends the text in a line that a batch takes over the mapping, in either kind of file,
// as it does when the lines are read one by one.
TEST(PlainLineBatch, ABatchEndsTheTextAtAByte26InALineItTakes) {
  TempDir dir;
  const PlainLineRule rule = {{'@', '^', '~'}, {'#', '!'}, 75};
  // The line with the byte 26 at the end of the file and with more lines after it, the byte 26
  // at its start, in its first 64 bytes, on either side of its 64th and as its 80th.
  const struct {
    const char* eol;
    int after;
    std::string before;       // the line's bytes before its byte 26
    std::string rest = "c@";  // and after it
  } cases[] = {
      {"\r\n", 0, "b@"},
      {"\n", 0, "b@"},
      {"\r\n", 100, "b@"},
      {"\n", 100, "b@"},
      {"\r\n", 100, ""},
      {"\r\n", 100, "b@" + std::string(61, 'x')},
      {"\r\n", 100, "b@" + std::string(62, 'x')},
      {"\r\n", 100, "b@" + std::string(66, 'x')},
      {"\n", 100, "b@" + std::string(66, 'x')},
      {"\r\n", 100, "b@" + std::string(77, 'x'), ""},
  };
  for (const auto& [eol, after, before, rest] : cases) {
    SCOPED_TRACE(std::string(eol[0] == '\r' ? "DOS" : "Linux") + ", lines after: " + std::to_string(after) +
                 ", byte 26 at " + std::to_string(before.size()));
    std::string bytes;
    while (bytes.size() < (1u << 20)) bytes += std::string(40, 'x') + eol;
    const long plain = long(bytes.size() / (40 + std::strlen(eol)));
    bytes += std::string("a@") + eol + before + "\x1A" + rest + eol + "d@" + eol;
    for (int i = 0; i < after; i++) bytes += std::string("e@") + eol;
    const std::string name = dir.Write("z.Hlp", bytes);
    ForEachScanWidth([&] {
      std::vector<uint8_t> buffer(HelpTextBufferSize);
      TextFile file;
      ASSERT_FALSE(OpenTextFile(file, name, buffer.data(), buffer.size()));
      std::vector<std::string> taken;
      long lines = 0;
      auto batch = std::make_unique<PlainLineBatch>();
      for (bool more = true; more;) {
        more = ReadLinesAfterPlainLines(file, rule, 1000000, 64, *batch);
        for (int i = 0; i < batch->count; i++) {
          lines += batch->skipped[i] + 1;
          taken.emplace_back(batch->text[i].bytes, batch->length[i]);
        }
        lines += batch->after;
      }
      // A byte 26 at a line's start ends the text before that line.
      const std::vector<std::string> expected =
          before.empty() ? std::vector<std::string>{"a@"} : std::vector<std::string>{"a@", before};
      EXPECT_EQ(taken, expected);
      EXPECT_EQ(lines, plain + long(expected.size()));
      CloseTextFile(file);
    });
  }
}

TEST(PlainLineBatch, ALineABatchCannotCopyFromTheMappingIsReadFromTheBuffer) {
  TempDir dir;
  // A Linux text file whose every fifth line is read from UTF-8: each is read where the skip
  // stops, as a view, from the buffer.
  std::string bytes = "\n";
  int lines = 1;
  while (bytes.size() < (3u << 20)) {
    bytes += "line " + std::to_string(lines) + (lines % 5 == 4 ? " caf\xC3\xA9" : " plain") + "\n";
    lines++;
  }
  std::string name = dir.Write("m.Hlp", bytes);
  const PlainLineRule rule = {{'@', '@', '@'}, {'#', '#'}, 75};
  ForEachScanWidth([&] {
    std::vector<uint8_t> buffer(HelpTextBufferSize);
    TextFile file;
    ASSERT_FALSE(OpenTextFile(file, name, buffer.data(), buffer.size()));
    ASSERT_GT(file.mapLimit, 0u);
    auto batch = std::make_unique<PlainLineBatch>();
    int at = 0;
    int leftOver = 0;
    while (ReadLinesAfterPlainLines(file, rule, 1000000, PlainBatchLines, *batch)) {
      ASSERT_EQ(batch->count, 1);
      ASSERT_TRUE(batch->lastRead);
      at += int(batch->skipped[0]);
      ASSERT_EQ(std::string(batch->view.text),
                at == 0 ? std::string() : "line " + std::to_string(at) + (at % 5 == 4 ? " caf\x82" : " plain"));
      leftOver += file.end - file.pos > 0;
      at++;
    }
    EXPECT_EQ(at + batch->after, lines);
    EXPECT_TRUE(AtEndOfText(file));
    CloseTextFile(file);
    // Only a line that a window of the mapping cuts leaves more in the buffer.
    EXPECT_LE(leftOver, 2) << "no more than the line and its line end is copied";
  });
}

// A file that shrinks while batches read it: they end its text without a fault, at what is left of
// the last page (read as zeros) before the lost ones or sooner.
TEST(PlainLineBatch, AFileThatShrinksWhileReadEndsItsText) {
  TempDir dir;
  const int lines = 200000;
  for (int cut : {0, 100000, 150000}) {
    SCOPED_TRACE("cut to " + std::to_string(cut) + " bytes");
    std::vector<uint8_t> buffer(HelpTextBufferSize);
    TextFile file;
    ASSERT_NO_FATAL_FAILURE(OpenMappedAndShrink(file, dir.path + "/shrink.Hlp", lines, cut, buffer));
    auto batch = std::make_unique<PlainLineBatch>();
    const PlainLineRule rule = {{'@', '@', '@'}, {'#', '#'}, 75};
    for (int k = 0; k < lines && ReadLinesAfterPlainLines(file, rule, lines, PlainBatchLines, *batch); k++) {
    }
    EXPECT_TRUE(AtEndOfText(file));
    CloseTextFile(file);
  }
}

}  // namespace
