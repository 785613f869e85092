#include "shared/openfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shared/dospath.h"

int NotRegularError(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return 0;
  return S_ISDIR(st.st_mode) ? EISDIR : EACCES;
}

int OpenRegularFile(const std::string& name, int flags) {
  std::string path = FindDosName(name);
  // Looked at before it is opened: opening a device can have effects of its own.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  if (int err = NotRegularError(st)) {
    errno = err;
    return -1;
  }
  // Without waiting, should a FIFO have taken the name meanwhile; checked again once open.
  int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  int err = fstat(fd, &st) != 0 ? errno : NotRegularError(st);
  if (err == 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) err = errno;
  if (err != 0) {
    close(fd);
    errno = err;
    return -1;
  }
  return fd;
}
