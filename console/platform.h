// What the programs need of the operating system besides the screen: starting
// the console on the right back end, directories and the program's own file.
#pragma once

#include <string>

// Chooses the back end: the terminal when standard input and output are terminals,
// else the null back end. Installs it, the signal handlers and the out-of-memory stop,
// and sets TextMode's start state; with mouseReports the terminal sends mouse reports while
// the program has it. Returns true when a terminal is in use.
bool StartConsole(bool mouseReports = false);
// True when StartConsole found a terminal.
bool ConsoleOnTerminal();

// The current directory as an absolute path.
std::string GetDir();
// Changes the current directory the DOS way: "\" separates, names are found without regard to case
// (FindDosName), "X:" names an invalid drive (error 15),
// an empty path changes nothing; a failure ends with the run-time error.
void ChDir(const std::string& path);
// The way back to a directory: a handle on it, or its path where no handle could be had.
struct DirReturn {
  int handle = -1;   // open with O_PATH: search permission on the directory is enough
  std::string path;  // absolute; empty when even the path could not be had
};
// Takes the way back to the current directory, whatever its length; failure is a run-time error.
DirReturn OpenCurrentDir();
// Changes back to the directory of back (from OpenCurrentDir) and closes its handle; failure is a run-time error.
void ReturnToDir(DirReturn& back);
// The running program's own executable (read once at start).
std::string SelfExecutable();
