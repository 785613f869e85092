/*
 * Draws page windows on a simulated screen and compares the borders, text and colours cell by
 * cell. PageLines are filled directly instead of being read from a help source, so a test can
 * choose any length and scroll position. The expected borders are spelled out as 79-column
 * strings, which fixes where the title, marks, line range and cut note stand. LastPageTop is
 * tested by itself and also supplies the scroll position for the end of a long page.
 */
#include "viewer/pagelines.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/toolkit.h"
#include "tests/support/helpfile_testing.h"

namespace {

TEST(DrawPageWindow, DrawsFrameTitleAndLinesInTheCurrentColours) {
  ScriptedConsole con;
  // Colour 1 on background 3 makes the attribute 0x31 that is looked for below.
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

  // The parts add up to the frame's 79 columns: corner, 22 border cells, the 32 cells of the title
  // with its blanks, 23 border cells, corner.
  std::string top =
      "\xC9" + std::string(22, '\xCD') + " " + PadTopicName("Getting Started") + " " + std::string(23, '\xCD') + "\xBB";
  EXPECT_EQ(RowText(shot, 1, 1, 79), top);
  EXPECT_EQ(RowText(shot, 2, 1, 79), "\xBA" + std::string(77, ' ') + "\xBA");
  EXPECT_EQ(RowText(shot, 3, 1, 79), "\xBA  First line" + std::string(65, ' ') + "\xBA");
  EXPECT_EQ(RowText(shot, 4, 4, 80), std::string(77, 'w'));
  EXPECT_EQ(RowText(shot, 22, 1, 79), "\xC8" + std::string(77, '\xCD') + "\xBC");
  EXPECT_EQ(RowText(shot, 23, 3, 80), std::string(78, '\xB1'));
  // Column 80 is the shadow. Text is written after the frame and is not clipped, so 77 characters
  // from column 4 replace the border on column 79 and the shadow on column 80.
  for (int y = 3; y <= 22; y++) EXPECT_EQ(shot.Char(80, y), y == 4 ? 'w' : 0xB1) << "row " << y;
  EXPECT_EQ(shot.Char(1, 23), ' ');
  EXPECT_EQ(shot.Char(2, 23), ' ');
  EXPECT_EQ(shot.Char(80, 2), ' ');
  const std::string blueOnCyan = Repeat("31", 80);
  // Attrs gives two hex digits a cell, so 158 digits are columns 1 to 79; the shadow column is
  // left out. On row 23, substr(4) skips the two cells before the shadow starts.
  for (int y = 1; y <= 22; y++) EXPECT_EQ(shot.Attrs(y).substr(0, 158), blueOnCyan.substr(0, 158)) << "row " << y;
  EXPECT_EQ(shot.Attrs(23).substr(4), blueOnCyan.substr(4));
}

// Page lines count from 1, so one element more than count is needed and element 0 stays unused.
PageLines NumberedPage(int count) {
  PageLines page;
  page.lines.resize(size_t(count) + 1);
  for (int j = 1; j <= count; j++) page.lines[size_t(j)].Set("L" + std::to_string(j));
  page.count = count;
  return page;
}

// The last line shown is top + 18, cut to count: from top 10 of 40 lines the range is 10-28. A
// mark appears above when top is past 1 and below when that last line is not the page's last.
TEST(DrawPageWindow, ShowsNineteenLinesFromTheTopWithMarksForTheRest) {
  struct Case {
    const char* what;
    int count;
    int top;
    bool above, below;
    const char* lines;  // on the bottom border, or null
  };
  const Case cases[] = {
      {"19 lines: no marks", 19, 1, false, false, nullptr},
      {"20 lines from the top", 20, 1, false, true, " 1-19 of 20 "},
      {"20 lines at the end", 20, 2, true, false, " 2-20 of 20 "},
      {"40 lines in the middle", 40, 10, true, true, " 10-28 of 40 "},
      {"40 lines at the end", 40, 22, true, false, " 22-40 of 40 "},
      {"121 lines", 121, 20, true, true, " 20-38 of 121 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedConsole con;
    FillWindow(0xB1);
    TextColor(1);
    TextBackground(3);
    ScreenShot before = CurrentScreen();
    TopicEntry entry;
    entry.Name.Set(PadTopicName("Full"));
    PageLines page = NumberedPage(c.count);
    DrawPageWindow(entry, page, c.top);
    ScreenShot shot = CurrentScreen();
    for (int y = 3; y <= 21; y++) {
      int j = c.top + y - 3;
      // Two blanks are added before cutting to three characters, so "L1" compares as "L1 " and
      // "L38" stays whole.
      EXPECT_EQ(RowText(shot, y, 1, 6), "\xBA  " + ("L" + std::to_string(j) + "  ").substr(0, 3)) << "row " << y;
    }
    std::string top = "\xC9" + std::string(22, '\xCD') + " " + PadTopicName("Full") + " " + std::string(18, '\xCD') +
                      (c.above ? " \x1E " : "\xCD\xCD\xCD") + "\xCD\xCD\xBB";
    EXPECT_EQ(RowText(shot, 1, 1, 79), top);
    // Lines in view and the total end at column 72, left of the mark, on a page longer than the window.
    std::string bottom = "\xC8" + std::string(71, '\xCD');
    // bottom holds columns 1 to 72 here, so the range is set in from its right end: the 12
    // characters of " 1-19 of 20 " fill columns 61 to 72.
    if (c.lines) bottom.replace(size_t(72 - std::string(c.lines).size()), std::string(c.lines).size(), c.lines);
    EXPECT_EQ(RowText(shot, 22, 1, 79), bottom + "\xCD" + (c.below ? " \x1F " : "\xCD\xCD\xCD") + "\xCD\xCD\xBC");
    EXPECT_EQ(shot.Attrs(1).substr(0, 158), Repeat("31", 79));
    EXPECT_EQ(shot.Attrs(22).substr(0, 158), Repeat("31", 79));
    EXPECT_EQ(RowText(shot, 23, 3, 80), std::string(78, '\xB1'));
    EXPECT_EQ(shot.Row(24), before.Row(24));
    EXPECT_EQ(shot.Row(25), before.Row(25));
  }
}

TEST(DrawPageWindow, APageThatWasCutSaysSoOnItsBottomBorder) {
  ScriptedConsole con;
  TextColor(1);
  TextBackground(3);
  TopicEntry entry;
  entry.Name.Set(PadTopicName("Huge"));
  PageLines page = NumberedPage(MaxPageLines);
  page.cut = true;
  DrawPageWindow(entry, page, 1);
  const std::string note = " Page cut after 1000 lines ";
  EXPECT_EQ(RowText(CurrentScreen(), 22, 1, 79), "\xC8" + std::string(25, '\xCD') + note + std::string(5, '\xCD') +
                                                     " 1-19 of 1000 " + "\xCD" + " \x1F " + "\xCD\xCD\xBC");
  page.cut = false;
  // Drawn over the first window, so this also shows that the frame wipes the old note and mark.
  // The 18 characters of the range start at column 55, just clear of a cut note, which ends at
  // column 53.
  DrawPageWindow(entry, page, LastPageTop(page));
  EXPECT_EQ(RowText(CurrentScreen(), 22, 1, 79),
            "\xC8" + std::string(53, '\xCD') + " 982-1000 of 1000 " + std::string(6, '\xCD') + "\xBC");
  EXPECT_EQ(RowText(CurrentScreen(), 21, 4, 8), "L1000");
}

TEST(LastPageTop, ShowsTheLastLineOnTheBottomRow) {
  const std::pair<int, int> cases[] = {{0, 1}, {1, 1}, {19, 1}, {20, 2}, {40, 22}, {1000, 982}};
  for (auto [count, top] : cases) {
    PageLines page;
    // Setting count alone is enough, as LastPageTop reads no lines. It gives count - 18 for more
    // than 19 lines, and otherwise 1, even for an empty page.
    page.count = count;
    EXPECT_EQ(LastPageTop(page), top) << count << " lines";
  }
}

}  // namespace
