// The back end on a real terminal: raw mode, the alternate screen, diff rendering,
// the key decoder, the speaker of a Linux virtual console, and the terminal given
// back on every way out (exit, signals, crashes, suspend).
#pragma once

#include <string>
#include <vector>

#include "console/backend.h"

// The bytes that take the terminal over for the screen (xterm: also Alt sending ESC).
std::string TerminalEnterString(bool xterm);
// The bytes that give the terminal back to the shell's screen.
std::string TerminalExitString(bool xterm);
// The bytes that turn off the modes programs commonly leave on (mouse and focus reports, bracketed
// paste, application cursor keys and keypad, the cursor's shape and visibility); sent whenever the
// terminal comes back from another program, before the enter string.
std::string TerminalModeResetString(bool linuxConsole);

// Takes over the terminal open on fd (raw mode, alternate screen), installs the exit and signal
// restore, and returns the back end; fd is closed by Shutdown. One such back end at a time.
ConsoleBackend* StartTerminalBackend(int fd);
