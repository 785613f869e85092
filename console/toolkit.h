// Screen levels, frames and text placement on top of the text console.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/keys.h"

// The console window state a screen level saves when it opens.
struct WindowState {
  uint16_t WindMin = 0;
  uint16_t WindMax = 0;
  uint8_t CursorX = 1;  // 1-based, relative to that window
  uint8_t CursorY = 1;
  uint8_t TextAttr = 0;
  uint8_t* Area = nullptr;  // the ScreenArea of this level, ScreenAreaSize() bytes; filled by the level
};

// A ScreenArea is a headerless block of ScreenAreaSize() bytes: the window's cells
// row by row, character then attribute.
using ScreenArea = uint8_t*;

// Copies WindMin, WindMax, the cursor and TextAttr into state (Area untouched).
void SaveWindowState(WindowState& state);
// Sets the corners straight from state, then GotoXY the saved cursor, then TextAttr.
void RestoreWindowState(const WindowState& state);
// (window columns x window rows) x 2, the product of two 8-bit counts in 16 bits.
uint16_t ScreenAreaSize();
// Copies the current window's cells from video memory into area.
void SaveScreenArea(uint8_t* area);
// Copies area into the current window's cells in video memory.
void RestoreScreenArea(const uint8_t* area);
// Writes text at (column, row) of the window; column 0 centres it (8-bit arithmetic).
void WriteAt(std::string_view text, uint8_t column, uint8_t row);
// Clears the window and covers all its rows but the last with pattern.
void FillWindow(uint8_t pattern);
// Window(1, 1, 80, 25).
void FullScreenWindow();
void GetWindowCorners(uint16_t& min, uint16_t& max);
// Window from the corners (0-based bytes + 1); the cursor goes to its (1, 1).
void SetWindowCorners(uint16_t min, uint16_t max);
// Draws the shadow, clears the box and draws a double-line border, as the flags select.
void DrawFrame(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, bool shadow, bool clear, bool border);
// Draws (on) or blanks the markers either side of the selected row of a list window
// framed from column 20 to 60: "-\xAF" at column 21 and "\xAE-" at column 58 of row.
void DrawSelectionMarkers(uint8_t row, bool on);
// What a mouse report does in a list window whose list row k (1 to rows) stands on screen row base + k
// between columns left and right: a left press on another row selects it (Key::None, selected changed), on
// the selected row it is Enter; a wheel step is Up or Down; anything else is Key::None.
Key ListMouseAction(const MouseEvent& report, uint8_t left, uint8_t right, uint8_t base, int rows, int& selected);
// Shows text (cut to 79) centred on screen row 25; the same window is current afterwards, cursor at (1, 1).
void ShowStatusLine(std::string_view text);

// Allocates a WindowState with its ScreenArea and saves the window and the screen into them.
WindowState* OpenScreenLevel();
// Restores the screen and the window state of level and frees both.
void CloseScreenLevel(WindowState* level);
