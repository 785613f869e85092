#include "shared/replacefile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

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

void (*ReplaceFileRenamedHook)(const std::string& target) = nullptr;

namespace {

// Takes the bits rule names away from the open file fd and puts its status in written (when
// asked for); false with errno set when its status cannot be had.
bool SettleMode(int fd, ModeRule rule, struct stat* written) {
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  mode_t clear = rule ? rule(st) & 07777 : 0;
  if ((st.st_mode & clear) && fchmod(fd, st.st_mode & 07777 & ~clear) == 0 && fstat(fd, &st) != 0) return false;
  if (written) *written = st;
  return true;
}

// Reads the first bytes.size() bytes of fd; false with errno set when they cannot all be read.
bool ReadStart(int fd, std::vector<uint8_t>& bytes) {
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, off_t(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    got += size_t(n);
  }
  return true;
}

// Rewrites the open file fd of oldSize bytes in place and closes it. The old bytes the new ones
// go over are kept first: when the new ones cannot all be written (and synced, with sync),
// the old ones and the old length are put back, and the file is as it was.
FileError RewriteInPlace(int fd, bool readable, off_t oldSize, const std::string& name, const uint8_t* bytes,
                         size_t size, bool sync, ModeRule rule, struct stat* written) {
  std::vector<uint8_t> kept(std::min(size_t(oldSize), size));
  if (!readable) {
    // What cannot be read cannot be put back.
    close(fd);
    return MakeFileError(5, "open", name);
  }
  if (!ReadStart(fd, kept)) {
    int err = errno;
    close(fd);
    return ErrnoFileError(err, "read", name);
  }
  bool done = WriteAll(fd, bytes, size) && ftruncate(fd, off_t(size)) == 0 && (!sync || fsync(fd) == 0);
  if (!done) {
    // Back as it was, as far as the system lets: what failed is reported all the same. A write
    // cut short by the size limit went no further than the old bytes put back.
    bool back = lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, kept.data(), kept.size());
    if (ftruncate(fd, oldSize) == 0 && back && sync) fsync(fd);
    close(fd);
    return MakeFileError(101, "write", name);
  }
  bool settled = SettleMode(fd, rule, written);
  if (close(fd) != 0 || !settled) return MakeFileError(101, "write", name);
  return {};
}

FileError Replace(const std::string& name, const uint8_t* bytes, size_t size, bool sync, ModeRule rule,
                  struct stat* written) {
  std::string target;
  bool exists = false;
  if (FileError failure = FindTarget(name, target, exists)) return failure;
  // Opened to be sure a rewrite in place could write it, to learn its owner and mode, and to
  // read what a rewrite in place goes over.
  int old = -1;
  bool readable = true;
  struct stat oldStat {};
  if (exists) {
    old = OpenRegularFile(target, O_RDWR);
    if (old < 0 && errno == EACCES) {
      readable = false;
      old = OpenRegularFile(target, O_WRONLY);
    }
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
    // No new file can go beside it (a directory the user may not write, no room for one more file).
    if (exists) return RewriteInPlace(old, readable, oldStat.st_size, name, bytes, size, sync, rule, written);
    fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return ErrnoFileError(errno, "create", name);
    bool settled = SettleMode(fd, rule, written);
    FileError failure = WriteAndClose(fd, name, bytes, size, sync);
    if (!failure && !settled) failure = MakeFileError(101, "write", name);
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
  // Settled through the descriptor before the file takes its name: nothing is looked up by name after.
  bool settled = SettleMode(fd, rule, written);
  FileError failure = WriteAndClose(fd, name, bytes, size, sync);
  if (!failure && !settled) failure = MakeFileError(101, "write", name);
  if (failure) {
    unlink(temporary.c_str());
    return failure;
  }
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    int err = errno;
    unlink(temporary.c_str());
    return ErrnoFileError(err, "rename", name);
  }
  if (ReplaceFileRenamedHook) ReplaceFileRenamedHook(target);
  return {};
}

}  // namespace

FileError ReplaceFile(const std::string& name, const uint8_t* bytes, size_t size, bool sync, ModeRule rule,
                      struct stat* written) {
  // A write past the file size limit fails instead of ending the program, so that the old file
  // can still be put back and the failure told.
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &before);
  FileError failure = Replace(name, bytes, size, sync, rule, written);
  sigaction(SIGXFSZ, &before, nullptr);
  return failure;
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
