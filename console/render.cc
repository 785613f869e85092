/*
 * Compares the wanted cells with the copy kept in TerminalScreen and appends, for each cell that
 * differs, a glyph with whatever cursor move and colour change it needs. MoveTo and SetAttribute
 * read the tracked cursor and attribute to leave out what the terminal already has, then update
 * them. The tracked state therefore runs ahead of the terminal until the caller has sent the bytes
 * in full and in order. After anything else has written to the terminal, InvalidateScreen must
 * come before the next RenderFrame.
 */
#include "console/render.h"

#include <cstring>

#include "text/cp437.h"

namespace {

// CGA colour numbers to ANSI ones: the red and blue bits trade places.
constexpr int AnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr uint32_t Palette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Digits come out lowest first, so buf is copied backwards; the do loop makes 0 give "0". n must
// not be negative.
void AppendNumber(std::string& out, int n) {
  char buf[12];
  int len = 0;
  do {
    buf[len++] = char('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out.push_back(buf[--len]);
}

// Red is not masked, so the top byte of rgb must be 0. Base 38 with 0xAA5500 gives 38;2;170;85;0.
void AppendRgb(std::string& out, int base, uint32_t rgb) {
  AppendNumber(out, base);
  out += ";2;";
  AppendNumber(out, int(rgb >> 16));
  out.push_back(';');
  AppendNumber(out, int((rgb >> 8) & 0xFF));
  out.push_back(';');
  AppendNumber(out, int(rgb & 0xFF));
}

void AppendForeground(ColorMode mode, int fg, std::string& out) {
  if (mode == ColorMode::TrueColor) {
    AppendRgb(out, 38, Palette[fg]);
  } else if (mode == ColorMode::LinuxConsole) {
    // 22 turns bold off again; without it a dark colour after a bright one would stay bright.
    out += (fg & 8) ? "1;" : "22;";
    AppendNumber(out, 30 + AnsiColor[fg & 7]);
  } else {
    AppendNumber(out, ((fg & 8) ? 90 : 30) + AnsiColor[fg & 7]);
  }
}

void AppendBackground(ColorMode mode, int bg, std::string& out) {
  if (mode == ColorMode::TrueColor) {
    AppendRgb(out, 48, Palette[bg]);
  } else {
    AppendNumber(out, 40 + AnsiColor[bg]);
  }
}

bool Blinks(ColorMode mode) { return mode != ColorMode::LinuxConsole; }

// Changes the SGR state from screen.attr to attr, sending only the parts that differ.
void SetAttribute(TerminalScreen& screen, uint8_t attr, std::string& out) {
  if (screen.attr == attr) return;
  if (screen.attr < 0) {
    AppendAttribute(screen.mode, attr, out);
    screen.attr = attr;
    return;
  }
  int old = screen.attr;
  out += "\x1b[";
  bool first = true;
  auto sep = [&] {
    if (!first) out.push_back(';');
    first = false;
  };
  if ((old & 0x0F) != (attr & 0x0F)) {
    sep();
    AppendForeground(screen.mode, attr & 0x0F, out);
  }
  if ((old & 0x70) != (attr & 0x70)) {
    sep();
    AppendBackground(screen.mode, (attr >> 4) & 7, out);
  }
  if (Blinks(screen.mode) && (old & 0x80) != (attr & 0x80)) {
    sep();
    out += (attr & 0x80) ? "5" : "25";
  }
  // Closing an empty sequence with m would reset every attribute, so its two opening bytes are
  // taken back.
  if (first) {
    // Only the blink bit changed on a terminal that does not show it.
    out.resize(out.size() - 2);
  } else {
    out.push_back('m');
  }
  screen.attr = attr;
}

// Positions are sent 1-based and a left-out number counts as 1: (0, 0) gives ESC [H, column 5 of
// row 0 gives ESC [1;6H.
void AppendMoveTo(std::string& out, int column, int row) {
  out += "\x1b[";
  if (row > 0 || column > 0) AppendNumber(out, row + 1);
  if (column > 0) {
    out.push_back(';');
    AppendNumber(out, column + 1);
  }
  out.push_back('H');
}

// Bytes of a move within the row: one for CR, four up to ESC [9G, five from ESC [10G on.
int ColumnMoveCost(int column) { return column == 0 ? 1 : column < 9 ? 4 : 5; }

// Moves the terminal cursor to (column, row) of the screen the cheapest way known,
// rewriting a short run of unchanged cells when that costs less than a move.
void MoveTo(TerminalScreen& screen, const uint8_t* cells, int column, int row, std::string& out) {
  if (screen.row == row && screen.column == column) return;
  if (screen.row == row) {
    if (screen.column >= 0 && column > screen.column && screen.attr >= 0) {
      int cost = 0;
      bool sameAttr = true;
      for (int c = screen.column; c < column && sameAttr; c++) {
        const uint8_t* cell = cells + (row * ScreenColumns + c) * 2;
        sameAttr = cell[1] == screen.attr;
        cost += int(Cp437Glyph(cell[0]).size());
      }
      // Going from column 10 to 12 over two ASCII cells costs 2 bytes against 5 for the move; two
      // three-byte glyphs cost 6, so the move wins.
      if (sameAttr && cost <= ColumnMoveCost(column)) {
        for (int c = screen.column; c < column; c++) out += Cp437Glyph(cells[(row * ScreenColumns + c) * 2]);
        screen.column = column;
        return;
      }
    }
    if (column == 0) {
      out.push_back('\r');
    } else {
      out += "\x1b[";
      AppendNumber(out, column + 1);
      out.push_back('G');
    }
  } else if (screen.row >= 0 && row == screen.row + 1 && column == 0) {
    out += "\r\n";
  } else {
    AppendMoveTo(out, column, row);
  }
  screen.row = row;
  screen.column = column;
}

}  // namespace

// TERM is tested first, so "linux" wins over any COLORTERM. Unknown or null values end at Ansi16.
ColorMode ColorModeFor(const char* term, const char* colorTerm) {
  if (term && std::strcmp(term, "linux") == 0) return ColorMode::LinuxConsole;
  if (colorTerm && (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0)) {
    return ColorMode::TrueColor;
  }
  return ColorMode::Ansi16;
}

void InvalidateScreen(TerminalScreen& screen) {
  screen.valid = false;
  screen.column = screen.row = -1;
  screen.attr = -1;
  screen.cursorShown = -1;
  screen.placedColumn = screen.placedRow = -1;
}

// The leading 0 clears bold and blink left from before, so the old state need not be known. 0xCE
// in Ansi16 gives ESC [0;93;41;5m.
void AppendAttribute(ColorMode mode, uint8_t attr, std::string& out) {
  out += "\x1b[0;";
  AppendForeground(mode, attr & 0x0F, out);
  out.push_back(';');
  AppendBackground(mode, (attr >> 4) & 7, out);
  if (Blinks(mode) && (attr & 0x80)) out += ";5";
  out.push_back('m');
}

void RenderFrame(TerminalScreen& screen, const uint8_t* cells, int cursorColumn, int cursorRow, std::string& out) {
  int rows = screen.rows < ScreenRows ? screen.rows : ScreenRows;
  int columns = screen.columns < ScreenColumns ? screen.columns : ScreenColumns;
  bool full = !screen.valid;
  bool hidden = false;
  // Runs at the first cell drawn, so a frame without changes sends nothing; hidden also tells the
  // end of the frame that drawing moved the cursor.
  auto hide = [&] {
    if (hidden) return;
    hidden = true;
    if (screen.cursorShown != 0) out += "\x1b[?25l";
    screen.cursorShown = 0;
  };
  if (full) {
    hide();
    // The default colours clear whatever a larger terminal shows beyond the screen.
    out += "\x1b[0m\x1b[H\x1b[2J";
    // The default colours are no CGA attribute, so the first cell must send a complete one.
    screen.attr = -1;
    screen.row = 0;
    screen.column = 0;
  }
  for (int r = 0; r < rows; r++) {
    for (int c = 0; c < columns; c++) {
      int i = (r * ScreenColumns + c) * 2;
      if (!full && screen.cells[i] == cells[i] && screen.cells[i + 1] == cells[i + 1]) continue;
      hide();
      // Moving comes first: a gap can be rewritten only in the attribute still in force.
      MoveTo(screen, cells, c, r, out);
      SetAttribute(screen, cells[i + 1], out);
      out += Cp437Glyph(cells[i]);
      // Autowrap is off: at the terminal's last column the cursor stays put.
      screen.column = c + 1 < screen.columns ? c + 1 : -1;
    }
  }
  // Cells outside a small terminal are not drawn; a resize redraws everything anyway.
  std::memcpy(screen.cells.data(), cells, ScreenBytes);
  screen.valid = true;
  if (hidden || screen.placedColumn != cursorColumn || screen.placedRow != cursorRow) {
    MoveTo(screen, cells, cursorColumn, cursorRow, out);
    screen.placedColumn = cursorColumn;
    screen.placedRow = cursorRow;
    if (cursorColumn >= screen.columns || cursorRow >= screen.rows) {
      // The terminal clamps a position outside it.
      screen.column = screen.row = -1;
    }
  }
  if (screen.cursorShown != 1) {
    out += "\x1b[?25h";
    screen.cursorShown = 1;
  }
}
