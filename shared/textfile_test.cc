#include "shared/textfile.h"

#include "shared/textscan.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "shared/file_testing.h"
#include "shared/textfile_testing.h"

namespace {

std::vector<std::string> ModelLines(const std::string& bytes) {
  std::string text = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < text.size()) {
    std::string line;
    while (i < text.size() && text[i] != '\r') {
      if (line.size() < 80) line += text[i];
      i++;
    }
    if (i < text.size()) {
      i++;
      if (i < text.size() && text[i] == '\n') i++;
    }
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Tail(const std::vector<std::string>& v, size_t from) {
  if (from >= v.size()) return {};
  return std::vector<std::string>(v.begin() + long(from), v.end());
}

// Reads every line with ReadTextLineView, checking each view where it is handed out: it points
// into the buffer or into the view's own held characters, and is at most 80 characters long.
std::vector<std::string> ReadAllViews(const std::string& name, size_t bufferSize, long skip = 0,
                                      size_t* fromHeld = nullptr) {
  std::vector<uint8_t> buffer(bufferSize);
  TextFile file;
  EXPECT_FALSE(OpenTextFile(file, name, buffer.data(), buffer.size()));
  SkipTextLines(file, skip);
  std::vector<std::string> lines;
  TextLineView line;
  size_t held = 0;
  while (!AtEndOfText(file)) {
    EXPECT_TRUE(ReadTextLineView(file, line));
    const char* at = line.text.data();
    const char* bufferStart = reinterpret_cast<const char*>(buffer.data());
    bool inBuffer = at >= bufferStart && at + line.text.size() <= bufferStart + bufferSize;
    bool inHeld = at == line.held;
    EXPECT_TRUE(inBuffer || inHeld || line.text.empty()) << "line " << lines.size() + 1;
    EXPECT_LE(line.text.size(), size_t(MaxLineLength));
    if (inHeld) held++;
    lines.emplace_back(line.text);
  }
  EXPECT_FALSE(ReadTextLineView(file, line));
  EXPECT_TRUE(line.text.empty());
  CloseTextFile(file);
  if (fromHeld) *fromHeld = held;
  return lines;
}

struct LineCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
};

// The reading rules case by case; both line readers are held to them.
std::vector<LineCase> LineCases() {
  const std::string x80(80, 'x');
  const std::string boundaryFill(HelpTextBufferSize - 1, 'b');
  return {
      {"empty file", "", {}},
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"lone CR", "one\rtwo\r", {"one", "two"}},
      {"CR CR LF is an empty line between", "one\r\r\ntwo", {"one", "", "two"}},
      {"lone LF inside a line", "one\ntwo\r\nthree", {"one\ntwo", "three"}},
      {"LF before CR LF", "one\n\r\ntwo", {"one\n", "two"}},
      {"only a line end", "\r\n", {""}},
      {"empty lines", "\r\n\r\n\r\n", {"", "", ""}},
      {"no final line end", "one\r\ntwo", {"one", "two"}},
      {"Ctrl-Z mid-file", "one\r\ntw\x1ao\r\nthree\r\n", {"one", "tw"}},
      {"Ctrl-Z at a line start", "one\r\n\x1a\r\ntwo", {"one"}},
      {"Ctrl-Z first", "\x1aone\r\n", {}},
      {"Ctrl-Z between CR and LF", "one\r\x1a\ntwo", {"one"}},
      {"80 characters", x80 + "\r\nnext", {x80, "next"}},
      {"81 characters", x80 + "y\r\nnext\r\n", {x80, "next"}},
      {"100 000 characters", std::string(100000, 'z') + "\r\nnext\r\n", {std::string(80, 'z'), "next"}},
      {"100 000 characters without a line end", std::string(100000, 'z'), {std::string(80, 'z')}},
      {"CR LF split over the buffer boundary", boundaryFill + "\r\nnext\r\n", {boundaryFill.substr(0, 80), "next"}},
      {"line end right at the boundary",
       std::string(HelpTextBufferSize - 2, 'b') + "\r\nnext",
       {std::string(80, 'b'), "next"}},
      {"short line across the boundary", std::string(HelpTextBufferSize - 4, '\r') + "abcdefgh\r\nlast",
       [] {
         std::vector<std::string> v(HelpTextBufferSize - 4, "");
         v.push_back("abcdefgh");
         v.push_back("last");
         return v;
       }()},
      {"final lone CR after the boundary", boundaryFill + "c\r", {boundaryFill.substr(0, 80)}},
      {"Ctrl-Z right after the boundary",
       std::string(HelpTextBufferSize, 'b') + "\x1a" + "more\r\n",
       {std::string(80, 'b')}},
  };
}

TEST(TextFile, LineRules) {
  TempDir dir;
  for (const LineCase& c : LineCases()) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(ModelLines(c.bytes), c.lines) << "the model disagrees with the case";
    std::string name = dir.Write("t.Hlp", c.bytes);
    for (size_t bufferSize : {size_t(HelpTextBufferSize), size_t(1), size_t(2), size_t(7)}) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      EXPECT_EQ(ReadAll(name, bufferSize), c.lines);
      if (c.lines.size() > 100) continue;
      for (size_t skip = 0; skip <= c.lines.size() + 1; skip++) {
        SCOPED_TRACE("skip " + std::to_string(skip));
        EXPECT_EQ(ReadAll(name, bufferSize, long(skip)), Tail(c.lines, skip));
      }
    }
  }
}

TEST(TextFile, LineViewsFollowTheSameRules) {
  TempDir dir;
  for (const LineCase& c : LineCases()) {
    SCOPED_TRACE(c.what);
    std::string name = dir.Write("t.Hlp", c.bytes);
    for (size_t bufferSize : {size_t(HelpTextBufferSize), size_t(1), size_t(2), size_t(7)}) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      EXPECT_EQ(ReadAllViews(name, bufferSize), c.lines);
      if (c.lines.size() > 100) continue;
      for (size_t skip = 0; skip <= c.lines.size() + 1; skip++) {
        SCOPED_TRACE("skip " + std::to_string(skip));
        EXPECT_EQ(ReadAllViews(name, bufferSize, long(skip)), Tail(c.lines, skip));
      }
    }
  }
}

TEST(TextFile, LineViewsPointIntoTheBufferUnlessALineStraddlesIt) {
  TempDir dir;
  // Read through 8 bytes: the first line lies whole in the first block, the second straddles
  // the first refill, the third's CR is the last byte of the second block and its LF the next one.
  std::string name = dir.Write("v.Hlp", "aaaa\r\nbbbb\r\nccc\r\n");
  size_t held = 0;
  EXPECT_EQ(ReadAllViews(name, 8, 0, &held), (std::vector<std::string>{"aaaa", "bbbb", "ccc"}));
  EXPECT_EQ(held, 2u);
  std::string many;
  for (int i = 0; i < 1000; i++) many += "line " + std::to_string(i) + "\r\n";
  name = dir.Write("w.Hlp", many);
  EXPECT_EQ(ReadAllViews(name, HelpTextBufferSize, 0, &held).size(), 1000u);
  EXPECT_EQ(held, 0u);
}

// Alternates SkipLinesUntil a line beginning with "#" (with a random limit) and a line read over the
// whole file: the skips must count exactly the lines the model has before the next "#" line.
void ExpectSkipsToHeaders(const std::string& name, size_t bufferSize, const std::vector<std::string>& model,
                          std::mt19937& rng) {
  std::vector<uint8_t> buffer(bufferSize);
  TextFile file;
  EXPECT_FALSE(OpenTextFile(file, name, buffer.data(), buffer.size()));
  size_t at = 0;
  std::string line;
  TextLineView view;
  for (;;) {
    long limit = rng() % 3 == 0 ? long(rng() % 4) : 1000000;
    size_t plain = 0;
    while (at + plain < model.size() && plain < size_t(limit) && model[at + plain].rfind('#', 0) != 0) plain++;
    ASSERT_EQ(SkipLinesUntil(file, LineBeginningWith('#'), limit), long(plain)) << "at line " << at + 1;
    at += plain;
    if (at == model.size()) break;
    // Either reader may follow a skip.
    ASSERT_NO_FATAL_FAILURE(ReadEitherWay(file, rng, view, line));
    ASSERT_EQ(line, model[at]) << "line " << at + 1;
    at++;
  }
  EXPECT_TRUE(AtEndOfText(file));
  EXPECT_EQ(SkipLinesUntil(file, LineBeginningWith('#'), 10), 0);
  CloseTextFile(file);
}

// Skips to the lines holding 'b' or '#' through name, reading each line it stops at, against model.
// A skip may stop early at a line without them (one that runs past a block), but never passes one.
void ExpectSkipsToLinesHolding(const std::string& name, size_t bufferSize, const std::vector<std::string>& model,
                               std::mt19937& rng) {
  const uint8_t any[3] = {'b', '#', '#'};
  auto holds = [](const std::string& line) { return line.find_first_of("b#") != std::string::npos; };
  std::vector<uint8_t> buffer(bufferSize);
  TextFile file;
  EXPECT_FALSE(OpenTextFile(file, name, buffer.data(), buffer.size()));
  size_t at = 0;
  TextLineView view;
  for (;;) {
    long limit = rng() % 3 == 0 ? long(rng() % 4) : 1000000;
    long skipped = SkipLinesUntil(file, LineHolding(any), limit);
    ASSERT_LE(skipped, limit);
    ASSERT_LE(at + size_t(skipped), model.size());
    for (long k = 0; k < skipped; k++)
      ASSERT_FALSE(holds(model[at + size_t(k)])) << "skipped line " << at + size_t(k) + 1;
    at += size_t(skipped);
    if (at == model.size()) break;
    ASSERT_TRUE(ReadTextLineView(file, view));
    ASSERT_EQ(std::string(view.text), model[at]) << "line " << at + 1;
    at++;
  }
  EXPECT_TRUE(AtEndOfText(file));
  EXPECT_EQ(SkipLinesUntil(file, LineHolding(any), 10), 0);
  CloseTextFile(file);
}

// The line a skip stops at begins after a line end; the LF of a CR LF belongs to the
// end before it, a lone LF to the line it starts.
// Opens name, runs skip on it, which must skip skipped lines, and reads the line after them
// (nullptr: the text must have ended).
template <typename Skip>
void ExpectSkipThenLine(const std::string& name, Skip skip, long skipped, const char* next) {
  std::vector<uint8_t> buffer(HelpTextBufferSize);
  TextFile file;
  EXPECT_FALSE(OpenTextFile(file, name, buffer.data(), buffer.size()));
  EXPECT_EQ(skip(file), skipped);
  std::string line;
  if (next == nullptr) {
    EXPECT_FALSE(ReadTextLine(file, line));
  } else {
    ASSERT_TRUE(ReadTextLine(file, line));
    EXPECT_EQ(line, next);
  }
  CloseTextFile(file);
}

TEST(TextFile, SkipStopsAtTheLineThatBeginsWithTheByte) {
  struct Case {
    const char* source;
    uint8_t first;
    long skipped;
    const char* next;  // nullptr: the text has ended
  };
  const Case cases[] = {
      {"a\r\nb\r\n", '\n', 2, nullptr}, {"a\r\n\nb\r\n", '\n', 1, "\nb"}, {"a\r\nb\r\n", 'b', 1, "b"},
      {"a\rb\r#c\r", '#', 2, "#c"},     {"#a\r\n#b\r\n", '#', 0, "#a"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.source)) + " to byte " + std::to_string(c.first));
    const LineTest test = LineBeginningWith(c.first);
    ExpectSkipThenLine(
        dir.Write("s.Hlp", c.source), [&](TextFile& file) { return SkipLinesUntil(file, test, 100); }, c.skipped,
        c.next);
  }
}

// A skip to a line that holds one of some bytes, or to one that is not plain (wider than 30 bytes,
// one of "@^~", a byte from 128 up or 26, a lone LF in a DOS file, or "#" or "!" first).
TEST(TextFile, SkipStopsAtTheLineThatHoldsAByteOrIsNotPlain) {
  const uint8_t any[3] = {'b', 'q', 'z'};
  const uint8_t marks[3] = {'@', '^', '~'};
  const uint8_t starts[2] = {'#', '!'};
  const LineTest holding = LineHolding(any);
  const LineTest notPlain = LineNotPlain(marks, starts, 30);
  struct Case {
    const LineTest& test;
    std::string source;
    long skipped;
    const char* next;  // nullptr: the text has ended
  };
  std::string plain;
  for (int i = 0; i < 50000; i++) plain += "a plain line of text, " + std::to_string(i % 10) + "\r\n";
  const Case cases[] = {
      {holding, "a\r\nb\r\n", 1, "b"},
      {holding, "a\r\ncab\r\n", 1, "cab"},
      {holding, "b\r\n", 0, "b"},
      {holding, "a\r\nc\r\n", 2, nullptr},
      {holding, "a\rc\rqz\r\n", 2, "qz"},
      {holding, "a\n\nc\rz\r\n", 1, "z"},  // a lone LF is a character of a DOS file
      {holding, "one\ntwo\nfound: z\n", 2, "found: z"},
      {holding, "one\r\ntw\x1ao\r\nz\r\n", 1, "tw"},
      {holding, "one\r\n\x1a\r\nz\r\n", 1, nullptr},
      {holding, plain + "the last, b\r\n", 50000, "the last, b"},  // mapped, over many searches
      {notPlain, "a\r\nb@\r\n", 1, "b@"},
      {notPlain, "a\r\n!b\r\nc\r\n", 1, "!b"},
      {notPlain, "a\r\nb!\r\n", 2, nullptr},  // only a line's first byte counts of starts
      {notPlain, "a\r\n" + std::string(31, 'w') + "\r\n", 1, "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"},
      {notPlain, std::string(30, 'w') + "\r\n~\r\n", 1, "~"},
      {notPlain, "a\r\nb\xC9\r\n", 1, "b\xC9"},
      {notPlain, "a\r\nb\nc\r\n", 1, "b\nc"},
      {notPlain, "a\nb\nc^\n", 2, "c^"},
      {notPlain, "one\r\ntw\x1ao\r\nz\r\n", 1, "tw"},
      {notPlain, plain + "~\r\n", 50000, "~"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.source.substr(0, 40)));
    ExpectSkipThenLine(
        dir.Write("s.Hlp", c.source), [&](TextFile& file) { return SkipLinesUntil(file, c.test, 100000); }, c.skipped,
        c.next);
  }
}

// Random files with dense CR, LF, long lines and the odd Ctrl-Z, read and skipped
// through buffers of several sizes, against the byte-by-byte model.
TEST(TextFile, RandomFilesAgreeWithTheModel) {
  TempDir dir;
  std::mt19937 rng(4711);
  for (int round = 0; round < 40; round++) {
    size_t size = rng() % 60000;
    std::string bytes;
    bytes.reserve(size);
    const char alphabet[] = {'\r', '\n', '#', 'a', 'b', ' '};
    int longRun = rng() % 3;
    while (bytes.size() < size) {
      if (longRun && rng() % 200 == 0) bytes += std::string(rng() % 300, 'L');
      bytes += alphabet[rng() % (round % 2 ? 6 : 3)];
    }
    if (round % 5 == 4 && !bytes.empty()) bytes[rng() % bytes.size()] = '\x1a';
    std::vector<std::string> expected = ModelLines(bytes);
    std::string name = dir.Write("r.Hlp", bytes);
    for (size_t bufferSize : {size_t(HelpTextBufferSize), size_t(5000), size_t(17)}) {
      SCOPED_TRACE("round " + std::to_string(round) + " buffer " + std::to_string(bufferSize));
      ASSERT_EQ(ReadAll(name, bufferSize), expected);
      ASSERT_EQ(ReadAllViews(name, bufferSize), expected);
      for (int k = 0; k < 6; k++) {
        size_t skip = rng() % (expected.size() + 3);
        ASSERT_EQ(ReadAll(name, bufferSize, long(skip)), Tail(expected, skip)) << "skip " << skip;
      }
      ExpectSkipsToHeaders(name, bufferSize, expected, rng);
      ExpectSkipsToLinesHolding(name, bufferSize, expected, rng);
    }
  }
}

TEST(TextFile, SkipThenReadContinuesAfterSkippedLines) {
  TempDir dir;
  std::string name = dir.Write("s.Hlp", "1\r\n2\r\n3\r\n4\r\n5\r\n");
  uint8_t buffer[HelpTextBufferSize];
  TextFile file;
  EXPECT_FALSE(OpenTextFile(file, name, buffer, sizeof buffer));
  std::string line;
  SkipTextLines(file, 1);
  ASSERT_TRUE(ReadTextLine(file, line));
  EXPECT_EQ(line, "2");
  SkipTextLines(file, 0);
  SkipTextLines(file, 2);
  ASSERT_TRUE(ReadTextLine(file, line));
  EXPECT_EQ(line, "5");
  EXPECT_TRUE(AtEndOfText(file));
  SkipTextLines(file, 3);
  EXPECT_TRUE(AtEndOfText(file));
  CloseTextFile(file);
}

// Reads c with both readers through every buffer size, after every number of skipped lines.
void ExpectCaseRead(const TempDir& dir, const LineCase& c) {
  SCOPED_TRACE(c.what);
  std::string name = dir.Write("t.Hlp", c.bytes);
  for (size_t bufferSize : {size_t(HelpTextBufferSize), size_t(1), size_t(2), size_t(7)}) {
    SCOPED_TRACE("buffer " + std::to_string(bufferSize));
    EXPECT_EQ(ReadAll(name, bufferSize), c.lines);
    EXPECT_EQ(ReadAllViews(name, bufferSize), c.lines);
    if (c.lines.size() > 100) continue;
    for (size_t skip = 1; skip <= c.lines.size() + 1; skip++) {
      SCOPED_TRACE("skip " + std::to_string(skip));
      EXPECT_EQ(ReadAll(name, bufferSize, long(skip)), Tail(c.lines, skip));
    }
  }
}

TEST(TextFile, EveryVectorWidthFollowsTheLineRules) {
  TempDir dir;
  ForEachScanWidth([&] {
    for (const LineCase& c : LineCases()) ExpectCaseRead(dir, c);
  });
}

// A Linux text file: the first 18432 bytes hold an LF and no CR before any byte 26.
std::vector<LineCase> LinuxCases() {
  // Lines of 32 bytes up to the first block's end, so that what follows lies past it.
  std::string firstBlock;
  while (firstBlock.size() < size_t(HelpTextBufferSize)) firstBlock += std::string(31, 'f') + "\n";
  const std::vector<std::string> firstLines(firstBlock.size() / 32, std::string(31, 'f'));
  auto after = [&](std::vector<std::string> more) {
    std::vector<std::string> v = firstLines;
    v.insert(v.end(), more.begin(), more.end());
    return v;
  };
  // A line that starts two bytes before the buffer's end, its "é" split over the boundary.
  std::string boundary(HelpTextBufferSize - 2, 'b');
  boundary[79] = '\n';
  boundary.back() = '\n';
  const std::string e80(80, '\x82');
  std::string e40;
  for (int i = 0; i < 40; i++) e40 += "\xC3\xA9";
  return {
      {"LF ends lines", "one\ntwo\n", {"one", "two"}},
      {"no final line end", "one\ntwo", {"one", "two"}},
      {"empty lines", "\n\n\n", {"", "", ""}},
      {"a byte order mark is passed by", "\xEF\xBB\xBF##Topic\nbody\n", {"##Topic", "body"}},
      {"only the first one",
       "a\n\xEF\xBB\xBF"
       "b\n",
       {"a", "?b"}},
      {"UTF-8 accented letters",
       "Caf\xC3\xA9 r\xC3\xA9sum\xC3\xA9 \xC3\x9C"
       "ber\n",
       {"Caf\x82 r\x82sum\x82 \x9A"
        "ber"}},
      {"box drawing, blocks, Greek, mathematics",
       "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \xE2\x96\x91\xE2\x96\x88 \xCE\xB1\xC3\x9F\xCE\x93 "
       "\xE2\x89\xA4\xC2\xB1\xE2\x88\x9A\xE2\x88\x9E \xE2\x8C\x82\n",
       {"\xC9\xCD\xBB \xB0\xDB \xE0\xE1\xE2 \xF3\xF1\xFB\xEC \x7F"}},
      {"stand-ins",
       "a\xE2\x80\x93"
       "b\xE2\x80\x94"
       "c \xE2\x80\x98q\xE2\x80\x99 \xE2\x80\x9C"
       "d\xE2\x80\x9D e\xE2\x80\xA6 "
       "f\xC2\xA0g\n",
       {"a-b-c 'q' \"d\" e... f g"}},
      {"a bullet, and the glyphs of other control bytes",
       "\xE2\x80\xA2 \xE2\x98\xBA \xE2\x99\xAA \xE2\x86\x90\n",
       {"\xF9 ? ? ?"}},
      {"characters the code page lacks", "\xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80.\n", {"? ? ?."}},
      {"an invalid byte: the line byte for byte", "Caf\x82 \xC3\xA9\nn\xC3\xA9xt\n", {"Caf\x82 \xC3\xA9", "n\x82xt"}},
      {"a sequence cut by the line end", "ab\xC3\nc\n", {"ab\xC3", "c"}},
      {"a sequence cut by an ASCII byte", "\xC3x\n", {"\xC3x"}},
      {"an overlong form", "\xC0\xAF\n", {"\xC0\xAF"}},
      {"a surrogate", "\xED\xA0\x80\n", {"\xED\xA0\x80"}},
      {"past 10FFFF", "\xF4\x90\x80\x80\n", {"\xF4\x90\x80\x80"}},
      {"80 characters from 160 bytes", e40 + e40 + "\nnext\n", {e80, "next"}},
      {"81 characters", e40 + e40 + "\xC3\xA9z\nnext", {e80, "next"}},
      {"an ellipsis at the cut", std::string(79, 'x') + "\xE2\x80\xA6\n", {std::string(79, 'x') + "."}},
      {"an invalid byte after the cut", e40 + e40 + e40 + "\xFF\n", {e40}},
      {"100 000 bytes of UTF-8",
       [&] {
         std::string s;
         for (int i = 0; i < 50000; i++) s += "\xC3\xA9";
         return "\n" + s + "\nend";  // the first block must hold an LF
       }(),
       {"", e80, "end"}},
      {"a character split over the buffer boundary",
       boundary + "x\xC3\xA9y\xE2\x80\x94z\n",
       {std::string(79, 'b'), std::string(80, 'b'), "x\x82y-z"}},
      {"a CR after the first block is a character", firstBlock + "x\ry\n", after({"x\ry"})},
      {"a byte 26", "one\ntw\x1ao\nthree\n", {"one", "tw"}},
      {"a CR after the byte 26 does not count", "one\n\x1a\rmore\r\n", {"one"}},
      {"a byte 26 inside a sequence", "\xC3\x1a\n", {"\xC3"}},
  };
}

TEST(TextFile, LinuxTextFiles) {
  TempDir dir;
  ForEachScanWidth([&] {
    for (const LineCase& c : LinuxCases()) ExpectCaseRead(dir, c);
  });
}


TEST(TextFile, ACRInTheFirstBlockMakesADosFile) {
  TempDir dir;
  const LineCase cases[] = {
      {"a CR after LFs", "one\ntwo\rthree\n", {"one\ntwo", "three\n"}},
      {"UTF-8 in a DOS file is read byte for byte",
       "\xEF\xBB\xBF"
       "Caf\xC3\xA9\r\n",
       {"\xEF\xBB\xBF"
        "Caf\xC3\xA9"}},
      {"no LF at all", "one\rtwo", {"one", "two"}},
  };
  for (const LineCase& c : cases) ExpectCaseRead(dir, c);
  std::vector<uint8_t> buffer(HelpTextBufferSize);
  TextFile file;
  ASSERT_FALSE(OpenTextFile(file, dir.Write("k.Hlp", "a\nb\n"), buffer.data(), buffer.size()));
  EXPECT_TRUE(IsLinuxText(file));
  CloseTextFile(file);
  ASSERT_FALSE(OpenTextFile(file, dir.Write("k.Hlp", "a\nb\r\n"), buffer.data(), buffer.size()));
  EXPECT_FALSE(IsLinuxText(file));
  CloseTextFile(file);
}

TEST(TextFile, LineViewsTellWhichCharactersBecameQuestionMarks) {
  TempDir dir;
  std::vector<uint8_t> buffer(HelpTextBufferSize);
  TextFile file;
  ASSERT_FALSE(OpenTextFile(file,
                            dir.Write("u.Hlp", "a\xE2\x82\xAC\xE2\x80\xA6?\xF0\x9F\x98\x80\nplain\n\xC3\xA9\n\x82\n"),
                            buffer.data(), buffer.size()));
  TextLineView view;
  ASSERT_TRUE(ReadTextLineView(file, view));
  EXPECT_EQ(view.text, "a?...??");
  EXPECT_TRUE(view.fromUtf8);
  ASSERT_EQ(view.unknownCount, 2);
  EXPECT_EQ(view.unknownColumn[0], 2);
  EXPECT_EQ(view.unknownChar[0], U'\u20AC');
  EXPECT_EQ(view.unknownColumn[1], 7);  // the "?" of the text itself at 6 is no such character
  EXPECT_EQ(view.unknownChar[1], U'\U0001F600');
  for (const char* next : {"plain", "\x82", "\x82"}) {
    ASSERT_TRUE(ReadTextLineView(file, view));
    EXPECT_EQ(view.text, next);
    EXPECT_EQ(view.unknownCount, 0);
  }
  CloseTextFile(file);
}

// A Linux text file's line that is no valid UTF-8 tells the column of the byte that starts the
// first sequence that fails, wherever the buffer's blocks cut the line.
TEST(TextFile, LineViewsTellWhereALineStopsBeingUtf8) {
  const struct {
    std::string line;
    long column;
  } cases[] = {
      {"caf\xC3\xA9", 0},
      {"plain", 0},
      {"caf\xE9", 4},  // Latin-1: the lead of a sequence the line end cuts
      {"caf\xE9 au lait", 4},
      {"ok \xC3\xA9 \xFF", 7},
      {"\x82 stray", 1},
      {"\xF8\x88\x80\x80\x80", 1},
      {"\xE2\x82", 1},
      {std::string(100, 'a') + "\xC3\xA9" + std::string(20, 'b') + "\xC0\xAF", 123},
      {std::string(30, 'a') + "\xE2\x82" + std::string(30, 'b'), 31},
  };
  TempDir dir;
  std::string text;
  for (const auto& c : cases) text += c.line + "\n";
  const std::string name = dir.Write("n.Hlp", text);
  for (size_t bufferSize : {size_t(7), size_t(32), size_t(HelpTextBufferSize)}) {
    std::vector<uint8_t> buffer(bufferSize);
    TextFile file;
    ASSERT_FALSE(OpenTextFile(file, name, buffer.data(), buffer.size()));
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << testing::PrintToString(c.line) << ", buffer " << bufferSize);
      TextLineView view;
      ASSERT_TRUE(ReadTextLineView(file, view));
      EXPECT_EQ(view.notUtf8Column, c.column);
      EXPECT_EQ(view.fromUtf8, c.column == 0 && c.line.find('\xC3') != std::string::npos);
      if (c.column > 0) {
        EXPECT_EQ(view.text, c.line.substr(0, 80)) << "read byte for byte";
      }
    }
    CloseTextFile(file);
  }
}

// Random Linux text files made of pieces whose reading is known: the lines read must be the
// pieces' readings (or, for a line with an invalid byte, its bytes), cut to 80.
TEST(TextFile, RandomLinuxFilesAgreeWithTheirPieces) {
  struct Piece {
    const char* bytes;
    const char* reading;
  };
  const Piece pieces[] = {{"a", "a"},
                          {" ", " "},
                          {"#", "#"},
                          {"\t", "\t"},
                          {"\xC3\xA9", "\x82"},
                          {"\xE2\x80\x93", "-"},
                          {"\xE2\x80\xA6", "..."},
                          {"\xE2\x82\xAC", "?"},
                          {"\xF0\x9F\x98\x80", "?"},
                          {"\xE2\x95\x90", "\xCD"}};
  const Piece invalid = {"\x82", nullptr};
  TempDir dir;
  std::mt19937 rng(1913);
  for (int round = 0; round < 24; round++) {
    std::string bytes = "\n";  // an LF, and no CR, in the first block
    std::vector<std::string> expected = {""};
    size_t lines = rng() % 2000;
    for (size_t n = 0; n < lines; n++) {
      std::string raw;
      std::string read;
      bool bad = false;
      size_t length = rng() % 8 == 0 ? rng() % 400 : rng() % 60;
      for (size_t k = 0; k < length; k++) {
        const Piece& p = rng() % 300 == 0 ? invalid : pieces[rng() % (round % 2 ? std::size(pieces) : 4)];
        raw += p.bytes;
        if (p.reading) read += p.reading;
        bad = bad || !p.reading;
      }
      bytes += raw + "\n";
      expected.push_back((bad ? raw : read).substr(0, 80));
    }
    std::string name = dir.Write("r.Hlp", bytes);
    ForEachScanWidth([&] {
      for (size_t bufferSize : {size_t(HelpTextBufferSize), size_t(4096), size_t(13)}) {
        SCOPED_TRACE("round " + std::to_string(round) + " buffer " + std::to_string(bufferSize));
        ASSERT_EQ(ReadAll(name, bufferSize), expected);
        ASSERT_EQ(ReadAllViews(name, bufferSize), expected);
        size_t skip = rng() % (expected.size() + 2);
        ASSERT_EQ(ReadAll(name, bufferSize, long(skip)), Tail(expected, skip)) << "skip " << skip;
        ExpectSkipsToHeaders(name, bufferSize, expected, rng);
      }
    });
  }
}

// Large files are mapped, and the skips run over the mapping: random files of both kinds past
// the size that is mapped, with headers, long lines and a byte 26 late in some of them.
TEST(TextFile, LargeFilesSkipOverTheirMapping) {
  TempDir dir;
  std::mt19937 rng(2718);
  for (int round = 0; round < 4; round++) {
    const bool linux = round % 2 == 1;
    const char* eol = linux ? "\n" : "\r\n";
    std::string bytes;
    std::vector<std::string> expected;
    // One window of the mapping, and several.
    while (bytes.size() < (round < 2 ? 3u << 19 : 9u << 20)) {
      std::string line = rng() % 40 == 0 ? "##Topic " + std::to_string(expected.size()) : std::string(rng() % 70, 'a');
      if (rng() % 500 == 0) line = std::string(70000 + rng() % 70000, 'L');
      bytes += line + eol;
      expected.push_back(line.substr(0, 80));
    }
    if (round >= 2) {
      // A byte 26 in the last quarter ends the text in the middle of a line.
      size_t at = bytes.size() - bytes.size() / 4 + rng() % 1000;
      size_t lineStart = bytes.rfind('\n', at - 1) + 1;
      size_t n = size_t(std::count(bytes.begin(), bytes.begin() + long(lineStart), '\n'));
      bytes[at] = '\x1a';
      expected.resize(n);
      if (at > lineStart) expected.push_back(bytes.substr(lineStart, std::min(at - lineStart, size_t(80))));
    }
    std::string name = dir.Write("big.Hlp", bytes);
    std::vector<uint8_t> buffer(HelpTextBufferSize);
    TextFile file;
    ASSERT_FALSE(OpenTextFile(file, name, buffer.data(), buffer.size()));
    EXPECT_GT(file.mapLimit, 0u);
    CloseTextFile(file);
    ForEachScanWidth([&] {
      SCOPED_TRACE("round " + std::to_string(round));
      ASSERT_EQ(ReadAll(name, HelpTextBufferSize), expected);
      for (size_t skip : {size_t(1), size_t(700), expected.size() / 2, expected.size() - 1, expected.size() + 5}) {
        ASSERT_EQ(ReadAll(name, HelpTextBufferSize, long(skip)), Tail(expected, skip)) << "skip " << skip;
      }
      ExpectSkipsToHeaders(name, HelpTextBufferSize, expected, rng);
      ExpectSkipsToLinesHolding(name, HelpTextBufferSize, expected, rng);
    });
  }
}

// Small mapping sizes take small files through the mapped reading, with many windows and short
// searches: the lines come out as they do without a mapping.
TEST(TextFile, SmallMapSizesReadSmallFilesThroughTheMappingAsWithout) {
  const DefaultMapSizesAfter restore;
  TempDir dir;
  std::mt19937 rng(1414);
  for (int round = 0; round < 4; round++) {
    const bool linux = round % 2 == 1;
    std::string bytes;
    std::vector<std::string> expected;
    while (bytes.size() < 40000) {
      std::string line = rng() % 10 == 0 ? "##T" + std::to_string(expected.size()) : std::string(rng() % 90, 'a');
      if (rng() % 100 == 0) line = std::string(9000, 'L');
      bytes += line + (linux ? "\n" : "\r\n");
      expected.push_back(line.substr(0, 80));
    }
    const std::string name = dir.Write("small.Hlp", bytes);
    for (size_t chunk : {size_t(1), size_t(7), size_t(300)}) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", chunk " << chunk);
      SetTextMapSizes({1, 0, 0, chunk});
      std::vector<uint8_t> buffer(HelpTextBufferSize);
      TextFile file;
      ASSERT_FALSE(OpenTextFile(file, name, buffer.data(), buffer.size()));
      EXPECT_GT(file.mapLimit, 0u);
      CloseTextFile(file);
      for (size_t skip : {size_t(1), size_t(33), expected.size() / 2, expected.size() - 1}) {
        ASSERT_EQ(ReadAll(name, HelpTextBufferSize, long(skip)), Tail(expected, skip)) << "skip " << skip;
      }
      ExpectSkipsToHeaders(name, HelpTextBufferSize, expected, rng);
      ExpectSkipsToLinesHolding(name, HelpTextBufferSize, expected, rng);
    }
  }
}

}  // namespace
