// The diff renderer: turns the console's 80 x 25 cells into the bytes that bring
// a terminal from what it shows now to that screen. Pure: no I/O.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/console.h"

// How colours are sent.
enum class ColorMode : uint8_t {
  Ansi16,        // SGR 30-37/90-97 and 40-47, blink as SGR 5
  TrueColor,     // SGR 38;2 / 48;2 with the exact CGA palette, blink as SGR 5
  LinuxConsole,  // 8 colours, bright foreground as SGR 1, no blink (SGR 5 means a bright background there)
};

// What the terminal shows, as far as the renderer knows.
struct TerminalScreen {
  std::array<uint8_t, ScreenBytes> cells{};
  bool valid = false;  // false: the next frame clears and draws every cell
  int column = -1;     // the terminal's cursor, 0-based; -1 when unknown
  int row = -1;
  int attr = -1;          // the attribute the current SGR state draws; -1 when unknown
  int cursorShown = -1;   // 1 shown, 0 hidden, -1 unknown
  int placedColumn = -1;  // where the last frame put the visible cursor
  int placedRow = -1;
  int columns = ScreenColumns;  // the terminal's size: cells outside it are not drawn
  int rows = ScreenRows;
  ColorMode mode = ColorMode::Ansi16;
};

// The colour mode for the TERM and COLORTERM values (either may be null).
ColorMode ColorModeFor(const char* term, const char* colorTerm);
// Makes the next frame a full redraw.
void InvalidateScreen(TerminalScreen& screen);
// Appends to out the bytes that make the terminal show cells (80 x 25 character, attribute pairs)
// with the cursor shown at the 0-based (cursorColumn, cursorRow), and records that in screen.
void RenderFrame(TerminalScreen& screen, const uint8_t* cells, int cursorColumn, int cursorRow, std::string& out);
// Appends the SGR sequence that selects attribute attr in mode (all of its parts).
void AppendAttribute(ColorMode mode, uint8_t attr, std::string& out);
