#include "shared/replacefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "shared/dospath.h"
#include "shared/openfile.h"

namespace {

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The file the bytes for name go to: the entry name stands for, or the end of its links; exists
// tells whether there is one.
FileError FindTarget(const std::string& name, std::string& target, bool& exists) {
  target = FindDosName(name);
  exists = false;
  struct stat st;
  if (lstat(target.c_str(), &st) != 0) {
    return errno == ENOENT ? FileError{} : ErrnoFileError(errno, "open", name);
  }
  exists = true;
  if (S_ISLNK(st.st_mode)) {
    char* real = realpath(target.c_str(), nullptr);
    // A dangling link is refused: following it would create a file wherever it points.
    if (real == nullptr) return MakeFileError(5, "open", name);
    target = real;
    std::free(real);
  }
  return {};
}

// Writes all of bytes to the open file fd, syncs it when sync is set, and closes it.
FileError WriteAndClose(int fd, const std::string& name, const uint8_t* bytes, size_t size, bool sync) {
  // A write that fails, or a close that reports a lost write, is a disk write error.
  bool written = WriteAll(fd, bytes, size) && (!sync || fsync(fd) == 0);
  if (close(fd) != 0) written = false;
  return written ? FileError{} : MakeFileError(101, "write", name);
}

}  // namespace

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
  std::string target;
  bool exists = false;
  if (FileError failure = FindTarget(name, target, exists)) return failure;
  // Opened only to be sure a rewrite in place could write it, and to learn its owner and mode.
  int old = -1;
  struct stat oldStat {};
  if (exists) {
    old = OpenRegularFile(target, O_WRONLY);
    if (old < 0) return ErrnoFileError(errno, "open", name);
    if (fstat(old, &oldStat) != 0) {
      int err = errno;
      close(old);
      return ErrnoFileError(err, "open", name);
    }
  }
  std::string temporary = target + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    // No new file can go beside it (a directory the user may not write): rewritten in place.
    if (exists) {
      if (ftruncate(old, 0) != 0) {
        int err = errno;
        close(old);
        return ErrnoFileError(err, "write", name);
      }
      return WriteAndClose(old, name, bytes, size, sync);
    }
    fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return ErrnoFileError(errno, "create", name);
    FileError failure = WriteAndClose(fd, name, bytes, size, sync);
    // A file that was not there before is not left short.
    if (failure) unlink(target.c_str());
    return failure;
  }
  if (exists) {
    close(old);
    // The owner first: changing it clears the set-user and set-group bits.
    if (fchown(fd, oldStat.st_uid, oldStat.st_gid) != 0 && fchown(fd, uid_t(-1), oldStat.st_gid) != 0) {
      // Only the owner and group the user may give: the new file stays the user's own.
    }
    fchmod(fd, oldStat.st_mode & 07777);
  } else {
    fchmod(fd, NewFileMode());
  }
  if (FileError failure = WriteAndClose(fd, name, bytes, size, sync)) {
    unlink(temporary.c_str());
    return failure;
  }
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    int err = errno;
    unlink(temporary.c_str());
    return ErrnoFileError(err, "rename", name);
  }
  return {};
}

FileError StartNewFile(const std::string& path, NewFile& file) {
  file = NewFile{};
  file.path = path;
  file.temporary = path + ".XXXXXX";
  file.fd = mkostemp(file.temporary.data(), O_CLOEXEC);
  if (file.fd < 0) {
    file.err = errno;
    return ErrnoFileError(file.err, "create", path);
  }
  struct stat st;
  mode_t mode = lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_mode & 07777 : NewFileMode();
  fchmod(file.fd, mode);
  return {};
}

FileError AppendToNewFile(NewFile& file, const void* bytes, size_t size) {
  if (WriteAll(file.fd, static_cast<const uint8_t*>(bytes), size)) return {};
  file.err = errno;
  return MakeFileError(101, "write", file.path);
}

FileError FinishNewFile(NewFile& file) {
  // A close that reports a lost write is a failed write.
  int closed = close(file.fd);
  file.fd = -1;
  if (closed != 0) {
    file.err = errno;
    unlink(file.temporary.c_str());
    return MakeFileError(101, "write", file.path);
  }
  if (rename(file.temporary.c_str(), file.path.c_str()) != 0) {
    file.err = errno;
    unlink(file.temporary.c_str());
    return ErrnoFileError(file.err, "rename", file.path);
  }
  return {};
}

void AbandonNewFile(NewFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  unlink(file.temporary.c_str());
}
