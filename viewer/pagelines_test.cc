#include "viewer/pagelines.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/toolkit.h"
#include "viewer/helpfile_testing.h"

namespace {

std::vector<std::string> Numbered(const std::string& prefix, int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; i++) lines.push_back(prefix + std::to_string(i));
  return lines;
}

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<std::string> Held(const PageLines& page) {
  std::vector<std::string> lines;
  for (int j = 1; j <= page.count; j++) lines.push_back(page.lines[j].Str());
  return lines;
}

TEST(ReadTopicLines, ReadsTheBodyUpToTheTopicEnd) {
  struct Case {
    const char* what;
    std::vector<std::string> file;
    int32_t lineNo;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"plain body", {"outside", "##One", "a", "b", "!#", "after"}, 2, {"a", "b"}},
      {"30 body lines hold 25",
       Join({{"##Long"}, Numbered("line ", 30), {"!#", "##Next", "n", "!#"}}), 1, Numbered("line ", 25)},
      {"header on the last line", {"##First", "x", "!#", "##Last"}, 4, {}},
      {"line number beyond the end", {"##First", "x", "!#"}, 9, {}},
      {"terminator with blanks does not end", {"##T", "a", "!# ", " !#", "b", "!#", "c"}, 1,
       {"a", "!# ", " !#", "b"}},
      {"no terminator reads to the end", {"##T", "a", "##U", "b"}, 1, {"a", "##U", "b"}},
      {"body line starting with #", {"##T", "#not a header here", "x", "!#"}, 1,
       {"#not a header here", "x"}},
      {"empty topic", {"##T", "!#", "y"}, 1, {}},
      {"100-character line keeps 80", {"##T", std::string(80, 'a') + std::string(20, 'b'), "z", "!#"}, 1,
       {std::string(80, 'a'), "z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    WriteCrLfFile("Help.Hlp", c.file);
    std::vector<uint8_t> buffer(HelpTextBufferSize);
    TopicEntry entry;
    entry.Name.Set(PadTopicName("T"));
    entry.LineNo = c.lineNo;
    TextFile file;
    PageLines page;
    ReadTopicLines("Help", buffer.data(), entry, file, page);
    EXPECT_EQ(Held(page), c.expected);
    EXPECT_GE(file.fd, 0) << "the file stays open for the page view";
    EXPECT_EQ(file.buffer, buffer.data());
    CloseTextFile(file);
  }
}

TEST(ReadTopicLines, MissingHelpFileIsARunTimeError) {
  TempDirectory dir;
  std::vector<uint8_t> buffer(HelpTextBufferSize);
  TopicEntry entry;
  TextFile file;
  PageLines page;
  EXPECT_EXIT(ReadTopicLines("Nowhere", buffer.data(), entry, file, page), testing::ExitedWithCode(2),
              "Runtime error 2");
}

TEST(DrawPageWindow, DrawsFrameTitleAndLinesInTheCurrentColours) {
  ScriptedConsole con;
  TextColor(1);
  TextBackground(3);
  TopicEntry entry;
  entry.Name.Set(PadTopicName("Getting Started"));
  PageLines page;
  page.count = 2;
  page.lines[1].Set("First line");
  page.lines[2].Set(std::string(77, 'w'));  // reaches the shadow column
  DrawPageWindow(entry, page);
  ScreenShot shot = CurrentScreen();

  std::string top = "\xC9" + std::string(22, '\xCD') + " " + PadTopicName("Getting Started") + " " +
                    std::string(23, '\xCD') + "\xBB";
  EXPECT_EQ(RowText(shot, 1, 1, 79), top);
  EXPECT_EQ(RowText(shot, 2, 1, 79), "\xBA" + std::string(77, ' ') + "\xBA");
  EXPECT_EQ(RowText(shot, 3, 1, 79), "\xBA  First line" + std::string(65, ' ') + "\xBA");
  EXPECT_EQ(RowText(shot, 4, 4, 80), std::string(77, 'w'));
  EXPECT_EQ(RowText(shot, 22, 1, 79), "\xC8" + std::string(77, '\xCD') + "\xBC");
  EXPECT_EQ(RowText(shot, 23, 3, 80), std::string(78, '\xB1'));
  for (int y = 3; y <= 22; y++) EXPECT_EQ(shot.Char(80, y), y == 4 ? 'w' : 0xB1) << "row " << y;
  EXPECT_EQ(shot.Char(1, 23), ' ');
  EXPECT_EQ(shot.Char(2, 23), ' ');
  EXPECT_EQ(shot.Char(80, 2), ' ');
  const std::string blueOnCyan = Repeat("31", 80);
  for (int y = 1; y <= 22; y++) EXPECT_EQ(shot.Attrs(y).substr(0, 158), blueOnCyan.substr(0, 158)) << "row " << y;
  EXPECT_EQ(shot.Attrs(23).substr(4), blueOnCyan.substr(4));
}

TEST(DrawPageWindow, HoldsLinesPastTheNineteenthWithoutDrawingThem) {
  ScriptedConsole con;
  FillWindow(0xB1);
  TextColor(1);
  TextBackground(3);
  ScreenShot before = CurrentScreen();
  TopicEntry entry;
  entry.Name.Set(PadTopicName("Full"));
  PageLines page;
  for (int j = 1; j <= MaxPageLines; j++) page.lines[j].Set("L" + std::to_string(j));
  page.count = MaxPageLines;
  DrawPageWindow(entry, page);
  ScreenShot shot = CurrentScreen();
  for (int j = 1; j <= VisiblePageLines; j++) {
    EXPECT_EQ(RowText(shot, j + 2, 4, 6), ("L" + std::to_string(j) + "  ").substr(0, 3)) << "line " << j;
  }
  EXPECT_EQ(RowText(shot, 22, 1, 79), "\xC8" + std::string(77, '\xCD') + "\xBC");
  EXPECT_EQ(RowText(shot, 23, 3, 80), std::string(78, '\xB1'));
  EXPECT_EQ(shot.Row(24), before.Row(24));
  EXPECT_EQ(shot.Attrs(24), before.Attrs(24));
  EXPECT_EQ(shot.Row(25), before.Row(25));
  EXPECT_EQ(page.count, MaxPageLines);
}

}  // namespace
