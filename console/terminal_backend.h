// The back end on a real terminal: raw mode, the alternate screen, diff rendering,
// the key decoder, the speaker of a Linux virtual console, and the terminal given
// back on every way out (exit, signals, crashes, suspend).
#pragma once

#include <string>
#include <vector>

#include "console/backend.h"

// Mouse reports of button presses, releases and the wheel, with SGR coordinates; and off again.
constexpr const char* MouseReportsOn = "\x1b[?1000h\x1b[?1006h";
constexpr const char* MouseReportsOff = "\x1b[?1006l\x1b[?1000l";

// The bytes that take the terminal over for the screen (xterm: also Alt sending ESC; mouse:
// mouse reports on).
std::string TerminalEnterString(bool xterm, bool mouse = false);
// The bytes that give the terminal back to the shell's screen (mouse: reports off first).
std::string TerminalExitString(bool xterm, bool mouse = false);
// The bytes that turn off the modes programs commonly leave on (mouse and focus reports, bracketed
// paste, application cursor keys and keypad, the cursor's shape and visibility); sent whenever the
// terminal comes back from another program, before the enter string.
std::string TerminalModeResetString(bool linuxConsole);
// The mode reset, then the normal screen, colours, the ASCII set and line wrap back: what gives
// the terminal to the shell when the program is stopped or ended while another program has it.
std::string TerminalProgramCutOffString(bool linuxConsole);
// False when the environment sets QUENDRIX_MOUSE=0.
bool MouseReportsWanted();

// Takes over the terminal open on fd (raw mode, alternate screen, with mouse: mouse reports
// unless MouseReportsWanted says no), installs the exit and signal restore, and returns the
// back end; fd is closed by Shutdown. One such back end at a time.
ConsoleBackend* StartTerminalBackend(int fd, bool mouse = false);
