/*
 * Turns errno values into DOS error numbers and builds the FileError that carries them.
 * ErrnoFileError may change 2 to 3 after looking at the directory.
 */
#include "shared/fileerror.h"

#include <cerrno>

#include <sys/stat.h>

int DosErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;
    default: return 101;
  }
}

FileError MakeFileError(int n, std::string_view operation, std::string_view name) {
  FileError e;
  e.number = n;
  e.where.assign(operation);
  e.where += ' ';
  e.where += name;
  return e;
}

FileError ErrnoFileError(int err, std::string_view operation, std::string_view name) {
  int n = DosErrorFromErrno(err);
  // A name whose directory is missing is "path not found", not "file not found".
  size_t slash = name.rfind('/');
  if (err == ENOENT && slash != std::string_view::npos) {
    // For "/Foo.Hdx" the slash itself is kept: cutting before it would leave an empty path, on
    // which stat fails, giving 3.
    std::string dir(name.substr(0, slash == 0 ? 1 : slash));
    struct stat st;
    if (stat(dir.c_str(), &st) != 0) n = 3;
  }
  return MakeFileError(n, operation, name);
}
