// Ending the program: the run-time error stop and the early exits that leave
// lines on the normal screen.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Restores the terminal, writes "Runtime error N at WHERE." to stderr (WHERE through Visible) and exits with n.
[[noreturn]] void RunError(int n, std::string_view where);
// Gives the terminal back, then writes lines (each with a line end) to stderr or stdout and exits with code.
[[noreturn]] void ExitWithLines(int code, std::initializer_list<std::string_view> lines, bool toStderr);
// ExitWithLines with the lines of a vector.
[[noreturn]] void ExitWithLines(int code, const std::vector<std::string>& lines, bool toStderr);
// When the only parameter is "--help" or "--version": writes usage or version to stdout and exits 0.
void ExitOnInfoOption(int argc, char** argv, std::string_view usage, std::string_view version);
// Sets the line written to stderr after the program's own lines whenever it ends from now on: by
// RunError, by ExitWithLines, or by a normal end through WriteEndNote. Empty for none.
void SetEndNote(std::string line);
// The end note set, empty when none.
const std::string& EndNote();
// Writes the end note to stderr, if there is one; for a program's normal end, once the terminal is given back.
void WriteEndNote();
// Gives the terminal back and silences the speaker; safe to call more than once.
void ShutdownConsole();
// Makes a failed allocation end the program with run-time error 203.
void InstallOutOfMemoryStop();
