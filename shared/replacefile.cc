#include "shared/replacefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    ssize_t put = write(fd, bytes, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (put == 0) {
      errno = EIO;
      return false;
    }
    bytes += put;
    size -= size_t(put);
  }
  return true;
}

FileError ReplaceFile(const std::string& name, const uint8_t* bytes, size_t size, bool sync) {
  std::string temporary = name + ".XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) return ErrnoFileError(errno, "create", name);
  struct stat old;
  if (stat(name.c_str(), &old) == 0) {
    fchmod(fd, old.st_mode & 07777);
  } else {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  // A write that fails, or a close that reports a lost write, is a disk write error.
  bool written = WriteAll(fd, bytes, size) && (!sync || fsync(fd) == 0);
  if (close(fd) != 0) written = false;
  if (!written) {
    unlink(temporary.c_str());
    return MakeFileError(101, "write", name);
  }
  if (rename(temporary.c_str(), name.c_str()) != 0) {
    int err = errno;
    unlink(temporary.c_str());
    return ErrnoFileError(err, "rename", name);
  }
  return {};
}
