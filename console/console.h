// The text console: an 80 x 25 screen of (character, attribute) cells with one
// window, a cursor, a text attribute, the keyboard, the speaker and a timer.
// All coordinates are 1-based and relative to the current window unless said.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

class ConsoleBackend;

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;
constexpr int ScreenBytes = ScreenColumns * ScreenRows * 2;  // 4000
// The attribute in use when the program started: TextMode's attribute and the blank screen's.
constexpr uint8_t StartTextAttr = 0x07;

// Window corners: low byte column, high byte row, both 0-based screen positions.
extern uint16_t WindMin;
extern uint16_t WindMax;
// Bits 0-3 foreground, 4-6 background, 7 blink.
extern uint8_t TextAttr;
// Kept for programs that set them; output always goes to video memory here.
extern bool DirectVideo;
extern bool CheckSnow;
// The BIOS data bytes the cell transfer reads: video mode (7 = monochrome) and columns per row.
extern uint8_t BiosVideoMode;
extern uint8_t BiosColumns;

// Video memory of the colour and the monochrome adapter, 16 KiB each; the one in
// use is the one BiosVideoMode selects, and its first 4000 bytes are the screen.
constexpr int VideoSegmentBytes = 0x4000;
extern uint8_t ColorVideoMemory[VideoSegmentBytes];
extern uint8_t MonoVideoMemory[VideoSegmentBytes];

// The video memory BiosVideoMode selects (B000h for mode 7, else B800h).
uint8_t* VideoMemory();

// Installs the back end that presents the screen and feeds keys; not owned.
void SetConsoleBackend(ConsoleBackend* backend);
// The installed back end (never null once a program has started its console).
ConsoleBackend* GetConsoleBackend();
// Puts every console variable back to its power-on value and blanks video memory (for tests).
void ResetConsole();

// Cursor position on the screen, 0-based (what the back end shows).
int CursorScreenColumn();
int CursorScreenRow();

// 80 x 25 colour mode: screen cleared, full-screen window, start attribute, DirectVideo on.
void TextMode(int mode);
// Sets the window by screen corners; ignored unless 1 <= X1 <= X2 <= 80 and 1 <= Y1 <= Y2 <= 25.
void Window(int x1, int y1, int x2, int y2);
// Fills the window with blanks in TextAttr; cursor to (1, 1).
void ClrScr();
// Blanks from the cursor to the window's right edge; the cursor stays.
void ClrEol();
// Moves the cursor; ignored when (x, y) lies outside the window.
void GotoXY(int x, int y);
int WhereX();
int WhereY();
// Foreground n mod 16, blink set when n > 15; background kept.
void TextColor(int n);
// Background n mod 8; foreground and blink kept.
void TextBackground(int n);
// Writes one character at the cursor with the control characters 7, 8, 10, 13 acting.
void WriteChar(uint8_t ch);
// The bell: character 7 written at the cursor.
void Bell();
// Writes text at the cursor: wraps at the window's right edge, scrolls the window.
void WriteText(std::string_view text);
// Writes text and a line end (13 then 10).
void WriteLine(std::string_view text);
// Waits for a key; a key without a character code gives 0, then its scan code.
uint8_t ReadKey();
// Waits for a key and gives it whole (the scan code a ReadKey left waiting comes first);
// mouse reports are passed over.
Key ReadKeyExtended();
// As ReadKeyExtended, but a typed character without a code page 437 byte comes too, as Key::Untypable;
// the other reads pass it over.
Key ReadTypedKey();
// As ReadKeyExtended, but a mouse report is given too, as Key::Mouse with the report in
// report; with rightButtonIsEsc a press of the right button comes as Esc.
Key ReadKeyOrMouse(MouseEvent& report, bool rightButtonIsEsc = true);
// Presents the screen, then waits ms milliseconds.
void Delay(unsigned ms);
void Sound(unsigned hz);
void NoSound();

// Starts program with args and waits for it; the terminal is handed over and taken back.
// With holdScreen the screen is not presented again until the next TextMode. Returns 0 when
// the program started, else the errno of the failed start.
int Exec(const std::string& program, const std::vector<std::string>& args, bool holdScreen);
// Writes line on the terminal's normal screen, where the programs of Exec draw; with
// holdScreen the screen then stays unpresented until the next TextMode, so the line stays in view.
void ShowOnNormalScreen(std::string_view line, bool holdScreen);

// Presents the screen now (nothing while an Exec with holdScreen holds it).
void PresentScreen();
// True from an Exec with holdScreen until the next TextMode.
bool ScreenHeld();
