// Ending the program: the run-time error stop and the early exits that leave
// lines on the normal screen.
#pragma once

#include <initializer_list>
#include <string_view>

#include "shared/fileerror.h"

// Restores the terminal, writes "Runtime error N at WHERE." to stderr (WHERE through Visible) and exits with n.
[[noreturn]] void RunError(int n, std::string_view where);
// RunError with the failure's number and where.
[[noreturn]] void RunError(const FileError& failure);
// Gives the terminal back, then writes lines (each with a line end) to stderr or stdout and exits with code.
[[noreturn]] void ExitWithLines(int code, std::initializer_list<std::string_view> lines, bool toStderr);
// Gives the terminal back and silences the speaker; safe to call more than once.
void ShutdownConsole();
// Makes a failed allocation end the program with run-time error 203.
void InstallOutOfMemoryStop();
