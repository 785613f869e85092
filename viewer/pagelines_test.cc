#include "viewer/pagelines.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/toolkit.h"
#include "viewer/helpfile_testing.h"

namespace {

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
