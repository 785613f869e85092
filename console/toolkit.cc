/*
 * Saves, restores and draws on the console's current window, whose corners live in the shared
 * WindMin and WindMax as a 0-based column (low byte) and row (high byte). A screen level pairs the
 * window state with a copy of the window's cells. That copy moves straight to and from video
 * memory, while text and frames go through the cursor and TextAttr. Helpers that need another
 * window put the earlier corners back afterwards, which homes the cursor.
 */
#include "console/toolkit.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "console/console.h"

namespace {

constexpr int MaxText = 255;

std::string_view CutText(std::string_view text, size_t max) { return text.size() > max ? text.substr(0, max) : text; }

// The window's column and row counts as the 8-bit values the area size is built from.
uint8_t WindowColumns() { return uint8_t((WindMax & 0xFF) - (WindMin & 0xFF) + 1); }
uint8_t WindowRows() { return uint8_t((WindMax >> 8) - (WindMin >> 8) + 1); }

// Copies the window's cells between video memory and a block of ScreenAreaSize() bytes.
// Bytes that would lie outside video memory are skipped (and read as 0 when saving):
// the corners may come unvalidated from a saved state.
template <bool Save>
void TransferCells(std::conditional_t<Save, uint8_t*, const uint8_t*> block) {
  uint8_t* video = VideoMemory();
  const int width = WindowColumns();
  const int rows = WindowRows();
  const int left = WindMin & 0xFF;
  const int top = WindMin >> 8;
  const long blockSize = ScreenAreaSize();
  long pos = 0;
  for (int r = 0; r < rows && pos < blockSize; r++) {
    // The distance between screen rows is BiosColumns, not the window's width.
    long offset = (long(top + r) * BiosColumns + left) * 2;
    long bytes = long(width) * 2;
    // ScreenAreaSize wraps at 16 bits, so the block can be smaller than the window: 200 x 200
    // cells give 80000 - 65536 = 14464 bytes, which hold 36 rows of 400 bytes and 64 bytes of the
    // next.
    if (bytes > blockSize - pos) bytes = blockSize - pos;
    if (!CheckSnow) {
      long inside = offset >= VideoSegmentBytes ? 0 : std::min<long>(bytes, VideoSegmentBytes - offset);
      if constexpr (Save) {
        if (inside > 0) std::memcpy(block + pos, video + offset, inside);
        if (bytes > inside) std::memset(block + pos + inside, 0, bytes - inside);
      } else if (inside > 0) {
        std::memcpy(video + offset, block + pos, inside);
      }
    } else {
      // The snow-free path: no block move, each byte on its own; there is no retrace to wait for.
      for (long i = 0; i < bytes; i++) {
        bool inVideo = offset + i < VideoSegmentBytes;
        if constexpr (Save) {
          block[pos + i] = inVideo ? video[offset + i] : 0;
        } else if (inVideo) {
          video[offset + i] = block[pos + i];
        }
      }
    }
    pos += long(width) * 2;
  }
}

}  // namespace

void SaveWindowState(WindowState& state) {
  state.WindMin = WindMin;
  state.WindMax = WindMax;
  state.CursorX = uint8_t(WhereX());
  state.CursorY = uint8_t(WhereY());
  state.TextAttr = TextAttr;
}

void RestoreWindowState(const WindowState& state) {
  // The corners come first because GotoXY counts from them.
  WindMin = state.WindMin;
  WindMax = state.WindMax;
  GotoXY(state.CursorX, state.CursorY);
  TextAttr = state.TextAttr;
}

uint16_t ScreenAreaSize() { return uint16_t(uint16_t(WindowColumns() * WindowRows()) * 2); }

void SaveScreenArea(uint8_t* area) { TransferCells<true>(area); }

void RestoreScreenArea(const uint8_t* area) { TransferCells<false>(area); }

void WriteAt(std::string_view text, uint8_t column, uint8_t row) {
  std::string_view t = CutText(text, MaxText);
  if (column == 0) {
    uint16_t width = uint16_t((WindMax & 0xFF) - (WindMin & 0xFF) + 1);
    // In an 80-column window 21 characters give 40 - 10 = 30, 80 characters give 0, and 255
    // characters give -87, which wraps to 169.
    column = uint8_t(uint16_t(width / 2 - t.size() / 2));
  }
  GotoXY(column, row);
  WriteText(t);
}

void FillWindow(uint8_t pattern) {
  int width = (WindMax & 0xFF) - (WindMin & 0xFF) + 1;
  // Corners set straight from a saved state can be wider than the screen or reversed; a negative
  // width would turn into a huge string length.
  if (width > ScreenColumns) width = ScreenColumns;
  if (width < 0) width = 0;
  std::string line(static_cast<size_t>(width), static_cast<char>(pattern));
  ClrScr();
  int height = (WindMax >> 8) - (WindMin >> 8) + 1;
  // The full-width lines follow each other without a GotoXY, so this relies on WriteText wrapping
  // at the window's right edge. The cursor ends on the blank last row.
  for (int i = 1; i <= height - 1; i++) WriteText(line);
}

void FullScreenWindow() { Window(1, 1, ScreenColumns, ScreenRows); }

void GetWindowCorners(uint16_t& min, uint16_t& max) {
  min = WindMin;
  max = WindMax;
}

void SetWindowCorners(uint16_t min, uint16_t max) {
  Window((min & 0xFF) + 1, (min >> 8) + 1, (max & 0xFF) + 1, (max >> 8) + 1);
}

void DrawFrame(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, bool shadow, bool clear, bool border) {
  static constexpr char Shade[] = "\xB1";
  if (shadow) {
    for (int col = x1 + 2; col <= x2 + 1; col++) WriteAt(Shade, uint8_t(col), uint8_t(y2 + 1));
    for (int line = y1 + 2; line <= y2 + 1; line++) WriteAt(Shade, uint8_t(x2 + 1), uint8_t(line));
  }
  if (clear) {
    uint16_t min, max;
    GetWindowCorners(min, max);
    FullScreenWindow();
    // Window takes screen coordinates, while shadow and border are placed relative to the current
    // window, so the parts line up when that window starts at the screen's (1, 1).
    Window(x1, y1, x2, y2);
    ClrScr();
    SetWindowCorners(min, max);
  }
  if (border) {
    // Cells between the corners, counted in 8 bits: columns 3 to 6 give 2 and adjacent columns
    // give 0, so x2 must be greater than x1, and likewise y2 than y1.
    const uint8_t across = uint8_t(x2 - x1 - 1);
    const uint8_t down = uint8_t(y2 - y1 - 1);
    GotoXY(x1, y1);
    WriteChar(0xC9);
    for (int i = 1; i <= across; i++) WriteChar(0xCD);
    WriteChar(0xBB);
    for (int i = 1; i <= down; i++) {
      GotoXY(x1, y1 + i);
      WriteChar(0xBA);
      GotoXY(x2, y1 + i);
      WriteChar(0xBA);
    }
    GotoXY(x1, y2);
    WriteChar(0xC8);
    for (int i = 1; i <= across; i++) WriteChar(0xCD);
    WriteChar(0xBC);
  }
}

void ShowStatusLine(std::string_view text) {
  std::string_view t = CutText(text, MaxText);
  uint16_t min, max;
  GetWindowCorners(min, max);
  FullScreenWindow();
  GotoXY(1, ScreenRows);
  ClrEol();
  // 79 characters centre at column 40 - 39 = 1; 80 would give column 0, which is no valid
  // position.
  t = CutText(t, 79);
  WriteAt(t, 0, ScreenRows);
  SetWindowCorners(min, max);
}

WindowState* OpenScreenLevel() {
  WindowState* level = new WindowState;
  level->Area = new uint8_t[ScreenAreaSize()];
  SaveWindowState(*level);
  SaveScreenArea(level->Area);
  return level;
}

void CloseScreenLevel(WindowState* level) {
  // The cells go back through the current corners, before the saved ones return, so the window
  // that was current on opening must be current again here.
  RestoreScreenArea(level->Area);
  delete[] level->Area;
  level->Area = nullptr;
  RestoreWindowState(*level);
  delete level;
}

void DrawSelectionMarkers(uint8_t row, bool on) {
  WriteAt(on ? "-\xAF" : "  ", 21, row);
  WriteAt(on ? "\xAE-" : "  ", 58, row);
}

// Wheel steps are taken before the position is looked at, so they count anywhere on the screen.
// With base 5 and 3 rows, a press on screen rows 6 to 8 gives k = 1 to 3.
Key ListMouseAction(const MouseEvent& report, uint8_t left, uint8_t right, uint8_t base, int rows, int& selected) {
  if (report.button == MouseButton::WheelUp) return Key::Up;
  if (report.button == MouseButton::WheelDown) return Key::Down;
  if (report.button != MouseButton::Left || !report.pressed) return Key::None;
  int k = report.row - base;
  if (report.column < left || report.column > right || k < 1 || k > rows) return Key::None;
  if (k == selected) return Key::Enter;
  selected = k;
  return Key::None;
}
