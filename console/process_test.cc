#include "console/process.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "shared/file_testing.h"

namespace {

// Runs body in a forked child and returns its exit status as waitpid gives it.
int InChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST(Process, ProgramsStartByTheirOwnNameOnlyAndStartFailuresAreReported) {
  TempDirectory dir(DirUse::Stay);
  std::string marker = dir.path + "/ran";
  // With execvp "sh" would be found along PATH; execve only looks in the current directory.
  EXPECT_EQ(RunChildProgram("sh", {"-c", "touch " + marker}), ENOENT);
  struct stat st;
  EXPECT_NE(stat(marker.c_str(), &st), 0);
  EXPECT_EQ(RunChildProgram("/bin/sh", {"-c", "touch " + marker}), 0);
  EXPECT_EQ(stat(marker.c_str(), &st), 0);
  // A program that starts and fails is a program that started.
  EXPECT_EQ(RunChildProgram("/bin/sh", {"-c", "exit 127"}), 0);
  EXPECT_EQ(RunChildProgram("/nonexistent/program", {}), ENOENT);
  std::string plain = dir.path + "/plain";
  std::ofstream(plain) << "not a program\n";
  chmod(plain.c_str(), 0644);
  EXPECT_EQ(RunChildProgram(plain, {}), EACCES);
  EXPECT_EQ(RunChildProgram(dir.path, {}), EACCES);
  std::string notADir = plain + "/below";
  EXPECT_EQ(RunChildProgram(notADir, {}), ENOTDIR);
}

TEST(Process, EndingSignalsAreTheOnesWhoseDefaultEndsTheProgram) {
  std::set<int> listed;
  for (const int* sig = EndingSignals(); *sig; sig++) EXPECT_TRUE(listed.insert(*sig).second) << *sig << " twice";
  for (int sig :
       {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGABRT, SIGBUS,  SIGFPE, SIGSEGV, SIGTERM, SIGXCPU,  SIGUSR1,
        SIGUSR2, SIGALRM, SIGPIPE, SIGVTALRM, SIGPROF, SIGTRAP, SIGSYS, SIGIO,   SIGPWR,  SIGRTMIN, SIGRTMAX}) {
    EXPECT_EQ(listed.count(sig), 1u) << strsignal(sig);
  }
  // Not ending, or not to be caught: SIGXFSZ is ignored instead.
  for (int sig : {SIGKILL, SIGSTOP, SIGTSTP, SIGCONT, SIGCHLD, SIGWINCH, SIGURG, SIGTTIN, SIGTTOU, SIGXFSZ}) {
    EXPECT_EQ(listed.count(sig), 0u) << strsignal(sig);
  }
}

TEST(Process, AWritePastTheSizeLimitFailsAndProgramsGetTheSignalBack) {
  TempDirectory dir(DirUse::Stay);
  std::string file = dir.path + "/big";
  std::string ignoredMask = dir.path + "/mask";
  int status = InChild([&] {
    IgnoreFileSizeSignal();
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit limit{10, before.rlim_max};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char bytes[20] = {};
    if (write(fd, bytes, 20) != 10) return 11;  // up to the limit
    if (write(fd, bytes, 1) != -1 || errno != EFBIG) return 12;
    close(fd);
    if (setrlimit(RLIMIT_FSIZE, &before) != 0) return 13;
    RunChildProgram("/bin/sh", {"-c", "grep SigIgn /proc/self/status > " + ignoredMask});
    return 0;
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(ignoredMask);
  std::string label, mask;
  in >> label >> mask;
  ASSERT_EQ(label, "SigIgn:");
  unsigned long long bits = std::stoull(mask, nullptr, 16);
  EXPECT_EQ(bits & (1ull << (SIGXFSZ - 1)), 0u) << mask;
}

TEST(Process, AStopIsDiscardedOnlyWhereNoJobControlCanContinueIt) {
  // A group of its own whose parent (this test) is in another group of the same session.
  int status = InChild([] {
    setpgid(0, 0);
    return StopSignalWouldBeDiscarded() ? 1 : 0;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "own group, parent in the session";
  // The leader of a new session: its parent is in another session.
  status = InChild([] {
    setsid();
    return StopSignalWouldBeDiscarded() ? 0 : 1;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "own session";
  // In the new session a member whose parent is in the same group: still orphaned; its own
  // group under that parent is not.
  status = InChild([] {
    setsid();
    int inner = InChild([] { return StopSignalWouldBeDiscarded() ? 0 : 1; });
    if (!WIFEXITED(inner) || WEXITSTATUS(inner) != 0) return 2;
    inner = InChild([] {
      setpgid(0, 0);
      return StopSignalWouldBeDiscarded() ? 1 : 0;
    });
    return WIFEXITED(inner) ? WEXITSTATUS(inner) : 3;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child in a new session: " << status;
}

}  // namespace
