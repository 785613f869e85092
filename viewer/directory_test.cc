/*
 * Exercises the directory functions on real temporary directories, moving the test process about
 * and reading its position back with GetDir. Failures end the process, so those are checked in
 * death tests by exit code and message. One test drops privileges in a child process.
 */
#include "viewer/directory.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "shared/file_testing.h"

namespace {

TEST(Directory, GetDirIsAbsolute) {
  TempDirectory t;
  EXPECT_EQ(GetDir(), t.path);
  ASSERT_EQ(mkdir("sub", 0755), 0);
  ASSERT_EQ(chdir("sub"), 0);
  EXPECT_EQ(GetDir(), t.path + "/sub");
}

TEST(Directory, ChDirTakesDosPaths) {
  TempDirectory t;
  ASSERT_EQ(mkdir("pics", 0755), 0);
  ASSERT_EQ(mkdir("pics/gif", 0755), 0);
  ChDir("pics\\gif");
  EXPECT_EQ(GetDir(), t.path + "/pics/gif");
  ChDir("");
  EXPECT_EQ(GetDir(), t.path + "/pics/gif");
  ChDir("..\\..");
  EXPECT_EQ(GetDir(), t.path);
  // A lone backslash is the root directory.
  ChDir("\\");
  EXPECT_EQ(GetDir(), "/");
}

TEST(Directory, ChDirFindsThePartsWithoutRegardToCase) {
  TempDirectory t;
  ASSERT_EQ(mkdir("Pics", 0755), 0);
  ASSERT_EQ(mkdir("Pics/GIF", 0755), 0);
  ChDir("PICS\\gif");
  EXPECT_EQ(GetDir(), t.path + "/Pics/GIF");
  ChDir(t.path + "\\pics");
  EXPECT_EQ(GetDir(), t.path + "/Pics");
}

TEST(Directory, ChDirFailuresAreRunTimeErrors) {
  TempDirectory t;
  ASSERT_EQ(close(open("file", O_CREAT | O_WRONLY, 0644)), 0);
  // The expected text is a regular expression: the dot after "C:" stands for the backslash, and
  // the escaped one at the end is a literal period.
  EXPECT_EXIT(ChDir("C:\\PICS"), testing::ExitedWithCode(15), "Runtime error 15 at ChDir C:.PICS\\.");
  EXPECT_EXIT(ChDir("d:"), testing::ExitedWithCode(15), "Runtime error 15 at ChDir d:\\.");
  EXPECT_EXIT(ChDir("missing"), testing::ExitedWithCode(3), "Runtime error 3 at ChDir missing\\.");
  EXPECT_EXIT(ChDir("missing\\deeper"), testing::ExitedWithCode(3), "Runtime error 3 at ChDir missing.deeper\\.");
  EXPECT_EXIT(ChDir("file"), testing::ExitedWithCode(3), "Runtime error 3 at ChDir file\\.");
  // Root is not held back by permission bits, so the refusal could not be provoked.
  if (geteuid() != 0) {
    ASSERT_EQ(mkdir("locked", 0), 0);
    EXPECT_EXIT(ChDir("locked"), testing::ExitedWithCode(5), "Runtime error 5 at ChDir locked\\.");
  }
}

TEST(Directory, ReturnToDirComesBackWhateverTheDepth) {
  TempDirectory t;
  DirReturn back = OpenCurrentDir();
  ASSERT_GE(back.handle, 0);
  EXPECT_EQ(back.path, t.path);
  int handle = back.handle;
  // Close-on-exec keeps the handle out of programs started later.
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
TEST(Directory, TheWayBackNeedsOnlySearchPermission) {
  TempDirectory t;
  std::string inner = t.path + "/enter-only";
  ASSERT_EQ(mkdir(inner.c_str(), 0111), 0);
  // Lets other users pass through the parent, which the child needs once it is no longer root.
  ASSERT_EQ(chmod(t.path.c_str(), 0711), 0);
  // The changes of user and directory stay in the child. Its exit codes 10 to 14 tell which step
  // failed.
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

TEST(Directory, DirectoryFailuresNameTheDirectoryWithOnePeriod) {
  TempDirectory t;
  ASSERT_EQ(mkdir("gone", 0755), 0);
  std::string gone = t.path + "/gone";
  // With no handle, the return has to go by the path, which the next step removes.
  DirReturn back{-1, gone};
  ASSERT_EQ(rmdir("gone"), 0);
  // Anchored at both ends, so a second period or extra text fails.
  EXPECT_EXIT(ReturnToDir(back), testing::ExitedWithCode(3), "^Runtime error 3 at ReturnToDir " + gone + "\\.\n$");
  // Exit code 99 marks a failed preparation, distinct from the expected 2.
  EXPECT_EXIT(
      {
        if (mkdir("left", 0755) != 0 || chdir("left") != 0 || rmdir("../left") != 0) _exit(99);
        GetDir();
      },
      testing::ExitedWithCode(2), "^Runtime error 2 at GetDir\\.\n$");
}

}  // namespace
