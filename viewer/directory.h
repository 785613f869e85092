// The current directory the DOS way, for the picture directory and the way back from it.
#pragma once

#include <string>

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
