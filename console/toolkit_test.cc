/*
 * Checks the toolkit against a scripted console by comparing video memory, the cursor and the
 * window corners with values worked out by hand. Tests construct a ScriptedConsole before they
 * touch the console, and many then fill the screen with a known pattern so that a stray write
 * shows up. Drawing goes through the toolkit, and the result is read back through CurrentScreen or
 * directly from video memory. Cell copies are run with CheckSnow off and on, since each setting
 * takes its own path.
 */
#include "console/toolkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted_backend.h"

namespace {

// Fills the screen with '.' in attribute 07h so untouched cells show.
void FillDots() {
  // Writing to video memory directly leaves the cursor, the window and TextAttr as they were.
  uint8_t* v = VideoMemory();
  for (int i = 0; i < ScreenBytes; i += 2) {
    v[i] = '.';
    v[i + 1] = 0x07;
  }
}

// Gives every cell its own character and attribute.
void FillDistinct() {
  // The character repeats every 90 cells and the attribute changes every 7, so shifted cells
  // differ: cell 0 is '!' with attribute 0, cell 90 is '!' again but with attribute 12.
  uint8_t* v = VideoMemory();
  for (int i = 0; i < ScreenBytes / 2; i++) {
    v[i * 2] = uint8_t('!' + i % 90);
    v[i * 2 + 1] = uint8_t(i / 7);
  }
}

// Both ends are 1-based and included: from 10 to 13 takes 4 characters starting at index 9.
std::string Cut(const std::string& row, int from, int to) { return row.substr(from - 1, to - from + 1); }

TEST(ToolkitTest, ScreenAreaSize) {
  ScriptedConsole con;
  EXPECT_EQ(ScreenAreaSize(), 4000);
  // Columns 5 to 75 are 71 and rows 7 to 20 are 14, so the size is 71 x 14 x 2 = 1988.
  Window(5, 7, 75, 20);
  EXPECT_EQ(ScreenAreaSize(), 1988);
  Window(7, 7, 7, 7);
  EXPECT_EQ(ScreenAreaSize(), 2);
}

TEST(ToolkitTest, SaveScreenAreaCopiesTheWindowRowByRow) {
  ScriptedConsole con;
  FillDots();
  GotoXY(3, 2);
  TextAttr = 0x1E;
  WriteText("abc");
  GotoXY(3, 3);
  TextAttr = 0x2F;
  WriteText("def");
  Window(3, 2, 5, 3);
  ASSERT_EQ(ScreenAreaSize(), 12);
  for (bool snow : {false, true}) {
    SCOPED_TRACE(snow ? "CheckSnow on" : "CheckSnow off");
    CheckSnow = snow;
    // Two bytes more than the window needs; they must keep 0xEE, which shows that the copy stops
    // at 12.
    uint8_t area[14];
    std::memset(area, 0xEE, sizeof area);
    SaveScreenArea(area);
    const uint8_t expected[14] = {'a', 0x1E, 'b', 0x1E, 'c', 0x1E, 'd', 0x2F, 'e', 0x2F, 'f', 0x2F, 0xEE, 0xEE};
    EXPECT_EQ(std::vector<uint8_t>(area, area + 14), std::vector<uint8_t>(expected, expected + 14));
  }
}

TEST(ToolkitTest, CellTransferFollowsTheBiosBytes) {
  ScriptedConsole con;
  // The two memories hold complementary bytes, so a read from the wrong one cannot pass.
  for (int i = 0; i < VideoSegmentBytes; i++) {
    ColorVideoMemory[i] = uint8_t(i);
    MonoVideoMemory[i] = uint8_t(i ^ 0xFF);
  }
  Window(3, 2, 4, 2);
  uint8_t area[4];

  // With 40 columns a row takes 80 bytes, so row 2, column 3 starts at 84 although the window
  // itself is unchanged.
  BiosColumns = 40;
  SaveScreenArea(area);
  const int offset = (1 * 40 + 2) * 2;
  EXPECT_EQ(std::vector<uint8_t>(area, area + 4),
            (std::vector<uint8_t>{uint8_t(offset), uint8_t(offset + 1), uint8_t(offset + 2), uint8_t(offset + 3)}));

  BiosColumns = 80;
  // Mode 7 switches the transfer to the monochrome memory. The cell now starts at (80 + 2) x 2 =
  // 164, where that memory holds 164 ^ 0xFF = 91.
  BiosVideoMode = 7;
  SaveScreenArea(area);
  const int monoOffset = (1 * 80 + 2) * 2;
  EXPECT_EQ(area[0], uint8_t(monoOffset ^ 0xFF));
  EXPECT_EQ(area[3], uint8_t((monoOffset + 3) ^ 0xFF));

  const uint8_t paint[4] = {'M', 0x70, 'N', 0x70};
  RestoreScreenArea(paint);
  EXPECT_EQ(MonoVideoMemory[monoOffset], 'M');
  EXPECT_EQ(MonoVideoMemory[monoOffset + 2], 'N');
  // The colour memory still holds its fill byte, so the restore went to one memory only.
  EXPECT_EQ(ColorVideoMemory[monoOffset], uint8_t(monoOffset));
}

TEST(ToolkitTest, CellTransferStaysInsideVideoMemory) {
  ScriptedConsole con;
  // Corners straight from a state, as RestoreWindowState sets them: row 102 starts 64 bytes
  // before the end of the 16 KiB segment.
  WindMin = 102 << 8;
  WindMax = (102 << 8) | 79;
  ASSERT_EQ(ScreenAreaSize(), 160);
  // Row 102 starts at 102 x 160 = 16320, which leaves 64 of the row's 160 bytes inside the
  // segment; they are numbered from 1 so that none equals the 0 used for the rest.
  for (int i = 0; i < 64; i++) ColorVideoMemory[16320 + i] = uint8_t(i + 1);
  for (bool snow : {false, true}) {
    SCOPED_TRACE(snow ? "CheckSnow on" : "CheckSnow off");
    CheckSnow = snow;
    uint8_t area[160];
    std::memset(area, 0xEE, sizeof area);
    SaveScreenArea(area);
    EXPECT_EQ(area[0], 1);
    EXPECT_EQ(area[63], 64);
    // From byte 64 on, the area must have been overwritten with 0 and not left at 0xEE.
    EXPECT_EQ(area[64], 0);
    EXPECT_EQ(area[159], 0);

    // The other 96 bytes of the restore have to be dropped; comparing the whole monochrome memory
    // shows that none of them landed there.
    std::vector<uint8_t> monoBefore(MonoVideoMemory, MonoVideoMemory + VideoSegmentBytes);
    std::memset(area, 0xAB, sizeof area);
    RestoreScreenArea(area);
    EXPECT_EQ(ColorVideoMemory[16383], 0xAB);
    EXPECT_EQ(std::vector<uint8_t>(MonoVideoMemory, MonoVideoMemory + VideoSegmentBytes), monoBefore);
    // The restore overwrote the numbered bytes, and the second round reads them again.
    for (int i = 0; i < 64; i++) ColorVideoMemory[16320 + i] = uint8_t(i + 1);
  }
}

TEST(ToolkitTest, RestoringIntoAnotherWindowShapeLaysTheBytesOutAgain) {
  ScriptedConsole con;
  FillDots();
  WriteAt("ABCD", 1, 1);
  WriteAt("EFGH", 1, 2);
  Window(1, 1, 4, 2);
  uint8_t area[16];
  SaveScreenArea(area);
  FullScreenWindow();
  // Two columns by four rows hold the same 16 bytes as four by two, so the cells saved as ABCD and
  // EFGH come back two to a row.
  Window(11, 1, 12, 4);
  RestoreScreenArea(area);
  ScreenShot s = CurrentScreen();
  EXPECT_EQ(Cut(s.Row(1), 10, 13), ".AB.");
  EXPECT_EQ(Cut(s.Row(2), 10, 13), ".CD.");
  EXPECT_EQ(Cut(s.Row(3), 10, 13), ".EF.");
  EXPECT_EQ(Cut(s.Row(4), 10, 13), ".GH.");
  EXPECT_EQ(Cut(s.Row(5), 10, 13), "....");
}

TEST(ToolkitTest, AFullScreenImageIsAScreenArea) {
  ScriptedConsole con;
  uint8_t image[ScreenBytes];
  for (int i = 0; i < ScreenBytes; i += 2) {
    // Each row has one letter: row 25 starts at byte 3840, and 3840 / 160 = 24 gives 'Y'.
    image[i] = uint8_t('A' + (i / 160) % 26);
    image[i + 1] = 0x1F;
  }
  RestoreScreenArea(image);
  EXPECT_EQ(std::memcmp(VideoMemory(), image, ScreenBytes), 0);
  EXPECT_EQ(CurrentScreen().Row(25), std::string(80, 'Y'));
}

TEST(ToolkitTest, WindowStateSavesCornersCursorAndAttribute) {
  ScriptedConsole con;
  Window(10, 5, 30, 15);
  GotoXY(4, 3);
  TextAttr = 0x4E;
  WindowState state;
  // Just a recognisable pointer value that is never followed; it shows that SaveWindowState leaves
  // Area alone.
  state.Area = reinterpret_cast<uint8_t*>(&state);
  SaveWindowState(state);
  // Column 10 and row 5 are stored 0-based as 9 and 4, with the row in the high byte.
  EXPECT_EQ(state.WindMin, 0x0409);
  EXPECT_EQ(state.WindMax, 0x0E1D);
  EXPECT_EQ(state.CursorX, 4);
  EXPECT_EQ(state.CursorY, 3);
  EXPECT_EQ(state.TextAttr, 0x4E);
  EXPECT_EQ(state.Area, reinterpret_cast<uint8_t*>(&state));

  // Window, attribute and cursor are all changed here so that the restore has to bring each one
  // back.
  FullScreenWindow();
  TextAttr = 0x07;
  GotoXY(70, 20);
  RestoreWindowState(state);
  EXPECT_EQ(WindMin, 0x0409);
  EXPECT_EQ(WindMax, 0x0E1D);
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 3);
  EXPECT_EQ(TextAttr, 0x4E);

  // The corners are taken as they are: Window would refuse these.
  WindowState odd;
  odd.WindMin = 0x0505;
  odd.WindMax = 0x0303;
  odd.CursorX = 1;
  odd.CursorY = 1;
  odd.TextAttr = 0x70;
  RestoreWindowState(odd);
  EXPECT_EQ(WindMin, 0x0505);
  EXPECT_EQ(WindMax, 0x0303);
  EXPECT_EQ(TextAttr, 0x70);
}

TEST(ToolkitTest, ScreenLevelsGiveTheScreenBackCellForCell) {
  ScriptedConsole con;
  FillDistinct();
  Window(5, 7, 75, 20);
  GotoXY(3, 4);
  TextAttr = 0x1E;
  // The smaller window is given up again before the level opens, so the level covers the whole
  // screen and must return these later settings, not the earlier ones.
  FullScreenWindow();
  GotoXY(12, 9);
  TextAttr = 0x3B;
  const ScreenShot before = CurrentScreen();

  WindowState* outer = OpenScreenLevel();
  TextAttr = 0x71;
  FillWindow(0xB1);
  DrawFrame(10, 5, 60, 15, true, true, true);
  WriteAt("outer level", 0, 10);
  ShowStatusLine("Esc back");
  const ScreenShot outerDrawn = CurrentScreen();

  // Levels nest: the inner one saves what the outer one drew and has to be closed first. DrawFrame
  // and ShowStatusLine switch windows but put the full screen back, so each close finds the window
  // its level was opened in.
  WindowState* inner = OpenScreenLevel();
  TextAttr = 0x4F;
  DrawFrame(20, 8, 70, 22, true, true, true);
  WriteAt("inner level", 0, 12);
  ShowStatusLine("inner status");
  CloseScreenLevel(inner);
  EXPECT_EQ(CurrentScreen().cells, outerDrawn.cells);
  // This is the attribute that was set before the inner level opened, not the 0x4F used inside it.
  EXPECT_EQ(TextAttr, 0x71);

  CloseScreenLevel(outer);
  const ScreenShot after = CurrentScreen();
  EXPECT_EQ(after.cells, before.cells);
  EXPECT_EQ(after.cursorColumn, before.cursorColumn);
  EXPECT_EQ(after.cursorRow, before.cursorRow);
  EXPECT_EQ(WindMin, 0x0000);
  EXPECT_EQ(WindMax, 0x184F);
  EXPECT_EQ(TextAttr, 0x3B);
}

TEST(ToolkitTest, ALevelInASmallerWindowRestoresOnlyThatWindow) {
  ScriptedConsole con;
  FillDistinct();
  Window(5, 7, 75, 20);
  GotoXY(3, 4);
  const ScreenShot before = CurrentScreen();
  WindowState* level = OpenScreenLevel();
  TextAttr = 0x17;
  FillWindow('#');
  CloseScreenLevel(level);
  // The level holds only the window's cells, so a match of the whole screen also shows that
  // FillWindow wrote nothing outside the window.
  EXPECT_EQ(CurrentScreen().cells, before.cells);
  EXPECT_EQ(WindMin, 0x0604);
  EXPECT_EQ(WindMax, 0x134A);
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 4);
}

TEST(ToolkitTest, WriteAtCentresWithEightBitArithmetic) {
  struct Case {
    const char* name;
    int length;
    uint8_t column, row;
    // Half the width is 40 and half the length rounds down, so 20 and 21 characters both start at
    // 30. When the target position is invalid the cursor does not move, but the text is still
    // written, from (5, 2).
    int startX, startY;  // screen column and row where the text starts
  } cases[] = {
      {"20 characters", 20, 0, 3, 30, 3},
      {"21 characters", 21, 0, 3, 30, 3},
      {"79 characters", 79, 0, 3, 1, 3},
      {"one character", 1, 0, 3, 40, 3},
      {"given column", 5, 17, 4, 17, 4},
      {"80 characters: column 0, the cursor stays", 80, 0, 3, 5, 2},
      {"255 characters: the column wraps to 169, ignored", 255, 0, 3, 5, 2},
      {"row outside the screen: ignored", 3, 10, 26, 5, 2},
      {"column outside the screen: ignored", 3, 81, 3, 5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedConsole con;
    FillDots();
    // A known cursor position that differs from the expected targets, so an ignored move can be
    // told from a real one.
    GotoXY(5, 2);
    std::string text(size_t(c.length), 'x');
    // Marks the first character, since a row of equal letters would not show where the text
    // begins.
    text[0] = 'S';
    WriteAt(text, c.column, c.row);
    ScreenShot s = CurrentScreen();
    EXPECT_EQ(s.Char(c.startX, c.startY), 'S');
    if (c.startX > 1) {
      EXPECT_EQ(s.Char(c.startX - 1, c.startY), '.');
    }
  }
}

TEST(ToolkitTest, WriteAtEmptyTextOnlyMovesTheCursor) {
  ScriptedConsole con;
  FillDots();
  WriteAt("", 0, 7);
  // Half of 80 minus half of 0 is column 40.
  EXPECT_EQ(WhereX(), 40);
  EXPECT_EQ(WhereY(), 7);
  EXPECT_EQ(CurrentScreen().Row(7), std::string(80, '.'));
}

TEST(ToolkitTest, WriteAtCentresInTheCurrentWindow) {
  ScriptedConsole con;
  FillDots();
  Window(11, 1, 30, 10);
  TextAttr = 0x1F;
  WriteAt("abcdef", 0, 2);
  ScreenShot s = CurrentScreen();
  // Width 20: column 10 - 3 = 7 of the window, screen column 17.
  EXPECT_EQ(Cut(s.Row(2), 16, 23), ".abcdef.");
  EXPECT_EQ(s.Attr(17, 2), 0x1F);
}

TEST(ToolkitTest, WriteAtCutsTextTo255Characters) {
  ScriptedConsole con;
  FillDots();
  WriteAt(std::string(300, 'x'), 1, 1);
  ScreenShot s = CurrentScreen();
  EXPECT_EQ(s.Row(3), std::string(80, 'x'));
  // 255 characters are three rows of 80 and 15 more, so the fourth row shows where the cut falls.
  EXPECT_EQ(s.Row(4), std::string(15, 'x') + std::string(65, '.'));
}

TEST(ToolkitTest, FillWindowPatternsAllRowsButTheLast) {
  ScriptedConsole con;
  FillDots();
  TextAttr = 0x71;
  FillWindow(0xB1);
  ScreenShot s = CurrentScreen();
  for (int y = 1; y <= 24; y++) {
    SCOPED_TRACE(y);
    EXPECT_EQ(s.Row(y), std::string(80, '\xB1'));
  }
  EXPECT_EQ(s.Row(25), std::string(80, ' '));
  EXPECT_EQ(s.Attr(1, 1), 0x71);
  // The last row gets its attribute from the clearing, as no pattern is written there.
  EXPECT_EQ(s.Attr(80, 25), 0x71);
  EXPECT_EQ(WhereX(), 1);
  // The 24th line wraps the cursor to the start of row 25.
  EXPECT_EQ(WhereY(), 25);
}

TEST(ToolkitTest, FillWindowInASmallWindow) {
  ScriptedConsole con;
  FillDots();
  // Four columns by three rows: two rows of pattern and a blank one, with the dots around them
  // untouched.
  Window(3, 3, 6, 5);
  FillWindow('#');
  ScreenShot s = CurrentScreen();
  EXPECT_EQ(Cut(s.Row(2), 2, 7), "......");
  EXPECT_EQ(Cut(s.Row(3), 2, 7), ".####.");
  EXPECT_EQ(Cut(s.Row(4), 2, 7), ".####.");
  EXPECT_EQ(Cut(s.Row(5), 2, 7), ".    .");
  EXPECT_EQ(Cut(s.Row(6), 2, 7), "......");
}

TEST(ToolkitTest, FillWindowOneRowHighOnlyClears) {
  ScriptedConsole con;
  FillDots();
  Window(1, 5, 80, 5);
  // With a height of 1 the pattern loop runs zero times, which leaves just the cleared row.
  FillWindow(0xB1);
  ScreenShot s = CurrentScreen();
  EXPECT_EQ(s.Row(4), std::string(80, '.'));
  EXPECT_EQ(s.Row(5), std::string(80, ' '));
  EXPECT_EQ(s.Row(6), std::string(80, '.'));
}

TEST(ToolkitTest, DrawFrameShadowClearAndBorderCellByCell) {
  ScriptedConsole con;
  FillDots();
  TextAttr = 0x1F;
  // The shadow takes columns 5 to 7 of row 5 and column 7 of rows 4 and 5, so it starts two cells
  // in from the box's left and top edges and meets at (7, 5).
  DrawFrame(3, 2, 6, 4, true, true, true);
  ScreenShot s = CurrentScreen();
  EXPECT_EQ(Cut(s.Row(1), 1, 8), "........");
  EXPECT_EQ(Cut(s.Row(2), 1, 8), "..\xC9\xCD\xCD\xBB..");
  EXPECT_EQ(Cut(s.Row(3), 1, 8), "..\xBA  \xBA..");
  EXPECT_EQ(Cut(s.Row(4), 1, 8), "..\xC8\xCD\xCD\xBC\xB1.");
  EXPECT_EQ(Cut(s.Row(5), 1, 8), "....\xB1\xB1\xB1.");
  EXPECT_EQ(Cut(s.Row(6), 1, 8), "........");
  // Attrs gives two hex digits for each cell, so 16 characters cover columns 1 to 8.
  EXPECT_EQ(Cut(s.Attrs(2), 1, 16), "07071F1F1F1F0707");
  EXPECT_EQ(Cut(s.Attrs(4), 1, 16), "07071F1F1F1F1F07");
  EXPECT_EQ(Cut(s.Attrs(5), 1, 16), "070707071F1F1F07");
  EXPECT_EQ(WindMin, 0x0000);
  EXPECT_EQ(WindMax, 0x184F);
}

TEST(ToolkitTest, DrawFrameDrawsOnlyWhatItsFlagsSelect) {
  struct Case {
    const char* name;
    bool shadow, clear, border;
    const char* rows[5];  // screen columns 1 to 8 of rows 2 to 6
  } cases[] = {
      {"border only",
       false,
       false,
       true,
       {"..\xC9\xCD\xCD\xBB..", "..\xBA..\xBA..", "..\xC8\xCD\xCD\xBC..", "........", "........"}},
      {"clear only", false, true, false, {"..    ..", "..    ..", "..    ..", "........", "........"}},
      {"shadow only", true, false, false, {"........", "........", "......\xB1.", "....\xB1\xB1\xB1.", "........"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedConsole con;
    FillDots();
    // Without the clear flag the box keeps its dots inside the border, and without the border flag
    // the cleared box stays empty.
    DrawFrame(3, 2, 6, 4, c.shadow, c.clear, c.border);
    ScreenShot s = CurrentScreen();
    for (int i = 0; i < 5; i++) EXPECT_EQ(Cut(s.Row(i + 2), 1, 8), c.rows[i]) << "row " << i + 2;
  }
}

TEST(ToolkitTest, DrawFrameTwoCellsWideAndHigh) {
  ScriptedConsole con;
  FillDots();
  // Adjacent corners leave 0 cells between them, so the edge loops do not run and only the four
  // corner characters appear.
  DrawFrame(3, 2, 4, 3, false, false, true);
  ScreenShot s = CurrentScreen();
  EXPECT_EQ(Cut(s.Row(2), 1, 6), "..\xC9\xBB..");
  EXPECT_EQ(Cut(s.Row(3), 1, 6), "..\xC8\xBC..");
  EXPECT_EQ(Cut(s.Row(4), 1, 6), "......");
}

TEST(ToolkitTest, DrawFrameClearGivesThePreviousWindowBack) {
  ScriptedConsole con;
  Window(2, 2, 40, 20);
  GotoXY(5, 5);
  DrawFrame(10, 10, 20, 15, false, true, false);
  EXPECT_EQ(WindMin, 0x0101);
  EXPECT_EQ(WindMax, 0x1327);
  // The corners come back, but the cursor set to (5, 5) does not, because setting a window homes
  // it.
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
}

TEST(ToolkitTest, WindowCorners) {
  ScriptedConsole con;
  Window(5, 7, 75, 20);
  uint16_t min = 0, max = 0;
  GetWindowCorners(min, max);
  EXPECT_EQ(min, 0x0604);
  EXPECT_EQ(max, 0x134A);
  FullScreenWindow();
  EXPECT_EQ(WindMax, 0x184F);
  // Moves the cursor away so that the homing done by SetWindowCorners can be seen.
  GotoXY(30, 30 - 10);
  SetWindowCorners(min, max);
  EXPECT_EQ(WindMin, 0x0604);
  EXPECT_EQ(WindMax, 0x134A);
  // These positions are 0-based on the screen: the window's (1, 1) is column 5, row 7.
  EXPECT_EQ(CursorScreenColumn(), 4);
  EXPECT_EQ(CursorScreenRow(), 6);
}

TEST(ToolkitTest, ShowStatusLineWithALongText) {
  ScriptedConsole con;
  FillDots();
  Window(5, 5, 20, 10);
  GotoXY(3, 3);
  TextAttr = 0x70;
  std::string text;
  for (int i = 0; i < 100; i++) text += char('0' + i % 10);
  ShowStatusLine(text);
  ScreenShot s = CurrentScreen();
  // The first 79 characters start at column 40 - 39 = 1, and the 80th cell stays blank from the
  // clearing.
  EXPECT_EQ(s.Row(25), text.substr(0, 79) + " ");
  EXPECT_EQ(s.Attr(1, 25), 0x70);
  EXPECT_EQ(s.Attr(80, 25), 0x70);
  EXPECT_EQ(s.Row(1), std::string(80, '.'));
  // Row 24 still has its dots, so writing the status line did not scroll the screen.
  EXPECT_EQ(s.Row(24), std::string(80, '.'));
  EXPECT_EQ(WindMin, 0x0404);
  EXPECT_EQ(WindMax, 0x0913);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
}

TEST(ToolkitTest, ShowStatusLineCentresAndBlanksTheRow) {
  ScriptedConsole con;
  FillDots();
  TextAttr = 0x1E;
  ShowStatusLine("Hello");
  ScreenShot s = CurrentScreen();
  // The text starts at column 40 - 2 = 38, which leaves 37 blanks before it and 38 after.
  EXPECT_EQ(s.Row(25), std::string(37, ' ') + "Hello" + std::string(38, ' '));
  EXPECT_EQ(s.Attr(1, 25), 0x1E);
  EXPECT_EQ(s.Row(24), std::string(80, '.'));
}

}  // namespace
