/*
 * Builds three help pages at compile time and shows them one after another. Each page starts as
 * UTF-8 rows, which LayRow decodes and turns into pairs of code page 437 byte and colour
 * attribute; BuildPage stacks the 25 rows and then recolours the highlighted cells. The finished
 * images sit in PageImages, and HelpPageImage hands out pointers into it. At run time
 * ShowBuiltInHelp only copies whole images to the screen and reads keys, between opening and
 * closing a screen level, so a mistake in a row's text shows up when building and not when the
 * help is opened.
 */
#include "viewer/builtin_help.h"

#include <array>
#include <string_view>

#include "console/console.h"
#include "console/toolkit.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace {

// Raising this alone is not enough: PageImages lists its BuildPage calls by hand and would leave a
// further page zeroed, and ShowBuiltInHelp names each page by number.
constexpr int PageCount = 3;
constexpr int ImageRows = 25;
// The high digit is the background and the low digit the text colour, so the two attributes differ
// only in the text and a highlight keeps the cyan behind it.
constexpr uint8_t PlainAttr = 0x3F;      // white on cyan
constexpr uint8_t HighlightAttr = 0x3E;  // yellow on cyan

// The rows are written below as UTF-8 text, one string of exactly 80 cells a row.
constexpr const char* TopRow = "┌──────────────────────────────────────────────────────────────────────────────┐";
constexpr const char* TitleRow = "│  ■ Quendrix V3.3 ■■■■ Any key turns a page, Esc leaves; F10 saves Set-Up. ■  │";
constexpr const char* FooterRow = "│   ] [ next link  F2 show links  n N next match  / search  A-Z jump  ? help   │";
constexpr const char* BottomRow = "└──────────────────────────────────────────────────────────────────────────────┘";

// Yellow cells: the blocks, the title and the notice of row 2; the footer of row 24.
struct Span {
  // Both the row and the columns count from 1, and last is included: {2, 4, 4} is a single cell.
  int row, first, last;
};
// The columns are counted off the text of TitleRow and FooterRow, so rewording either row means
// counting again; the 80-cell check does not cover this. For example, "Quendrix V3.3" is 13 cells
// starting at column 6, which gives 6 to 18.
constexpr Span HighlightSpans[] = {
    {2, 4, 4}, {2, 6, 18}, {2, 20, 23}, {2, 25, 75}, {2, 77, 77}, {24, 5, 76},
};

// Rows 3 to 23 of each page.
constexpr const char* PageBodies[PageCount][21] = {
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
        "│  RETURN    - VIEW HELP   │                             │ Set-Up: press ALT-S │",
        "│  ESCAPE    - LAST VIEW   │  Instead of moving the      │ in the topic menu.  │",
        "├──────────────────────────┤  cursor, you may also       │ A marker each side  │",
        "│  RELATED TOPIC SELECTION │  press the space bar for    │ of a word links it, │",
        "│  ↑     - Previous Line   │  a list of available        │ as in @Word@; Space │",
        "│  ↓     - Next Line       │  related topics.            │ lists the links.    │",
        "├──────────────────────────┴─────────────────────────────┴─────────────────────┤",
    },
};

// The code page 437 byte of one glyph; a glyph the code page lacks stops the build.
constexpr uint8_t GlyphByte(char32_t codePoint) {
  // Kept as an int so that the negative answer for a missing glyph stays distinct from the bytes
  // 80h to FFh.
  const int byte = Cp437FromCodePoint(codePoint);
  // Reaching a throw while a constexpr variable is being initialised is a compile error, and
  // PageImages is one. That is how this check and those in LayRow stop the build.
  if (byte < 0) throw "a help page uses a character outside code page 437";
  return uint8_t(byte);
}

// Lays one UTF-8 row into the cells of screen row `row`; a row of other than 80 cells stops the build.
constexpr void LayRow(std::array<uint8_t, ScreenBytes>& image, int row, std::string_view text) {
  int cell = 0;
  // DecodeUtf8 reads the first byte unconditionally, so it must not be given empty text; the loop
  // condition sees to that.
  while (!text.empty()) {
    const Utf8Char u = DecodeUtf8(text);
    if (u.status != Utf8Char::Whole) throw "a help page row is not UTF-8";
    text.remove_prefix(u.length);
    // Tested before the write: an 81st character arrives with cell at 80 and would otherwise land
    // in the first cell of the next row, or past the end of the image on row 25.
    if (cell == ScreenColumns) throw "a help page row is longer than 80 cells";
    // Rows count from 1 and cells from 0, with two bytes a cell, character first. Row 2, cell 3
    // gives (80 + 3) * 2 = 166, with its attribute at 167.
    int at = ((row - 1) * ScreenColumns + cell) * 2;
    image[at] = GlyphByte(u.codePoint);
    image[at + 1] = PlainAttr;
    cell++;
  }
  // Counts characters, not bytes: TopRow is 240 bytes long, three for each glyph, yet fills
  // exactly 80 cells.
  if (cell != ScreenColumns) throw "a help page row is shorter than 80 cells";
}

// Takes page from 1 to PageCount. The rows laid here cover 1 to 25 without a gap, so no cell keeps
// its initial zero.
constexpr std::array<uint8_t, ScreenBytes> BuildPage(int page) {
  std::array<uint8_t, ScreenBytes> image{};
  LayRow(image, 1, TopRow);
  LayRow(image, 2, TitleRow);
  // Row 3 is the first string of a body and row 23 the last, index 20 of 21.
  for (int row = 3; row <= 23; row++) LayRow(image, row, PageBodies[page - 1][row - 3]);
  LayRow(image, 24, FooterRow);
  LayRow(image, ImageRows, BottomRow);
  // Must follow the rows, because LayRow gives each cell it writes PlainAttr and would wipe out
  // the highlights. Only the attribute byte of a cell is changed here.
  for (const Span& s : HighlightSpans)
    for (int col = s.first; col <= s.last; col++)
      image[((s.row - 1) * ScreenColumns + (col - 1)) * 2 + 1] = HighlightAttr;
  return image;
}

// Being constexpr forces the pages to be built by the compiler; the array also lasts for the whole
// run, so pointers into it stay valid.
constexpr std::array<std::array<uint8_t, ScreenBytes>, PageCount> PageImages = {BuildPage(1), BuildPage(2),
                                                                                BuildPage(3)};

// The pages turn on the key's code alone: an extended key whose scan code equals Esc's character code leaves too.
bool LeavesHelp(Key key) { return KeyCodeOf(key) == KeyCodeOf(Key::Esc); }

}  // namespace

// n is used as it comes, so the caller must keep it within 1 to 3. The caller does not own the
// image and must not free it.
const uint8_t* HelpPageImage(int n) { return PageImages[n - 1].data(); }

void ShowBuiltInHelp() {
  WindowState* level = OpenScreenLevel();
  GotoXY(1, 1);
  RestoreScreenArea(HelpPageImage(1));
  Key key = ReadKeyExtended();
  // Esc on page 1 leaves key unchanged, so the second test fails as well and both remaining pages
  // are skipped.
  if (!LeavesHelp(key)) {
    RestoreScreenArea(HelpPageImage(2));
    key = ReadKeyExtended();
  }
  if (!LeavesHelp(key)) {
    RestoreScreenArea(HelpPageImage(3));
    // The key is not looked at, since any key ends the last page.
    ReadKeyExtended();
  }
  // Every path arrives here, so the level opened above is closed however early the reader leaves.
  CloseScreenLevel(level);
}
