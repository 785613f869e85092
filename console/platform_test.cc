#include "console/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "console/console.h"
#include "shared/file_testing.h"

namespace {

TEST(Platform, GetDirIsAbsolute) {
  TempDirectory t;
  EXPECT_EQ(GetDir(), t.path);
  ASSERT_EQ(mkdir("sub", 0755), 0);
  ASSERT_EQ(chdir("sub"), 0);
  EXPECT_EQ(GetDir(), t.path + "/sub");
}

TEST(Platform, ChDirTakesDosPaths) {
  TempDirectory t;
  ASSERT_EQ(mkdir("pics", 0755), 0);
  ASSERT_EQ(mkdir("pics/gif", 0755), 0);
  ChDir("pics\\gif");
  EXPECT_EQ(GetDir(), t.path + "/pics/gif");
  ChDir("");
  EXPECT_EQ(GetDir(), t.path + "/pics/gif");
  ChDir("..\\..");
  EXPECT_EQ(GetDir(), t.path);
  ChDir("\\");
  EXPECT_EQ(GetDir(), "/");
}

TEST(Platform, ChDirFindsThePartsWithoutRegardToCase) {
  TempDirectory t;
  ASSERT_EQ(mkdir("Pics", 0755), 0);
  ASSERT_EQ(mkdir("Pics/GIF", 0755), 0);
  ChDir("PICS\\gif");
  EXPECT_EQ(GetDir(), t.path + "/Pics/GIF");
  ChDir(t.path + "\\pics");
  EXPECT_EQ(GetDir(), t.path + "/Pics");
}

TEST(Platform, ChDirFailuresAreRunTimeErrors) {
  TempDirectory t;
  ASSERT_EQ(close(open("file", O_CREAT | O_WRONLY, 0644)), 0);
  EXPECT_EXIT(ChDir("C:\\PICS"), testing::ExitedWithCode(15), "Runtime error 15 at ChDir C:.PICS\\.");
  EXPECT_EXIT(ChDir("d:"), testing::ExitedWithCode(15), "Runtime error 15 at ChDir d:\\.");
  EXPECT_EXIT(ChDir("missing"), testing::ExitedWithCode(3), "Runtime error 3 at ChDir missing\\.");
  EXPECT_EXIT(ChDir("missing\\deeper"), testing::ExitedWithCode(3), "Runtime error 3 at ChDir missing.deeper\\.");
  EXPECT_EXIT(ChDir("file"), testing::ExitedWithCode(3), "Runtime error 3 at ChDir file\\.");
  if (geteuid() != 0) {
    ASSERT_EQ(mkdir("locked", 0), 0);
    EXPECT_EXIT(ChDir("locked"), testing::ExitedWithCode(5), "Runtime error 5 at ChDir locked\\.");
  }
}

TEST(Platform, ReturnToDirComesBackWhateverTheDepth) {
  TempDirectory t;
  DirReturn back = OpenCurrentDir();
  ASSERT_GE(back.handle, 0);
  EXPECT_EQ(back.path, t.path);
  int handle = back.handle;
  EXPECT_EQ(fcntl(handle, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  ChDir("/");
  ReturnToDir(back);
  EXPECT_EQ(GetDir(), t.path);
  EXPECT_EQ(fcntl(handle, F_GETFD), -1);  // closed
  // Without a handle the path is the way back.
  DirReturn byPath{-1, t.path};
  ChDir("/");
  ReturnToDir(byPath);
  EXPECT_EQ(GetDir(), t.path);
}

// A directory the user may enter but not list: the way back needs no read permission.
TEST(Platform, TheWayBackNeedsOnlySearchPermission) {
  TempDirectory t;
  std::string inner = t.path + "/enter-only";
  ASSERT_EQ(mkdir(inner.c_str(), 0111), 0);
  ASSERT_EQ(chmod(t.path.c_str(), 0711), 0);
  pid_t pid = fork();
  if (pid == 0) {
    // Root reads any directory: the test runs as nobody then.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(10);
    if (chdir(inner.c_str()) != 0) _exit(11);
    if (open(".", O_RDONLY | O_DIRECTORY) >= 0) _exit(12);  // really not readable
    DirReturn back = OpenCurrentDir();
    if (back.handle < 0) _exit(13);
    ChDir("/");
    ReturnToDir(back);
    char buf[4096];
    _exit(getcwd(buf, sizeof buf) && inner == buf ? 0 : 14);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  chmod(inner.c_str(), 0755);
}

TEST(Platform, DirectoryFailuresNameTheDirectoryWithOnePeriod) {
  TempDirectory t;
  ASSERT_EQ(mkdir("gone", 0755), 0);
  std::string gone = t.path + "/gone";
  DirReturn back{-1, gone};
  ASSERT_EQ(rmdir("gone"), 0);
  EXPECT_EXIT(ReturnToDir(back), testing::ExitedWithCode(3), "^Runtime error 3 at ReturnToDir " + gone + "\\.\n$");
  EXPECT_EXIT(
      {
        if (mkdir("left", 0755) != 0 || chdir("left") != 0 || rmdir("../left") != 0) _exit(99);
        GetDir();
      },
      testing::ExitedWithCode(2), "^Runtime error 2 at GetDir\\.\n$");
}

TEST(Platform, SelfExecutableIsThisProgram) {
  std::string self = SelfExecutable();
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(self[0], '/');
  struct stat a, b;
  ASSERT_EQ(stat(self.c_str(), &a), 0);
  ASSERT_EQ(stat("/proc/self/exe", &b), 0);
  EXPECT_EQ(a.st_ino, b.st_ino);
}

std::string ReadAll(int fd) {
  std::string s;
  char buf[1024];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, size_t(n));
  return s;
}

// Without a terminal nothing is shown, nothing waits, and a key wait ends the program.
TEST(Platform, WithoutATerminalAKeyWaitEndsTheProgram) {
  int out[2], err[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(err), 0);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    if (StartConsole() || ConsoleOnTerminal()) _exit(90);
    timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    TextMode(3);
    WriteText("text \x1b[31m");
    Sound(440);
    Delay(3000);
    NoSound();
    WriteChar(7);
    clock_gettime(CLOCK_MONOTONIC, &b);
    if (b.tv_sec - a.tv_sec > 1) _exit(91);
    ReadKey();
    _exit(92);
  }
  close(out[1]);
  close(err[1]);
  std::string stdoutText = ReadAll(out[0]);
  std::string stderrText = ReadAll(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  close(out[0]);
  close(err[0]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 4);
  EXPECT_EQ(stdoutText, "");
  EXPECT_EQ(stderrText, std::string(program_invocation_short_name) +
                            ": this screen needs a terminal: standard input and output are not a terminal\n");
}

}  // namespace
