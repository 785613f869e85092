/*
 * Keeps a text screen in plain arrays that stand for video memory, and shows it through a
 * replaceable back end. Writing changes only cells and the cursor; the screen goes out when a key
 * is awaited, on Delay, on Exec or on PresentScreen, unless screenHeld stops it. The cursor is
 * kept in screen positions, and the window is applied when a call needs it, so callers may change
 * WindMin, WindMax, TextAttr and BiosVideoMode directly between calls. Without a back end the
 * cells still work, and a key read gives Esc once no scan code is waiting.
 */
#include "console/console.h"

#include <cstring>

#include "console/backend.h"

uint16_t WindMin = 0;
// Until ResetConsole or TextMode sets it to 184Fh (row 24, column 79), the window is the single
// cell at the top left.
uint16_t WindMax = 0;
uint8_t TextAttr = StartTextAttr;
bool DirectVideo = true;
bool CheckSnow = false;
uint8_t BiosVideoMode = 3;
uint8_t BiosColumns = ScreenColumns;
uint8_t ColorVideoMemory[VideoSegmentBytes];
uint8_t MonoVideoMemory[VideoSegmentBytes];

namespace {

ConsoleBackend* backend = nullptr;
// The cursor as an absolute, 0-based screen position; always on the screen.
int cursorX = 0;
int cursorY = 0;
// The scan code an extended key leaves for the next ReadKey.
bool scanPending = false;
uint8_t pendingScan = 0;
// Set by Exec with holdScreen: a program's output stays on the terminal until TextMode.
bool screenHeld = false;

// The window as screen cells, forced onto the screen: WindMin and WindMax may be
// set straight from a saved state, and no console write may leave video memory.
struct Bounds {
  int left, top, right, bottom;
};

Bounds WindowBounds() {
  Bounds w;
  w.left = WindMin & 0xFF;
  w.top = WindMin >> 8;
  w.right = WindMax & 0xFF;
  w.bottom = WindMax >> 8;
  if (w.left > ScreenColumns - 1) w.left = ScreenColumns - 1;
  if (w.top > ScreenRows - 1) w.top = ScreenRows - 1;
  if (w.right > ScreenColumns - 1) w.right = ScreenColumns - 1;
  if (w.bottom > ScreenRows - 1) w.bottom = ScreenRows - 1;
  // Done after the clamping, so a window has at least one cell: corners 0A14h and 050Ah give just
  // column 20, row 10.
  if (w.right < w.left) w.right = w.left;
  if (w.bottom < w.top) w.bottom = w.top;
  return w;
}

// Does no range check; callers bring x and y onto the screen first. Column 3 of row 2 lies at byte
// (2 * 80 + 3) * 2 = 326.
uint8_t* Cell(int x, int y) { return VideoMemory() + (y * ScreenColumns + x) * 2; }

// Does nothing when x1 is past x2, which ClrEol relies on when the cursor stands right of the
// window.
void BlankCells(int x1, int x2, int y) {
  for (int x = x1; x <= x2; x++) {
    uint8_t* c = Cell(x, y);
    c[0] = ' ';
    c[1] = TextAttr;
  }
}

void ScrollUp(const Bounds& w) {
  int bytes = (w.right - w.left + 1) * 2;
  // Goes from the top down, so each row is copied before it is overwritten. A window of one row
  // skips this and is only blanked.
  for (int y = w.top; y < w.bottom; y++) std::memmove(Cell(w.left, y), Cell(w.left, y + 1), bytes);
  BlankCells(w.left, w.right, w.bottom);
}

// A cursor left outside a reshaped window is first brought onto the screen.
void KeepCursorOnScreen() {
  if (cursorX > ScreenColumns - 1) cursorX = ScreenColumns - 1;
  if (cursorY > ScreenRows - 1) cursorY = ScreenRows - 1;
}

void LineFeed(const Bounds& w) {
  // The cursor may stand below a window that was reshaped directly; it is then pulled up to the
  // bottom row.
  if (cursorY >= w.bottom) {
    ScrollUp(w);
    cursorY = w.bottom;
  } else {
    cursorY++;
  }
}

void BlankScreen() {
  for (int i = 0; i < VideoSegmentBytes; i += 2) {
    ColorVideoMemory[i] = ' ';
    ColorVideoMemory[i + 1] = StartTextAttr;
    MonoVideoMemory[i] = ' ';
    MonoVideoMemory[i + 1] = StartTextAttr;
  }
}

}  // namespace

// Looked up on each call, so a direct change of BiosVideoMode takes effect with the next cell
// written.
uint8_t* VideoMemory() { return BiosVideoMode == 7 ? MonoVideoMemory : ColorVideoMemory; }

void SetConsoleBackend(ConsoleBackend* b) { backend = b; }
ConsoleBackend* GetConsoleBackend() { return backend; }

// The installed back end stays; a test that wants none must remove it itself.
void ResetConsole() {
  BiosVideoMode = 3;
  BiosColumns = ScreenColumns;
  WindMin = 0;
  WindMax = uint16_t(((ScreenRows - 1) << 8) | (ScreenColumns - 1));
  TextAttr = StartTextAttr;
  DirectVideo = true;
  CheckSnow = false;
  BlankScreen();
  cursorX = 0;
  cursorY = 0;
  scanPending = false;
  pendingScan = 0;
  screenHeld = false;
}

bool ScreenHeld() { return screenHeld; }

int CursorScreenColumn() { return cursorX; }
int CursorScreenRow() { return cursorY; }

void TextMode(int mode) {
  // Set before VideoMemory is asked, so that the new mode's screen is the one cleared. Any mode
  // but 7 counts as 3.
  BiosVideoMode = mode == 7 ? 7 : 3;
  BiosColumns = ScreenColumns;
  uint8_t* v = VideoMemory();
  for (int i = 0; i < ScreenBytes; i += 2) {
    v[i] = ' ';
    v[i + 1] = StartTextAttr;
  }
  WindMin = 0;
  WindMax = uint16_t(((ScreenRows - 1) << 8) | (ScreenColumns - 1));
  TextAttr = StartTextAttr;
  DirectVideo = true;
  CheckSnow = false;  // there is no colour graphics adapter without EGA/VGA here
  cursorX = 0;
  cursorY = 0;
  screenHeld = false;
}

void Window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || x1 > x2 || x2 > ScreenColumns || y1 < 1 || y1 > y2 || y2 > ScreenRows) return;
  // Window(10, 5, 20, 10) gives WindMin 0409h and WindMax 0913h.
  WindMin = uint16_t(((y1 - 1) << 8) | (x1 - 1));
  WindMax = uint16_t(((y2 - 1) << 8) | (x2 - 1));
  cursorX = x1 - 1;
  cursorY = y1 - 1;
}

void ClrScr() {
  Bounds w = WindowBounds();
  for (int y = w.top; y <= w.bottom; y++) BlankCells(w.left, w.right, y);
  cursorX = w.left;
  cursorY = w.top;
}

void ClrEol() {
  Bounds w = WindowBounds();
  KeepCursorOnScreen();
  BlankCells(cursorX, w.right, cursorY);
}

void GotoXY(int x, int y) {
  Bounds w = WindowBounds();
  if (x < 1 || y < 1) return;
  int ax = w.left + x - 1;
  int ay = w.top + y - 1;
  // In the window (10, 5) to (20, 10), x = 11 gives column 19, the last one inside; x = 12 gives
  // 20 and is ignored.
  if (ax > w.right || ay > w.bottom) return;
  cursorX = ax;
  cursorY = ay;
}

// Uses WindMin unclamped, so a cursor left of a directly set window gives 0 or less.
int WhereX() { return cursorX - (WindMin & 0xFF) + 1; }
int WhereY() { return cursorY - (WindMin >> 8) + 1; }

// A colour below 16 also clears blink: 97h with 4 becomes 14h, while 17h with 30 becomes 9Eh.
void TextColor(int n) { TextAttr = uint8_t((TextAttr & 0x70) | (n & 0x0F) | (n > 15 ? 0x80 : 0)); }

void TextBackground(int n) { TextAttr = uint8_t((TextAttr & 0x8F) | ((n & 0x07) << 4)); }

void WriteChar(uint8_t ch) {
  Bounds w = WindowBounds();
  KeepCursorOnScreen();
  switch (ch) {
    case 7:
      if (backend) backend->Bell();
      return;
    case 8:
      if (cursorX > w.left) cursorX--;
      return;
    case 10: LineFeed(w); return;
    case 13: cursorX = w.left; return;
    default: break;
  }
  uint8_t* c = Cell(cursorX, cursorY);
  c[0] = ch;
  c[1] = TextAttr;
  // The wrap comes with the character that fills the row, not with the next one, so filling the
  // bottom right cell scrolls at once.
  cursorX++;
  if (cursorX > w.right) {
    cursorX = w.left;
    LineFeed(w);
  }
}

void WriteText(std::string_view text) {
  for (char c : text) WriteChar(uint8_t(c));
}

void WriteLine(std::string_view text) {
  for (char c : text) WriteChar(uint8_t(c));
  // A text that ends exactly at the right edge has already wrapped, so this line end leaves an
  // empty row below it.
  WriteChar(13);
  WriteChar(10);
}

// An extended key takes two calls: F1 gives 0, then 59 without a new wait.
uint8_t ReadKey() {
  if (scanPending) {
    scanPending = false;
    return pendingScan;
  }
  Key k = ReadKeyExtended();
  if (IsExtended(k)) {
    scanPending = true;
    pendingScan = KeyCodeOf(k);
    return 0;
  }
  return KeyCodeOf(k);
}

namespace {

// The next key or mouse report, the screen shown first.
KeyEvent NextKeyEvent() {
  // A scan code left by ReadKey is made a whole key again here, so mixing the two kinds of read
  // loses no key.
  if (scanPending) {
    scanPending = false;
    return ExtKey(pendingScan);
  }
  // Without a keyboard every key loop must still end; Esc ends them all.
  if (!backend) return Key::Esc;
  if (!screenHeld) backend->PresentBeforeKey(VideoMemory(), cursorX, cursorY);
  return backend->WaitKey();
}

}  // namespace

Key ReadKeyExtended() {
  for (;;) {
    KeyEvent e = NextKeyEvent();
    if (e.key != Key::Mouse && e.key != Key::Untypable) return e.key;
  }
}

Key ReadTypedKey() {
  for (;;) {
    KeyEvent e = NextKeyEvent();
    if (e.key != Key::Mouse) return e.key;
  }
}

Key ReadKeyOrMouse(MouseEvent& report, bool rightButtonIsEsc) {
  KeyEvent e = NextKeyEvent();
  while (e.key == Key::Untypable) e = NextKeyEvent();
  // Only the press turns into Esc, and report is then left as it was; the release still comes as a
  // report.
  if (rightButtonIsEsc && e.key == Key::Mouse && e.mouse.button == MouseButton::Right && e.mouse.pressed) {
    return Key::Esc;
  }
  report = e.mouse;
  return e.key;
}

void Bell() { WriteChar(7); }

void Delay(unsigned ms) {
  if (!backend) return;
  PresentScreen();
  backend->Pause(ms);
}

void Sound(unsigned hz) {
  if (backend) backend->Tone(hz);
}

void NoSound() {
  if (backend) backend->Tone(0);
}

int Exec(const std::string& program, const std::vector<std::string>& args, bool holdScreen) {
  if (!backend) return 0;
  PresentScreen();
  int startError = backend->RunProgram(program, args);
  // The hold is set even when the program did not start; callers learn of that from the returned
  // error.
  if (holdScreen) screenHeld = true;
  return startError;
}

void ShowOnNormalScreen(std::string_view line, bool holdScreen) {
  if (!backend) return;
  backend->ShowOnNormalScreen(line);
  if (holdScreen) screenHeld = true;
}

void PresentScreen() {
  if (!backend || screenHeld) return;
  backend->Present(VideoMemory(), cursorX, cursorY);
}
