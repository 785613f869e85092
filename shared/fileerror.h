// Failures of file operations as the formats library reports them: readers and
// writers return one of these, and the programs turn it into the run-time error stop.
#pragma once

#include <string>
#include <string_view>

// What failed and the run-time error number it stands for; number 0 means success.
struct FileError {
  int number = 0;     // 2, 3, 5, 15 from the system's error; 100 a short record read; 101 a failed write
  std::string where;  // the operation and the name, as the run-time error line shows them
  explicit operator bool() const { return number != 0; }
};

// The DOS error number for an errno value (2, 3, 5, ...; 101 for a failed write otherwise).
int DosErrorFromErrno(int err);
// A FileError for errno: its DOS number (3 when name's directory is missing) and where = operation + " " + name.
FileError ErrnoFileError(int err, std::string_view operation, std::string_view name);
// A FileError with number n and where = operation + " " + name.
FileError MakeFileError(int n, std::string_view operation, std::string_view name);
