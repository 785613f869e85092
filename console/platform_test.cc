/*
 * Checks that the reported executable path leads to the running test program, and that a process
 * without a terminal shows nothing, does not sit through its delays and ends with status 4 and one
 * line on standard error at its first key wait. The second check runs in a forked child with
 * replaced standard streams, which the parent judges by exit status and piped output.
 */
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
    // The child reports through its exit status: 90 when a terminal was found, 91 when the calls
    // took time, 92 when ReadKey returned. The expected 4 comes from the key wait itself.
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
  // The parent has to close its copies of the write ends, or ReadAll would wait forever for an end
  // of file.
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
