/*
 * Checks the help pages twice over: as stored images, and as they appear when ShowBuiltInHelp runs
 * against a scripted console. For the images, cells are read back into UTF-8 text and compared
 * with expected rows kept here, while attributes are compared cell by cell. For the display, a
 * caller's screen is drawn first, keys are fed in, and the screen recorded at each key read is
 * matched with the page due at that point. Afterwards the caller's screen, cursor, window and text
 * attribute must be back unchanged.
 */
#include "viewer/builtin_help.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted_backend.h"
#include "console/toolkit.h"

namespace {

// The glyphs of the pages' code page 437 bytes beyond ASCII, for reading an image back as text.
struct Glyph {
  uint8_t byte;
  const char* utf8;
};
// Holds only what the pages use beyond plain ASCII. The arrows have byte values below 0x20, so
// without their entries RowText would show them as <18> and <19>.
constexpr Glyph Glyphs[] = {
    {0xDA, "┌"}, {0xBF, "┐"}, {0xC0, "└"}, {0xD9, "┘"}, {0xC4, "─"}, {0xB3, "│"}, {0xC3, "├"}, {0xB4, "┤"}, {0xC1, "┴"},
    {0xC6, "╞"}, {0xB5, "╡"}, {0xCD, "═"}, {0xD1, "╤"}, {0xD8, "╪"}, {0xFE, "■"}, {0x18, "↑"}, {0x19, "↓"}, {0x92, "Æ"},
};

// Column and row count from 1. Column 4 of row 7 is cell 6 * 80 + 3 = 483, so its character is at
// byte 966 and its attribute at 967.
uint8_t CellChar(const uint8_t* image, int col, int row) { return image[((row - 1) * 80 + (col - 1)) * 2]; }
uint8_t CellAttr(const uint8_t* image, int col, int row) { return image[((row - 1) * 80 + (col - 1)) * 2 + 1]; }

// Columns first..last of an image row as UTF-8; a byte outside the table shows as <XX>.
std::string RowText(const uint8_t* image, int row, int first = 1, int last = 80) {
  // Grows by up to three bytes for each column, so its size is not the number of columns read.
  std::string text;
  for (int col = first; col <= last; col++) {
    uint8_t c = CellChar(image, col, row);
    // The table is searched before the ASCII range is tried; a byte found in neither falls through
    // to the hex form.
    const Glyph* g = std::find_if(std::begin(Glyphs), std::end(Glyphs), [c](const Glyph& x) { return x.byte == c; });
    if (g != std::end(Glyphs)) {
      text += g->utf8;
    } else if (c >= 0x20 && c < 0x7F) {
      text += char(c);
    } else {
      static constexpr char Hex[] = "0123456789ABCDEF";
      // The high half of the byte comes first: 0xB0 is in no table entry and shows as <B0>, which
      // makes a stray byte readable in a failed comparison.
      text += std::string("<") + Hex[c >> 4] + Hex[c & 15] + ">";
    }
  }
  return text;
}

// A copy separate from the rows in builtin_help.cc, as are SharedBottom and PageRows, so changing
// the text on one side alone makes the comparison fail.
const char* const SharedTop = "┌──────────────────────────────────────────────────────────────────────────────┐";
const char* const SharedBottom = "└──────────────────────────────────────────────────────────────────────────────┘";

// Rows 3 to 23 as the pages must show them; on page 3 rows 17 to 22 hold columns 1 to 58 only
// (the box text beyond is the viewer's own).
const std::vector<std::string> PageRows[3] = {
    {
        "╞═════════════════════════╤════════════════════════════════════════════════════╡",
        "│  Usage of QUENBILD.EXE  │  The Usage of QUENDRIX.EXE (COMMANDS AND TOKENS)   │",
        "╞═════════════════════════╪════════════════════════════════════════════════════╡",
        "│  When ever a change is  │  Quendrix is an interactive hyper-text based help  │",
        "│  made to the text file  │  utility.  It enables developers to quickly and    │",
        "│  that is to be indexed, │  efficiently build a hyper-text environment for    │",
        "│  you must run QUENBILD  │  almost any application.                           │",
        "│  to rebuild the index   │                                                    │",
        "│  table for that file.   │  Usage: Quendrix <HelpFile> (without extension)    │",
        "│                         │                                                    │",
        "│  The file that is to be │  From the main selection of topics (where colors   │",
        "│  indexed must have an   │  are changing rapidly), you may set-up Quendrix    │",
        "│  extension of .HLP and  │  to access a picture and an animation viewer.      │",
        "│  the index file will    │                                                    │",
        "│  then contain a .HDX    │  To get to the Set-Up Utility, press ALT-S.        │",
        "│  extension.             │                                                    │",
        "│                         │  NOTE:  Your animation viewer must be in the same  │",
        "│  Special Characters     │         directory as your GIF viewer.              │",
        "│  ## - Start of a Topic  │                                                    │",
        "│  !# - End of a Topic    │                                                    │",
        "├─────────────────────────┴────────────────────────────────────────────────────┤",
    },
    {
        "╞══════════════════════════════════════════════════════════════════════════════╡",
        "│          The Usage of QUENDRIX.EXE (COMMANDS AND TOKENS, continued)          │",
        "╞════════════════════════════════════╤═════════════════════════════════════════╡",
        "│  SET-UP HELP, continued.           │      GIF Viewer Param:                  │",
        "│                                    │                                         │",
        "│  Picture / Program Directory:      │        Any special parameter that       │",
        "│                                    │        needs to be sent to the          │",
        "│     The full path name of the      │        viewing program.                 │",
        "│     directory that contains        │                                         │",
        "│     your GIF pictures, the         │      Animation Program:                 │",
        "│     picture viewer, and the        │                                         │",
        "│     animation viewer with          │        The name of the animation        │",
        "│     its pictures.                  │        viewer (with its extension).     │",
        "│                                    │                                         │",
        "│  GIF Viewer:                       │      Animation Data Extension:          │",
        "│                                    │                                         │",
        "│     The program name of the        │        The Extension of the data file,  │",
        "│     picture viewer (with its       │        (.GL, .FLI)                      │",
        "│     extension).                    │                                         │",
        "│                                    │      Animation Param: SEE GIF PARAM.    │",
        "├────────────────────────────────────┴─────────────────────────────────────────┤",
    },
    {
        "╞══════════════════════════════════════════════════════════════════════════════╡",
        "│          The Usage of QUENDRIX.EXE (COMMANDS AND TOKENS, continued)          │",
        "╞══════════════════════════╤═════════════════════════════╤═════════════════════╡",
        "│  MAIN TOPIC SELECTION    │  VIEW HELP COMMANDS         │ Special Characters  │",
        "│  ↑     - Previous Line   │                             │   in the Help File  │",
        "│  ↓     - Next Line       │  After a screen of text     │                     │",
        "│  PgUp  - Up 1 Page       │  has been displayed, you    │ @ - related word in │",
        "│  PgDn  - Down 1 Page     │  may move the cursor        │     current file.   │",
        "│  Space - Next Line       │  using the arrow keys to    │ ^ - related picture │",
        "│  Home  - Top of Page     │  position it on the first   │ ~ - related word in │",
        "│  End   - Bottom of Page  │  character in a word, then  │     external file.  │",
        "│  Ctrl-Home - 1st Topic   │  press return.  If the      │ Æ - related         │",
        "│  Ctrl-End  - Last Topic  │  word had an index, its     │     animation file. │",
        "├──────────────────────────┤  help will be displayed.    ├─────────────────────┤",
        "│  RETURN    - VIEW HELP   │                             │",
        "│  ESCAPE    - LAST VIEW   │  Instead of moving the      │",
        "├──────────────────────────┤  cursor, you may also       │",
        "│  RELATED TOPIC SELECTION │  press the space bar for    │",
        "│  ↑     - Previous Line   │  a list of available        │",
        "│  ↓     - Next Line       │  related topics.            │",
        "├──────────────────────────┴─────────────────────────────┴─────────────────────┤",
    },
};

// Rows whose expected text stops at column 58; they are entries 14 to 19 of the page 3 list, as
// entry 0 is screen row 3.
bool IsBoxRow(int page, int row) { return page == 3 && row >= 17 && row <= 22; }

// Compares all 25 rows of each page, but leaves the wording of the notice, the footer and the page
// 3 box open: the first two only have to be non-blank here.
TEST(HelpPageImageTest, FixedRowsAreThoseOfThePages) {
  for (int page = 1; page <= 3; page++) {
    const uint8_t* image = HelpPageImage(page);
    for (int row = 1; row <= 25; row++) {
      SCOPED_TRACE("page " + std::to_string(page) + " row " + std::to_string(row));
      if (row == 1) {
        EXPECT_EQ(RowText(image, row), SharedTop);
      } else if (row == 25) {
        EXPECT_EQ(RowText(image, row), SharedBottom);
      } else if (row == 2) {
        // These 24 columns are the border, two blanks, a block, the 13-character title, four
        // blocks and the blanks between and after them.
        EXPECT_EQ(RowText(image, row, 1, 24), "│  ■ Quendrix V3.3 ■■■■ ");
        EXPECT_EQ(RowText(image, row, 76, 80), " ■  │");
        // Columns 25 to 75 are 51 cells, hence the 51 blanks; the text may be reworded without
        // touching this test as long as it keeps to those columns.
        EXPECT_NE(RowText(image, row, 25, 75), std::string(51, ' ')) << "the notice is missing";
      } else if (row == 24) {
        EXPECT_EQ(RowText(image, row, 1, 4), "│   ");
        EXPECT_EQ(RowText(image, row, 77, 80), "   │");
        // The same check over the 72 cells from column 5 to 76.
        EXPECT_NE(RowText(image, row, 5, 76), std::string(72, ' ')) << "the footer is missing";
      } else if (IsBoxRow(page, row)) {
        // Columns 1 to 58 end with the frame line to the left of the box. Columns 59 to 79 are
        // covered by the box test below, and column 80 is checked next.
        EXPECT_EQ(RowText(image, row, 1, 58), PageRows[page - 1][row - 3]);
        EXPECT_EQ(RowText(image, row, 80, 80), "│");
      } else {
        EXPECT_EQ(RowText(image, row), PageRows[page - 1][row - 3]);
      }
    }
  }
}

// Looks at the stored bytes themselves, so the result does not depend on the Glyphs table being
// right.
TEST(HelpPageImageTest, ArrowsAndAnimationMarkerAreTheirBytes) {
  const uint8_t* page3 = HelpPageImage(3);
  EXPECT_EQ(CellChar(page3, 4, 7), 0x18);
  EXPECT_EQ(CellChar(page3, 4, 8), 0x19);
  EXPECT_EQ(CellChar(page3, 4, 21), 0x18);
  EXPECT_EQ(CellChar(page3, 4, 22), 0x19);
  // Page 3, row 14: the frame line before the third panel is in column 58 and a blank follows,
  // which puts the marker in column 60.
  EXPECT_EQ(CellChar(page3, 60, 14), 0x92);
}

TEST(HelpPageImageTest, BoxOfPageThreeTellsOfSetUpAndMarkers) {
  const uint8_t* page3 = HelpPageImage(3);
  std::string box;
  // Columns 59 to 79 leave out the frame on both sides. The line break after each row keeps a
  // phrase from matching across two rows, so each text searched for must stand whole within one
  // row.
  for (int row = 17; row <= 22; row++) box += RowText(page3, row, 59, 79) + "\n";
  EXPECT_NE(box.find("ALT-S"), std::string::npos) << box;
  EXPECT_NE(box.find("topic menu"), std::string::npos) << box;
  EXPECT_NE(box.find("marker"), std::string::npos) << box;
}

TEST(HelpPageImageTest, YellowOnlyOnTitleNoticeAndFooter) {
  // States the yellow cells again as a condition, independent of the spans the image is built
  // from. In row 2 the blanks at columns 5, 19, 24 and 76 stay plain.
  auto yellow = [](int col, int row) {
    if (row == 2)
      return col == 4 || (col >= 6 && col <= 18) || (col >= 20 && col <= 23) || (col >= 25 && col <= 75) || col == 77;
    if (row == 24) return col >= 5 && col <= 76;
    return false;
  };
  for (int page = 1; page <= 3; page++) {
    const uint8_t* image = HelpPageImage(page);
    for (int row = 1; row <= 25; row++) {
      for (int col = 1; col <= 80; col++) {
        SCOPED_TRACE("page " + std::to_string(page) + " col " + std::to_string(col) + " row " + std::to_string(row));
        // All 2000 cells of each page are compared, so yellow in a wrong place fails just as
        // missing yellow does.
        EXPECT_EQ(CellAttr(image, col, row), yellow(col, row) ? 0x3E : 0x3F);
      }
    }
  }
}

// A screen for the help to cover, with the cursor and attribute of a caller that must come back.
struct CallerScreen {
  ScreenShot screen;
  uint16_t windMin, windMax;
  uint8_t textAttr;
};

CallerScreen DrawCallerScreen() {
  // Three different attributes are used in turn, and the last, 0x2A, is on neither the drawn cells
  // nor the help pages, so an attribute that is not restored shows up.
  TextAttr = 0x1E;
  FillWindow(0xB1);
  TextAttr = 0x4F;
  WriteAt("A topic page underneath", 0, 12);
  // Away from the top left corner, where the help puts its cursor; otherwise a cursor left behind
  // could not be noticed.
  GotoXY(17, 5);
  TextAttr = 0x2A;
  // Taken last, so the record includes the final cursor position and attribute.
  return {CurrentScreen(), WindMin, WindMax, TextAttr};
}

void ExpectGivenBack(const CallerScreen& before) {
  // Captured before the comparisons; the window limits and TextAttr are not part of the shot and
  // are read directly below.
  ScreenShot after = CurrentScreen();
  EXPECT_TRUE(after.cells == before.screen.cells) << "the screen was not given back cell for cell";
  EXPECT_EQ(after.cursorColumn, before.screen.cursorColumn);
  EXPECT_EQ(after.cursorRow, before.screen.cursorRow);
  EXPECT_EQ(WindMin, before.windMin);
  EXPECT_EQ(WindMax, before.windMax);
  EXPECT_EQ(TextAttr, before.textAttr);
}

// Runs one script of keys per case and works out from the number of keys read how far the pages
// were turned.
TEST(ShowBuiltInHelpTest, KeysTurnThePagesAndEscLeavesEarly) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    // Also the number of keys that must be consumed, since each page waits for one.
    int pagesShown;
  };
  // Most scripts hold more keys than should be read. With Esc first and two letters after it,
  // reading on past the Esc would raise the count from 1 to 2 or more.
  const Case cases[] = {
      {"Esc on page 1", {Key::Esc, CharKey('x'), CharKey('y')}, 1},
      {"F1 turns, Esc on page 2", {Key::F1, Key::Esc, CharKey('x')}, 2},
      {"an extended code 27 leaves like Esc", {ExtKey(27), CharKey('x')}, 1},
      {"letters and arrows turn, Esc on page 3 leaves", {CharKey('a'), Key::Up, Key::Esc}, 3},
      {"any key on page 3 leaves", {Key::Enter, Key::F1, CharKey(' '), CharKey('z')}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so the key count and the recorded screens start from nothing.
    ScriptedConsole con(c.keys);
    CallerScreen before = DrawCallerScreen();

    ASSERT_NO_THROW(ShowBuiltInHelp());

    // Has to stop the test when it fails, because the loop below indexes atKey by page up to the
    // same count.
    ASSERT_EQ(con.backend.keysRead, size_t(c.pagesShown)) << "one key is read on each page shown";
    for (int page = 1; page <= c.pagesShown; page++) {
      SCOPED_TRACE("page " + std::to_string(page));
      // Entry page - 1 is the screen as it stood when that page's key was read, before any later
      // page covered it.
      const ScreenShot& shown = con.backend.atKey[page - 1];
      EXPECT_TRUE(std::equal(shown.cells.begin(), shown.cells.end(), HelpPageImage(page)));
      // The shot counts cursor positions from 0, so GotoXY(1, 1) appears as column 0, row 0.
      EXPECT_EQ(shown.cursorColumn, 0);
      EXPECT_EQ(shown.cursorRow, 0);
    }
    ExpectGivenBack(before);
  }
}

}  // namespace
