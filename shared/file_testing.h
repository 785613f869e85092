// For tests: a fresh temporary directory that is removed with all it holds, whole-file helpers
// and the texts test files are made of.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

// Removes path and everything below it, even directories a test left without permissions; true when gone.
inline bool RemoveTree(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(path, ec))) {
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    // Listed first: removing entries while a directory is being read may skip some.
    std::vector<fs::path> children;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) children.push_back(it->path());
    for (const fs::path& child : children) RemoveTree(child);
  }
  fs::remove(path, ec);
  return !ec;
}

// Whether a TempDirectory is the current directory while it lives.
enum class DirUse { Enter, Stay };

// A fresh directory under the system's temporary one, removed with all it holds at the end. With
// DirUse::Enter it is the current directory meanwhile, and the previous one is current again after.
struct TempDirectory {
  std::string path;   // absolute, with no links in it, as the working directory reports it
  int previous = -1;  // the directory to go back to, held open while entered

  explicit TempDirectory(DirUse use = DirUse::Enter) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quendrix-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    std::error_code ec;
    std::filesystem::path real = std::filesystem::canonical(pattern, ec);
    path = ec ? pattern : real.string();
    if (use == DirUse::Stay) return;
    previous = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (previous < 0 || chdir(path.c_str()) != 0) {
      int error = errno;
      if (previous >= 0) close(previous);
      RemoveTree(path);
      throw std::system_error(error, std::generic_category(), "entering " + path);
    }
  }
  ~TempDirectory() {
    if (previous >= 0) {
      if (fchdir(previous) != 0) ADD_FAILURE() << "cannot go back to the directory before " << path;
      close(previous);
    }
    if (!RemoveTree(path)) ADD_FAILURE() << "cannot remove " << path;
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
};

// A test fixture: each test runs in a fresh current directory of its own.
struct TempDirTest : ::testing::Test {
  TempDirectory dir;
};

// The whole content of the file name (empty when it cannot be read).
inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The whole content of the file name as bytes (none when it cannot be read).
inline std::vector<uint8_t> ReadBytes(const std::string& name) {
  std::string bytes = ReadFile(name);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Makes the file name hold exactly bytes.
inline void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  if (!out) ADD_FAILURE() << "cannot write " << name;
}

inline void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  WriteFile(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The lines, each ended by CR LF, as help sources are written.
inline std::string CrLfText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Writes name with each line ended by CR LF.
inline void WriteCrLfFile(const std::string& name, const std::vector<std::string>& lines) {
  WriteFile(name, CrLfText(lines));
}

// text n times over.
inline std::string Repeat(std::string_view text, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += text;
  return s;
}

// The names in the directory dir, sorted.
inline std::vector<std::string> DirectoryEntries(const std::string& dir = ".") {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Sets the environment variable name to value while it lives; what it was comes back after.
struct ScopedEnvironment {
  std::string name;
  bool had = false;
  std::string before;

  ScopedEnvironment(std::string variable, const std::string& value) : name(std::move(variable)) {
    if (const char* old = getenv(name.c_str())) {
      had = true;
      before = old;
    }
    setenv(name.c_str(), value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (had) {
      setenv(name.c_str(), before.c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
};

// In a test's child: the current directory becomes the root of a file system of its own that
// holds at most bytes (rounded to pages) and inodes files, its root directory among them,
// mounted in a mount namespace of the child's; false when the system does not let it (root can).
inline bool MountSmallFileSystem(size_t bytes, int inodes) {
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr || unshare(CLONE_NEWNS) != 0) return false;
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  std::string options = "size=" + std::to_string(bytes) + ",nr_inodes=" + std::to_string(inodes) + ",mode=0777";
  return mount("quendrix-test", here, "tmpfs", 0, options.c_str()) == 0 && chdir(here) == 0;
}

// Whether MountSmallFileSystem works here, tried in a child.
inline bool SmallFileSystemsCanBeMounted() {
  pid_t pid = fork();
  if (pid == 0) _exit(MountSmallFileSystem(1 << 16, 8) ? 0 : 1);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The user that the unprivileged tests run as when the tests run as root.
constexpr uid_t Nobody = 65534;

// Makes path the unprivileged user's own when the tests run as root.
inline void GiveToUser(const std::string& path) {
  if (geteuid() == 0 && chown(path.c_str(), Nobody, Nobody) != 0) ADD_FAILURE() << "chown " << path;
}

// In a test's child: goes on as the unprivileged user, for whom permissions count.
inline void BecomeUser() {
  if (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0)) std::_Exit(99);
}

// In a test's child: files may grow to at most bytes, and a write past that fails with EFBIG
// (unless the program is left the limit's signal, SIGXFSZ, whose default is to end it).
inline void LimitFileSize(rlim_t bytes, bool ignoreSignal = true) {
  if (ignoreSignal) signal(SIGXFSZ, SIG_IGN);
  rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &limit);
}
