/*
 * Plays the renderer's bytes into a terminal emulator and checks what it then shows against the
 * wanted cells. A Fixture keeps a TerminalScreen and an Emulator together: Frame renders the
 * difference and feeds it at once, so both move on in step. Mismatch compares glyphs, colours and
 * blink cell by cell, while the bytes of the latest frame stay in last for tests of their size or
 * content. A test that feeds the emulator by other means must call InvalidateScreen before it
 * expects a correct frame, unless no frame has been drawn yet.
 */
#include "console/render.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "console/terminal_backend.h"
#include "text/cp437.h"

namespace {

// Separate copies of the renderer's tables, so a wrong entry there shows up as a mismatch here.
constexpr int AnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint32_t Rgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                              0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// A terminal emulator (libvterm) the renderer's output is played into.
struct Emulator {
  VTerm* vt;
  VTermScreen* screen;
  bool cursorVisible = true;

  // UTF-8 must be on before any frame, since glyphs outside ASCII arrive as several bytes.
  Emulator(int rows, int columns) {
    vt = vterm_new(rows, columns);
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    vterm_screen_enable_altscreen(screen, 1);
    // Static because libvterm keeps the pointer after the constructor returns; the object itself
    // is passed as the user pointer.
    static VTermScreenCallbacks callbacks{};
    callbacks.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
      if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Emulator*>(user)->cursorVisible = val->boolean;
      return 1;
    };
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_reset(screen, 1);
  }
  ~Emulator() { vterm_free(vt); }
  // A copy would free vt twice, and the callback would still write to the first object.
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }
  // Row comes first here, while Put and Frame take the column first.
  VTermScreenCell Cell(int row, int column) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
    return cell;
  }
  VTermPos Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
    return pos;
  }
};

// The type is tested before the value: an RGB colour must not pass for an index.
bool IsIndexed(const VTermColor& c, int index) { return VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx == index; }
bool IsRgb(const VTermColor& c, uint32_t rgb) {
  return VTERM_COLOR_IS_RGB(&c) && c.rgb.red == (rgb >> 16) && c.rgb.green == ((rgb >> 8) & 0xFF) &&
         c.rgb.blue == (rgb & 0xFF);
}

// The first cell where the emulator differs from cells (glyph, width, colours, blink), or "".
std::string Mismatch(const Emulator& emu, const uint8_t* cells, ColorMode mode, int rows = ScreenRows,
                     int columns = ScreenColumns) {
  // Checks the part that the terminal and the 80 x 25 screen share; cells beyond either are left
  // to the caller.
  for (int r = 0; r < rows && r < ScreenRows; r++) {
    for (int c = 0; c < columns && c < ScreenColumns; c++) {
      uint8_t ch = cells[(r * ScreenColumns + c) * 2];
      uint8_t attr = cells[(r * ScreenColumns + c) * 2 + 1];
      VTermScreenCell cell = emu.Cell(r, c);
      int fg = attr & 15, bg = (attr >> 4) & 7;
      bool colours;
      bool attrs;
      // How brightness must arrive depends on the mode. For foreground 12, TrueColor expects the
      // RGB value FF5555 without bold, LinuxConsole index 1 with bold, and Ansi16 index 1 + 8 = 9
      // without bold.
      if (mode == ColorMode::TrueColor) {
        colours = IsRgb(cell.fg, Rgb[fg]) && IsRgb(cell.bg, Rgb[bg]);
        attrs = cell.attrs.bold == 0 && cell.attrs.blink == (attr >> 7);
      } else if (mode == ColorMode::LinuxConsole) {
        colours = IsIndexed(cell.fg, AnsiOf[fg & 7]) && IsIndexed(cell.bg, AnsiOf[bg]);
        attrs = cell.attrs.bold == (fg >> 3) && cell.attrs.blink == 0;
      } else {
        colours = IsIndexed(cell.fg, AnsiOf[fg & 7] + (fg & 8)) && IsIndexed(cell.bg, AnsiOf[bg]);
        attrs = cell.attrs.bold == 0 && cell.attrs.blink == (attr >> 7);
      }
      // A second code point would mean that a combining character had joined the cell.
      bool glyph = cell.chars[0] == Cp437CodePoint(ch) && cell.chars[1] == 0 && cell.width == 1;
      if (!glyph || !colours || !attrs || cell.attrs.reverse || cell.attrs.underline) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "row %d column %d: byte %02X attr %02X shown as U+%04X width %d%s%s", r + 1,
                      c + 1, ch, attr, unsigned(cell.chars[0]), cell.width, colours ? "" : ", wrong colours",
                      attrs ? "" : ", wrong bold/blink");
        return buf;
      }
    }
  }
  return "";
}

std::vector<uint8_t> Screen(uint8_t ch, uint8_t attr) {
  std::vector<uint8_t> s(ScreenBytes);
  for (int i = 0; i < ScreenBytes; i += 2) {
    s[i] = ch;
    s[i + 1] = attr;
  }
  return s;
}

// Characters and attributes both take any byte value, control codes and the blink bit included.
std::vector<uint8_t> RandomScreen(std::mt19937& rng) {
  std::vector<uint8_t> s(ScreenBytes);
  for (int i = 0; i < ScreenBytes; i++) s[i] = uint8_t(rng());
  return s;
}

void Put(std::vector<uint8_t>& s, int column, int row, uint8_t ch, uint8_t attr) {
  s[(row * ScreenColumns + column) * 2] = ch;
  s[(row * ScreenColumns + column) * 2 + 1] = attr;
}

// A renderer and an emulator side by side, as the back end drives a terminal.
struct Fixture {
  TerminalScreen screen;
  Emulator emu;
  std::string last;
  // The size goes to both sides, as the renderer clips by its own copy of it. The enter string is
  // fed before the first frame because RenderFrame counts on autowrap being off.
  explicit Fixture(ColorMode mode = ColorMode::Ansi16, int rows = ScreenRows, int columns = ScreenColumns)
      : emu(rows, columns) {
    screen.mode = mode;
    screen.rows = rows;
    screen.columns = columns;
    emu.Feed(TerminalEnterString(true));
  }
  void Frame(const std::vector<uint8_t>& cells, int column, int row) {
    // RenderFrame appends, so without this the previous frame's bytes would be played again.
    last.clear();
    RenderFrame(screen, cells.data(), column, row, last);
    emu.Feed(last);
  }
};

TEST(Render, FullScreenOfEveryByteAndAttribute) {
  for (ColorMode mode : {ColorMode::Ansi16, ColorMode::TrueColor, ColorMode::LinuxConsole}) {
    SCOPED_TRACE(int(mode));
    Fixture f(mode);
    std::vector<uint8_t> cells(ScreenBytes);
    // Every character byte with every attribute, 4000 cells covering both twice over.
    for (int i = 0; i < ScreenColumns * ScreenRows; i++) Put(cells, i % 80, i / 80, uint8_t(i), uint8_t(i * 7 / 5));
    f.Frame(cells, 10, 20);
    EXPECT_EQ(Mismatch(f.emu, cells.data(), mode), "");
    EXPECT_EQ(f.emu.Cursor().row, 20);
    EXPECT_EQ(f.emu.Cursor().col, 10);
    EXPECT_TRUE(f.emu.cursorVisible);
    // Bytes 07 and 0B are among the cells. Sent raw they would ring the bell or move the cursor
    // instead of drawing a glyph.
    EXPECT_EQ(f.last.find('\x07'), std::string::npos);
    EXPECT_EQ(f.last.find('\x0b'), std::string::npos);
  }
}

TEST(Render, RandomChangesStayInStepWithTheEmulator) {
  // The fixed seed makes a failing frame come back on the next run.
  std::mt19937 rng(12345);
  for (ColorMode mode : {ColorMode::Ansi16, ColorMode::TrueColor, ColorMode::LinuxConsole}) {
    SCOPED_TRACE(int(mode));
    Fixture f(mode);
    std::vector<uint8_t> cells = RandomScreen(rng);
    f.Frame(cells, 0, 0);
    for (int frame = 0; frame < 300; frame++) {
      SCOPED_TRACE(frame);
      int kind = frame % 4;
      if (kind == 0) {
        // A few scattered cells.
        for (int k = 0; k < 5; k++) Put(cells, rng() % 80, rng() % 25, uint8_t(rng()), uint8_t(rng()));
      } else if (kind == 1) {
        // A run along a row, in one attribute, often reaching the last column.
        int row = rng() % 25, from = rng() % 80;
        // One attribute for the whole run, so after its first cell no further colour change is
        // needed.
        uint8_t attr = uint8_t(rng());
        for (int c = from; c < 80; c++) Put(cells, c, row, uint8_t('A' + c % 26), attr);
      } else if (kind == 2) {
        // Every second cell of a row: short gaps to step over.
        int row = rng() % 25;
        // Steps of 2 to 4 columns leave gaps of one to three cells, which MoveTo may rewrite or
        // jump over. Each changed cell keeps its attribute.
        for (int c = 0; c < 80; c += 2 + int(rng() % 3))
          Put(cells, c, row, uint8_t(rng()), cells[(row * 80 + c) * 2 + 1]);
      } else {
        // Nearly every cell changes while the screen stays valid, so this frame goes through the
        // comparison and not through the clearing path.
        cells = RandomScreen(rng);
      }
      int column = rng() % 80, row = rng() % 25;
      f.Frame(cells, column, row);
      // Stops at the first wrong frame, because the later ones build on what it left behind.
      ASSERT_EQ(Mismatch(f.emu, cells.data(), mode), "");
      ASSERT_EQ(f.emu.Cursor().row, row);
      ASSERT_EQ(f.emu.Cursor().col, column);
      ASSERT_TRUE(f.emu.cursorVisible);
    }
  }
}

// With no cell changed and the cursor already shown in its place, RenderFrame has no reason even
// to hide and show it.
TEST(Render, UnchangedFrameSendsNothing) {
  Fixture f;
  std::vector<uint8_t> cells = Screen(0xB1, 0x71);
  f.Frame(cells, 5, 5);
  f.Frame(cells, 5, 5);
  EXPECT_EQ(f.last, "");
}

TEST(Render, SmallChangesSendFewBytes) {
  Fixture f;
  std::vector<uint8_t> cells = Screen(0xB1, 0x71);
  f.Frame(cells, 0, 24);
  size_t full = f.last.size();
  // All 2000 cells hold a glyph of three bytes in UTF-8, so a full frame takes about 6000.
  EXPECT_GT(full, 4000u);

  struct Change {
    const char* name;
    std::vector<std::pair<int, int>> at;  // column, row
  };
  const std::vector<Change> changes = {
      {"one cell", {{40, 12}}},
      {"two cells far apart", {{3, 2}, {70, 20}}},
      {"two cells side by side", {{10, 10}, {11, 10}}},
      {"last cell of the screen", {{79, 24}}},
  };
  // Changes pile up: each case starts from the screen and the attribute the one before left. The
  // first costs 34 bytes: 6 to hide the cursor, 8 to move, 8 for the colours, 1 for X, 5 to move
  // back and 6 to show it.
  for (const Change& ch : changes) {
    SCOPED_TRACE(ch.name);
    for (auto [c, r] : ch.at) Put(cells, c, r, 'X', 0x1F);
    f.Frame(cells, 0, 24);
    EXPECT_LT(f.last.size(), 100u);
    EXPECT_EQ(Mismatch(f.emu, cells.data(), ColorMode::Ansi16), "");
  }
  // Only the cursor moves.
  f.Frame(cells, 33, 7);
  // The move alone is ESC [8;34H, 7 bytes; a hide and show pair would add 12 and break the limit.
  EXPECT_LT(f.last.size(), 12u);
  EXPECT_EQ(f.emu.Cursor().row, 7);
  EXPECT_EQ(f.emu.Cursor().col, 33);
}

TEST(Render, AttributeChangesOnlyWhereTheyChange) {
  Fixture f;
  std::vector<uint8_t> cells = Screen(' ', 0x07);
  f.Frame(cells, 0, 0);
  for (int c = 0; c < 80; c++) Put(cells, c, 3, 'a', 0x1F);
  f.Frame(cells, 0, 0);
  // One SGR for the whole row.
  size_t sgr = 0;
  // Counting the letter m counts SGR sequences, since the row's text is all 'a' and cursor
  // sequences end in other letters.
  for (size_t p = f.last.find("m"); p != std::string::npos; p = f.last.find("m", p + 1)) sgr++;
  EXPECT_EQ(sgr, 1u);
  EXPECT_EQ(Mismatch(f.emu, cells.data(), ColorMode::Ansi16), "");
}

TEST(Render, RedAndBlueSwapAndBlinkIsSgr5) {
  Fixture f;
  std::vector<uint8_t> cells = Screen(' ', 0x00);
  Put(cells, 0, 0, 'r', 0x14);  // red on blue
  Put(cells, 1, 0, 'b', 0xCE);  // blinking yellow on red
  f.Frame(cells, 0, 0);
  // 0x14 is foreground 4 on background 1, sent as 31 and 44. 0xCE is foreground 14 on background 4
  // with blink, sent as 93, 41 and 5; all three parts differ from 0x14, so they share one
  // sequence.
  EXPECT_NE(f.last.find("31;44"), std::string::npos);
  EXPECT_NE(f.last.find("93;41;5"), std::string::npos);
  EXPECT_EQ(Mismatch(f.emu, cells.data(), ColorMode::Ansi16), "");
}

TEST(Render, InvalidateRedrawsEverything) {
  Fixture f;
  std::vector<uint8_t> cells = Screen('q', 0x1E);
  f.Frame(cells, 0, 0);
  // Something else scribbles on the terminal (a program run meanwhile).
  f.emu.Feed("\x1b[0m\x1b[2J\x1b[5;5Hgarbage");
  // Without this call the renderer's copy would still equal cells, the next frame would be empty
  // and the garbage would stay.
  InvalidateScreen(f.screen);
  f.Frame(cells, 0, 0);
  // One byte for each of the 2000 cells, plus the clearing and colour sequences.
  EXPECT_GT(f.last.size(), 2000u);
  EXPECT_EQ(Mismatch(f.emu, cells.data(), ColorMode::Ansi16), "");
}

TEST(Render, ScreenSitsTopLeftOfAnyTerminalSize) {
  struct Size {
    int rows, columns;
  };
  for (Size size : {Size{24, 80}, Size{20, 60}, Size{30, 100}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    Fixture f(ColorMode::Ansi16, size.rows, size.columns);
    // Whatever the terminal showed before is cleared.
    f.emu.Feed("\x1b[41m\x1b[2J");
    std::mt19937 rng(7);
    std::vector<uint8_t> cells = RandomScreen(rng);
    // This cursor position lies outside the two smaller terminals, which clamp it. The renderer
    // must then forget where the cursor is, or the next frame would start from a wrong place.
    f.Frame(cells, 79, 24);
    // Some of these cells can fall outside the smaller terminals, where they must leave no trace.
    for (int k = 0; k < 40; k++) Put(cells, rng() % 80, rng() % 25, uint8_t(rng()), uint8_t(rng()));
    f.Frame(cells, 2, 2);
    EXPECT_EQ(Mismatch(f.emu, cells.data(), ColorMode::Ansi16, size.rows, size.columns), "");
    EXPECT_EQ(f.emu.Cursor().row, 2);
    EXPECT_EQ(f.emu.Cursor().col, 2);
    for (int r = 0; r < size.rows; r++) {
      for (int c = 0; c < size.columns; c++) {
        // Leaves the cells beyond 80 x 25, which exist only in the 100 x 30 case: columns 80 to 99
        // and rows 25 to 29, 0-based.
        if (r < ScreenRows && c < ScreenColumns) continue;
        VTermScreenCell cell = f.emu.Cell(r, c);
        ASSERT_TRUE(cell.chars[0] == 0 || cell.chars[0] == ' ') << r << "," << c;
        // Indexed black would fail here: the area must have the terminal's own background, not an
        // attribute's and not the red from before.
        ASSERT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << r << "," << c;
      }
    }
  }
}

TEST(Render, ColorModeFromEnvironment) {
  struct Case {
    const char* term;
    const char* colorTerm;
    ColorMode mode;
  };
  for (const Case& c : std::vector<Case>{{"xterm-256color", nullptr, ColorMode::Ansi16},
                                         {"xterm-256color", "truecolor", ColorMode::TrueColor},
                                         {"tmux-256color", "24bit", ColorMode::TrueColor},
                                         {"linux", nullptr, ColorMode::LinuxConsole},
                                         {nullptr, nullptr, ColorMode::Ansi16},
                                         {"screen", "yes", ColorMode::Ansi16}}) {
    // A null pointer must not reach the std::string constructor, so it is replaced by a word.
    SCOPED_TRACE(std::string(c.term ? c.term : "(none)") + " " + (c.colorTerm ? c.colorTerm : "(none)"));
    EXPECT_EQ(ColorModeFor(c.term, c.colorTerm), c.mode);
  }
}

}  // namespace
