/*
 * Drives the console's functions and compares cells, attributes, cursor and the calls that reach
 * the back end. Where a write might stray, the screen is first filled with dots, so that a cell
 * changed outside the window shows up. Keys and mouse reports are scripted ahead, and the back end
 * keeps the screen of each key wait and a list of events, which lets a test check when something
 * was shown as well as what. The console's state is global, so table tests build a new
 * ScriptedConsole for each case.
 */
#include "console/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "console/scripted_backend.h"
#include "shared/file_testing.h"

namespace {

// Fills the whole screen with '.' in attribute 07h so untouched cells show.
void FillDots() {
  uint8_t* v = VideoMemory();
  for (int i = 0; i < ScreenBytes; i += 2) {
    v[i] = '.';
    v[i + 1] = 0x07;
  }
}

// Takes 1-based columns, both ends included, so Cut(row, 9, 15) gives 7 characters. Attribute
// strings have two digits a cell: columns 9 to 15 are digits 17 to 30.
std::string Cut(const std::string& row, int from, int to) { return row.substr(from - 1, to - from + 1); }

TEST(ConsoleTest, TextModeGivesTheStartState) {
  ScriptedConsole con;
  FillDots();
  // Each of these values is moved off its start first, so that a TextMode that forgot one would
  // fail.
  Window(10, 5, 20, 10);
  TextAttr = 0x1E;
  DirectVideo = false;
  CheckSnow = true;
  BiosColumns = 40;
  TextMode(3);
  ScreenShot s = CurrentScreen();
  for (int y = 1; y <= ScreenRows; y++) {
    SCOPED_TRACE(y);
    EXPECT_EQ(s.Row(y), std::string(80, ' '));
    EXPECT_EQ(s.Attrs(y), Repeat("07", 80));
  }
  EXPECT_EQ(WindMin, 0x0000);
  // Row 24 (18h) in the high byte, column 79 (4Fh) in the low one.
  EXPECT_EQ(WindMax, 0x184F);
  EXPECT_EQ(TextAttr, 0x07);
  EXPECT_TRUE(DirectVideo);
  EXPECT_FALSE(CheckSnow);
  EXPECT_EQ(BiosVideoMode, 3);
  EXPECT_EQ(BiosColumns, 80);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
}

TEST(ConsoleTest, WindowIsIgnoredUnlessValid) {
  struct Case {
    int x1, y1, x2, y2;
    bool taken;
  } cases[] = {
      {1, 1, 80, 25, true},  {10, 5, 20, 10, true},  {7, 7, 7, 7, true},
      {0, 1, 80, 25, false}, {1, 0, 80, 25, false},  {1, 1, 81, 25, false},
      {1, 1, 80, 26, false}, {20, 5, 10, 10, false}, {10, 10, 20, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2);
    ScriptedConsole con;
    Window(3, 3, 30, 12);
    // Puts the cursor away from the corner, so a refused Window that still moved it to (1, 1)
    // would be noticed.
    GotoXY(4, 5);
    Window(c.x1, c.y1, c.x2, c.y2);
    if (c.taken) {
      EXPECT_EQ(WindMin, ((c.y1 - 1) << 8) | (c.x1 - 1));
      EXPECT_EQ(WindMax, ((c.y2 - 1) << 8) | (c.x2 - 1));
      EXPECT_EQ(CursorScreenColumn(), c.x1 - 1);
      EXPECT_EQ(CursorScreenRow(), c.y1 - 1);
    } else {
      // The corners of Window(3, 3, 30, 12), each less one: 2 and 2, then row 11 (0Bh) and column
      // 29 (1Dh).
      EXPECT_EQ(WindMin, 0x0202);
      EXPECT_EQ(WindMax, 0x0B1D);
      EXPECT_EQ(WhereX(), 4);
      EXPECT_EQ(WhereY(), 5);
    }
  }
}

TEST(ConsoleTest, GotoXYIsIgnoredOutsideTheWindow) {
  struct Case {
    int x, y;
    bool moves;
  } cases[] = {
      {1, 1, true},   {11, 6, true}, {5, 3, true},   {0, 1, false},   {1, 0, false},
      {12, 1, false}, {1, 7, false}, {-1, 2, false}, {300, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    ScriptedConsole con;
    // This window is 11 columns by 6 rows, so (11, 6) is its last cell, and (12, 1) and (1, 7) lie
    // just outside.
    Window(10, 5, 20, 10);
    GotoXY(2, 2);
    GotoXY(c.x, c.y);
    if (c.moves) {
      EXPECT_EQ(WhereX(), c.x);
      EXPECT_EQ(WhereY(), c.y);
      // The window's left edge is column 9 counted from 0, so x = 11 stands at screen column 19.
      EXPECT_EQ(CursorScreenColumn(), 9 + c.x - 1);
      EXPECT_EQ(CursorScreenRow(), 4 + c.y - 1);
    } else {
      EXPECT_EQ(WhereX(), 2);
      EXPECT_EQ(WhereY(), 2);
    }
  }
}

TEST(ConsoleTest, TextWrapsAtTheRightEdgeOfTheWindow) {
  ScriptedConsole con;
  FillDots();
  // Five columns wide: A to E fill the first row, and F starts the second. The cut also takes in
  // the column on either side, which must keep its dot.
  Window(10, 5, 14, 7);
  TextAttr = 0x1F;
  WriteText("ABCDEFG");
  ScreenShot s = CurrentScreen();
  EXPECT_EQ(Cut(s.Row(5), 9, 15), ".ABCDE.");
  EXPECT_EQ(Cut(s.Row(6), 9, 15), ".FG....");
  // Only the cells of F and G have 1Fh; the rest of the row keeps the dots' 07h, as a wrap blanks
  // nothing.
  EXPECT_EQ(Cut(s.Attrs(6), 17, 30), "071F1F07070707");
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);
}

TEST(ConsoleTest, WritingTheBottomRightCellScrollsTheWindow) {
  ScriptedConsole con;
  FillDots();
  Window(10, 5, 14, 7);
  TextAttr = 0x1F;
  // Fifteen letters fill the 5 by 3 window exactly. The O in the last cell already scrolls it, so
  // A to E are gone and the bottom row is blank before anything more is written.
  WriteText("ABCDEFGHIJKLMNO");
  ScreenShot s = CurrentScreen();
  EXPECT_EQ(Cut(s.Row(4), 9, 15), ".......");
  EXPECT_EQ(Cut(s.Row(5), 9, 15), ".FGHIJ.");
  EXPECT_EQ(Cut(s.Row(6), 9, 15), ".KLMNO.");
  EXPECT_EQ(Cut(s.Row(7), 9, 15), ".     .");
  EXPECT_EQ(Cut(s.Row(8), 9, 15), ".......");
  // The row that comes in takes the current TextAttr, not the attribute of the cells it replaces.
  EXPECT_EQ(Cut(s.Attrs(7), 17, 30), "071F1F1F1F1F07");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 3);

  // The full screen scrolls the same way: row 1 leaves, row 25 comes in blank.
  TextMode(3);
  WriteText("top");
  GotoXY(80, 25);
  WriteText("Z");
  s = CurrentScreen();
  // The Z was written in row 25 and went up with the scroll; the cursor is back at column 1 of the
  // new bottom row.
  EXPECT_EQ(s.Row(24).substr(75), "    Z");
  EXPECT_EQ(s.Row(25), std::string(80, ' '));
  EXPECT_EQ(s.Row(1), std::string(80, ' '));
  EXPECT_EQ(WhereY(), 25);
  EXPECT_EQ(WhereX(), 1);
}

// Each text is written in a window of 5 by 2 cells, and x and y tell where the cursor ends. In the
// backspace case the cursor goes from 4 back to 2, so X replaces B while C stays. The bell's
// string is in two pieces because C is a hex digit and would be read as part of the escape.
TEST(ConsoleTest, ControlCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::string row1;  // columns 9 to 15 of screen row 5 (window row 1)
    std::string row2;
    int x, y;
    int bells;
  } cases[] = {
      {"bell writes nothing",
       "AB\x07"
       "C",
       ".ABC...", ".......", 4, 1, 1},
      {"backspace moves left, erases nothing", "ABC\x08\x08X", ".AXC...", ".......", 3, 1, 0},
      {"backspace stops at the left edge", "A\x08\x08\x08X", ".X.....", ".......", 2, 1, 0},
      {"line feed keeps the column", "AB\nC", ".AB....", "...C...", 4, 2, 0},
      {"carriage return goes to the left edge", "ABC\rX", ".XBC...", ".......", 2, 1, 0},
      {"line end", "AB\r\nC", ".AB....", ".C.....", 2, 2, 0},
      {"other control characters are glyphs", "\x09\x1B\x01", ".\x09\x1B\x01...", ".......", 4, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedConsole con;
    FillDots();
    Window(10, 5, 14, 6);
    WriteText(c.text);
    ScreenShot s = CurrentScreen();
    EXPECT_EQ(Cut(s.Row(5), 9, 15), c.row1);
    EXPECT_EQ(Cut(s.Row(6), 9, 15), c.row2);
    EXPECT_EQ(WhereX(), c.x);
    EXPECT_EQ(WhereY(), c.y);
    // Zero in the other cases, so a control character that rang the bell by mistake would fail
    // too.
    EXPECT_EQ(con.backend.Count("bell"), c.bells);
  }
}

TEST(ConsoleTest, LineFeedOnTheBottomRowScrolls) {
  ScriptedConsole con;
  FillDots();
  Window(10, 5, 14, 6);
  TextAttr = 0x20;
  // The last line feed comes on the bottom row with no carriage return: CD moves up, and the
  // cursor stays in column 3.
  WriteText("AB\r\nCD\n");
  ScreenShot s = CurrentScreen();
  EXPECT_EQ(Cut(s.Row(5), 9, 15), ".CD....");
  EXPECT_EQ(Cut(s.Row(6), 9, 15), ".     .");
  EXPECT_EQ(Cut(s.Attrs(6), 17, 30), "07202020202007");
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);
}

TEST(ConsoleTest, WriteLineEndsTheLine) {
  ScriptedConsole con;
  WriteLine("one");
  WriteLine("two");
  ScreenShot s = CurrentScreen();
  // The blank after the word shows that 13 and 10 acted and were not drawn as glyphs.
  EXPECT_EQ(s.Row(1).substr(0, 4), "one ");
  EXPECT_EQ(s.Row(2).substr(0, 4), "two ");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 3);
}

TEST(ConsoleTest, ClrScrAndClrEolBlankInTextAttr) {
  ScriptedConsole con;
  FillDots();
  Window(10, 5, 14, 7);
  TextAttr = 0x4E;
  GotoXY(3, 2);
  ClrEol();
  ScreenShot s = CurrentScreen();
  // From the third window column on, columns 12 to 14 are blanked; column 15 lies outside the
  // window and keeps its dot.
  EXPECT_EQ(Cut(s.Row(6), 9, 15), "...   .");
  EXPECT_EQ(Cut(s.Attrs(6), 17, 30), "0707074E4E4E07");
  EXPECT_EQ(WhereX(), 3);
  EXPECT_EQ(WhereY(), 2);

  ClrScr();
  s = CurrentScreen();
  for (int y = 5; y <= 7; y++) {
    SCOPED_TRACE(y);
    EXPECT_EQ(Cut(s.Row(y), 9, 15), ".     .");
    EXPECT_EQ(Cut(s.Attrs(y), 17, 30), "074E4E4E4E4E07");
  }
  // The rows just above and below the window must come through ClrScr untouched.
  EXPECT_EQ(Cut(s.Row(4), 9, 15), ".......");
  EXPECT_EQ(Cut(s.Row(8), 9, 15), ".......");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
}

// The cases cover the edges of the ranges: 15 is the last colour without blink and 16 is black
// with it, so 17h becomes 90h. Background 9 counts as 1, which leaves 1Fh as it was, and 9Fh with
// background 2 keeps its blink as AFh.
TEST(ConsoleTest, TextColorAndTextBackground) {
  struct Case {
    uint8_t start;
    bool color;  // TextColor, else TextBackground
    int n;
    uint8_t expected;
  } cases[] = {
      {0x17, true, 14, 0x1E}, {0x17, true, 15, 0x1F}, {0x17, true, 16, 0x90}, {0x17, true, 30, 0x9E},
      {0x97, true, 4, 0x14},  {0x1F, false, 4, 0x4F}, {0x1F, false, 9, 0x1F}, {0x9F, false, 2, 0xAF},
      {0x70, false, 0, 0x00}, {0x00, true, 31, 0x8F},
  };
  for (const Case& c : cases) {
    // The attribute is told in hex and n in decimal, hence the switch back.
    SCOPED_TRACE(testing::Message() << std::hex << int(c.start) << (c.color ? " color " : " background ") << std::dec
                                    << c.n);
    ScriptedConsole con;
    TextAttr = c.start;
    if (c.color)
      TextColor(c.n);
    else
      TextBackground(c.n);
    EXPECT_EQ(TextAttr, c.expected);
  }
}

TEST(ConsoleTest, ReadKeyPresentsThenGivesZeroAndTheScanCode) {
  ScriptedConsole con({CharKey('a'), Key::F1, Key::Enter});
  WriteText("shown");
  EXPECT_EQ(ReadKey(), 'a');
  ASSERT_EQ(con.backend.atKey.size(), 1u);
  EXPECT_EQ(con.backend.atKey[0].Row(1).substr(0, 5), "shown");
  // Counted from 0: after five letters the cursor is at column 5.
  EXPECT_EQ(con.backend.atKey[0].cursorColumn, 5);
  EXPECT_EQ(ReadKey(), 0);
  // 59 is the scan code of F1, handed over by the second call.
  EXPECT_EQ(ReadKey(), 59);
  // The scan code comes from the same key: no second wait.
  EXPECT_EQ(con.backend.keysRead, 2u);
  EXPECT_EQ(con.backend.atKey.size(), 2u);
  EXPECT_EQ(ReadKey(), 13);
  EXPECT_TRUE(con.backend.Done());
  // A read past the end of the script throws, so a test that reads too much fails and does not
  // hang.
  EXPECT_THROW(ReadKey(), ScriptEnded);
}

TEST(ConsoleTest, DelaySoundAndNoSoundReachTheBackend) {
  ScriptedConsole con;
  WriteText("x");
  Sound(1200);
  Delay(50);
  NoSound();
  EXPECT_EQ(con.backend.events, (std::vector<std::string>{"sound 1200", "delay 50", "nosound"}));
  // Only Delay presents; the two sound calls reach the back end without showing the screen.
  EXPECT_EQ(con.backend.presents, 1);
  EXPECT_EQ(con.backend.last.Row(1)[0], 'x');
}

TEST(ConsoleTest, ExecWithHoldKeepsTheScreenUntilTextMode) {
  ScriptedConsole con({CharKey('a'), CharKey('b')});
  WriteText("before");
  Exec("viewer", {"PIC.GIF", "/q"}, true);
  EXPECT_EQ(con.backend.events, (std::vector<std::string>{"exec viewer PIC.GIF /q"}));
  ASSERT_EQ(con.backend.programs.size(), 1u);
  EXPECT_EQ(con.backend.programs[0].program, "viewer");
  EXPECT_EQ(con.backend.programs[0].args, (std::vector<std::string>{"PIC.GIF", "/q"}));
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The program is started in the directory the test itself runs in.
  EXPECT_EQ(con.backend.programs[0].directory, cwd);
  // This one present is made by Exec before it hands over the terminal.
  EXPECT_EQ(con.backend.presents, 1);
  EXPECT_TRUE(ScreenHeld());

  WriteText(" after");
  EXPECT_EQ(ReadKey(), 'a');
  Delay(10);
  PresentScreen();
  // The key wait, the delay and the direct call all left the held screen alone, so the count is
  // still 1.
  EXPECT_EQ(con.backend.presents, 1);
  // The back end still has the screen from before the program; " after" is only in video memory.
  EXPECT_EQ(con.backend.atKey[0].Row(1).substr(0, 12), "before      ");

  TextMode(3);
  EXPECT_FALSE(ScreenHeld());
  EXPECT_EQ(ReadKey(), 'b');
  // TextMode itself shows nothing; the second present comes from the key wait after it.
  EXPECT_EQ(con.backend.presents, 2);
}

TEST(ConsoleTest, ExecWithoutHoldPresentsAgain) {
  ScriptedConsole con({CharKey('a')});
  Exec("prog", {}, false);
  EXPECT_EQ(con.backend.events, (std::vector<std::string>{"exec prog"}));
  EXPECT_FALSE(ScreenHeld());
  ReadKey();
  // One present by Exec before the program runs, one by ReadKey after it.
  EXPECT_EQ(con.backend.presents, 2);
}

// A typed character without a code page 437 byte reaches only the field editor's read; every other
// read passes it over, as if it had not been typed.
TEST(ConsoleTest, UntypableCharactersComeOnlyToTheTypedRead) {
  // An untypable character stands before the key of each of the first three reads, which must skip
  // it. The fourth is left for ReadTypedKey, which gives it as a key of its own and then gives b.
  ScriptedConsole con(
      {Key::Untypable, CharKey('a'), Key::Untypable, Key::F1, Key::Untypable, Key::Esc, Key::Untypable, CharKey('b')});
  EXPECT_EQ(ReadKeyExtended(), CharKey('a'));
  MouseEvent got;
  EXPECT_EQ(ReadKeyOrMouse(got), Key::F1);
  EXPECT_EQ(ReadKey(), 27);
  EXPECT_EQ(ReadTypedKey(), Key::Untypable);
  EXPECT_EQ(ReadTypedKey(), CharKey('b'));
  EXPECT_TRUE(con.backend.Done());
}

// Mouse reports reach only the screens that ask for them; there a right-button press is Esc
// unless the screen takes it as a report.
TEST(ConsoleTest, MouseReportsComeOnlyWhenAskedFor) {
  const MouseEvent left{MouseButton::Left, true, 30, 12};
  const MouseEvent rightPress{MouseButton::Right, true, 5, 5};
  const MouseEvent rightRelease{MouseButton::Right, false, 5, 5};
  const MouseEvent wheel{MouseButton::WheelDown, true, 80, 25};
  ScriptedConsole con;
  // These four reports stand before the a, and ReadKeyExtended must drop them all; the second set
  // is read one by one.
  for (const MouseEvent& m : {left, rightPress, rightRelease, wheel}) con.backend.AddMouse(m);
  con.backend.Add({CharKey('a')});
  for (const MouseEvent& m : {left, rightPress, rightRelease, wheel, rightPress, left}) con.backend.AddMouse(m);
  con.backend.Add({Key::F1});
  EXPECT_EQ(ReadKeyExtended(), CharKey('a'));
  MouseEvent got;
  EXPECT_EQ(ReadKeyOrMouse(got), Key::Mouse);
  EXPECT_EQ(got, left);
  EXPECT_EQ(ReadKeyOrMouse(got), Key::Esc);
  // The release after the press that became Esc still comes, so a screen must be ready for a
  // release without its press.
  EXPECT_EQ(ReadKeyOrMouse(got), Key::Mouse);
  EXPECT_EQ(got, rightRelease);
  EXPECT_EQ(ReadKeyOrMouse(got), Key::Mouse);
  EXPECT_EQ(got, wheel);
  // A screen where Esc would do too much takes the right button as a report.
  EXPECT_EQ(ReadKeyOrMouse(got, false), Key::Mouse);
  EXPECT_EQ(got, rightPress);
  // ReadKey, as DOS programs read keys, sees no mouse at all.
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), KeyCodeOf(Key::F1));
  EXPECT_TRUE(con.backend.Done());
}

// A back end whose clock always says a present is due.
struct DueBackend : ScriptedBackend {
  bool PresentDue() override { return true; }
};

// Writing never presents by itself, even when the back end's clock says a present is due: a
// screen is shown whole, when its key wait comes or its work presents it.
TEST(ConsoleTest, WritingNeverPresentsByItself) {
  ScriptedConsole con;
  DueBackend due;
  // Takes the place of the back end that con works with, so the presents are counted on due.
  SetConsoleBackend(&due);
  WriteText("long scan");
  WriteLine(" and a line");
  EXPECT_EQ(due.presents, 0);
  PresentScreen();
  EXPECT_EQ(due.presents, 1);
  EXPECT_EQ(due.last.Row(1).substr(0, 9), "long scan");
  // The console keeps only a pointer, so con's back end must be put back before due goes out of
  // scope.
  SetConsoleBackend(&con.backend);
}

TEST(ConsoleTest, WorksOnVideoMemoryWithoutABackend) {
  ResetConsole();
  // Needed as well as ResetConsole, which leaves the back end in place.
  SetConsoleBackend(nullptr);
  WriteText(
      "A\x07"
      "B");
  // Returns at once, as the waiting is the back end's work.
  Delay(1000);
  Sound(440);
  Exec("prog", {}, true);
  EXPECT_EQ(CurrentScreen().Row(1).substr(0, 3), "AB ");
  // With no back end the read gives Esc (27), so a loop that waits for Esc ends.
  EXPECT_EQ(ReadKey(), 27);
}

TEST(ConsoleTest, MonochromeModeUsesTheOtherSegment) {
  ScriptedConsole con;
  // Set directly, without TextMode, to show that the very next write goes to the other memory.
  BiosVideoMode = 7;
  EXPECT_EQ(VideoMemory(), MonoVideoMemory);
  WriteText("M");
  EXPECT_EQ(MonoVideoMemory[0], 'M');
  EXPECT_EQ(ColorVideoMemory[0], ' ');
  BiosVideoMode = 3;
  EXPECT_EQ(VideoMemory(), ColorVideoMemory);
}

}  // namespace
