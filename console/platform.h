// What the programs need of the operating system besides the screen: starting
// the console on the right back end and the program's own file.
#pragma once

#include <string>

// Chooses the back end: the terminal when standard input and output are terminals,
// else the null back end. Installs it, the signal handlers and the out-of-memory stop,
// and sets TextMode's start state; with mouseReports the terminal sends mouse reports while
// the program has it. Returns true when a terminal is in use.
bool StartConsole(bool mouseReports = false);
// True when StartConsole found a terminal.
bool ConsoleOnTerminal();

// The running program's own executable (read once at start).
std::string SelfExecutable();
