/*
 * Reads and changes the process's current directory, taking DOS-style paths and ending in a
 * run-time error on failure. OpenCurrentDir and ReturnToDir work as a pair around a temporary
 * change.
 */
#include "viewer/directory.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/runerror.h"
#include "shared/dospath.h"
#include "shared/fileerror.h"

std::string GetDir() {
  std::vector<char> buf(PATH_MAX);
  for (;;) {
    if (getcwd(buf.data(), buf.size())) return std::string(buf.data());
    if (errno != ERANGE) RunError(DosErrorFromErrno(errno), "GetDir");
    // ERANGE means the path did not fit, so the buffer doubles and the call is repeated.
    buf.resize(buf.size() * 2);
  }
}

namespace {

// A directory that is not there is "path not found" for a directory change.
[[noreturn]] void DirChangeError(int err, const std::string& where) {
  RunError((err == ENOENT || err == ENOTDIR) ? 3 : DosErrorFromErrno(err), where);
}

}  // namespace

void ChDir(const std::string& path) {
  if (path.empty()) return;
  // Checked before the path is converted, so a drive letter gives error 15 and not "path not
  // found".
  if (NamesDrive(path)) RunError(15, "ChDir " + path);
  std::string posix = FindDosName(PosixPath(path));
  if (chdir(posix.c_str()) != 0) DirChangeError(errno, "ChDir " + path);
}

DirReturn OpenCurrentDir() {
  DirReturn back;
  back.handle = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  // Saved at once, as getcwd below may overwrite errno.
  int openErrno = errno;
  std::vector<char> buf(PATH_MAX);
  for (;;) {
    if (getcwd(buf.data(), buf.size())) {
      back.path = buf.data();
      break;
    }
    if (errno != ERANGE) break;
    buf.resize(buf.size() * 2);
  }
  if (back.handle < 0 && back.path.empty()) {
    // No way back: the current directory has gone, or its path cannot be read.
    RunError(DosErrorFromErrno(openErrno), "OpenCurrentDir");
  }
  return back;
}

void ReturnToDir(DirReturn& back) {
  int result = back.handle >= 0 ? fchdir(back.handle) : chdir(back.path.c_str());
  // Saved before close, which may change errno; the handle is released even when the change
  // failed.
  int err = errno;
  if (back.handle >= 0) close(back.handle);
  back.handle = -1;
  if (result != 0) DirChangeError(err, "ReturnToDir " + back.path);
}
