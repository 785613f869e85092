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

// Takes over the terminal open on fd (raw mode, alternate screen), installs the exit and signal
// restore, and returns the back end; fd is closed by Shutdown. One such back end at a time.
ConsoleBackend* StartTerminalBackend(int fd);

// Starts program (execve, argv[0] the program name, the environment passed on; never searched
// along PATH) and waits for it with SIGINT and SIGQUIT ignored. A failure to start is not reported.
void RunChildProgram(const std::string& program, const std::vector<std::string>& args);
