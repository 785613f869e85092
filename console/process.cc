#include "console/process.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The child program being waited for, for the signal handlers; 0 when none runs.
volatile sig_atomic_t gChild = 0;

// SIGXFSZ's action when the program started, handed on to the programs it starts.
struct sigaction gStartFileSize {};
bool gFileSizeIgnored = false;

constexpr int FixedEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr int MaxEndingSignals = 96;
int gEnding[MaxEndingSignals + 1];

void FillEndingSignals() {
  int n = 0;
  for (int sig : FixedEndingSignals) gEnding[n++] = sig;
  for (int sig = SIGRTMIN; sig <= SIGRTMAX && n < MaxEndingSignals; sig++) gEnding[n++] = sig;
  gEnding[n] = 0;
}

// The parent, process group and session of pid from /proc; false when it cannot be read
// or the process is a zombie (which the kernel leaves out of the orphan test).
bool ReadProcessIds(pid_t pid, pid_t& parent, pid_t& group, pid_t& session) {
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[1024];
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return false;
  buf[n] = '\0';
  // "pid (comm) state ppid pgrp session ...": comm may hold blanks and parentheses.
  char* end = std::strrchr(buf, ')');
  if (!end) return false;
  char state = 0;
  long p = 0, g = 0, s = 0;
  if (std::sscanf(end + 1, " %c %ld %ld %ld", &state, &p, &g, &s) != 4) return false;
  if (state == 'Z') return false;
  parent = pid_t(p);
  group = pid_t(g);
  session = pid_t(s);
  return true;
}

// True when member's parent is in another group of the same session: job control can
// continue the group.
bool ParentHoldsTheGroup(pid_t member, pid_t group, pid_t session) {
  pid_t parent, memberGroup, memberSession;
  if (!ReadProcessIds(member, parent, memberGroup, memberSession) || memberGroup != group) return false;
  // The kernel leaves init out: it never continues a stopped group.
  if (parent <= 1) return false;
  pid_t grandparent, parentGroup, parentSession;
  if (!ReadProcessIds(parent, grandparent, parentGroup, parentSession)) return false;
  return parentGroup != group && parentSession == session;
}

void SleepMs(int ms) {
  timespec ts{0, long(ms) * 1000000};
  nanosleep(&ts, nullptr);
}

}  // namespace

const int* EndingSignals() {
  if (gEnding[0] == 0) FillEndingSignals();
  return gEnding;
}

void IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction old {};
  sigaction(SIGXFSZ, &ignore, &old);
  if (!gFileSizeIgnored) {
    gStartFileSize = old;
    gFileSizeIgnored = true;
  }
}

int RunChildProgram(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction oldInt {
  }, oldQuit{};
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  // The start failure comes back through a pipe that a successful execve closes.
  int report[2];
  bool reporting = pipe2(report, O_CLOEXEC) == 0;
  // Blocked until the child's pid is known, so a signal handler never misses the child.
  sigset_t ending, before;
  sigemptyset(&ending);
  for (const int* sig = EndingSignals(); *sig; sig++) sigaddset(&ending, *sig);
  sigprocmask(SIG_BLOCK, &ending, &before);
  pid_t pid = fork();
  if (pid == 0) {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    if (gFileSizeIgnored) sigaction(SIGXFSZ, &gStartFileSize, nullptr);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (reporting) close(report[0]);
    execve(program.c_str(), argv.data(), environ);
    int err = errno;
    if (reporting) {
      ssize_t ignored = write(report[1], &err, sizeof err);
      (void)ignored;
    }
    _exit(127);
  }
  int startError = pid < 0 ? errno : 0;
  if (pid > 0) gChild = pid;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  if (reporting) {
    close(report[1]);
    if (pid > 0) {
      int err = 0;
      ssize_t n;
      while ((n = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
      }
      if (n == ssize_t(sizeof err)) startError = err;
    }
    close(report[0]);
  }
  if (pid > 0) {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    gChild = 0;
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return startError;
}

bool ChildProgramRunning() { return gChild > 0; }

bool PassSignalToChild(int sig) {
  pid_t pid = pid_t(gChild);
  if (pid <= 0) return false;
  gChild = 0;
  kill(pid, sig);
  constexpr int StepMs = 5;
  for (int waited = 0; waited < ChildGraceMs; waited += StepMs) {
    int status;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) break;
    SleepMs(StepMs);
  }
  return true;
}

bool StopSignalWouldBeDiscarded() {
  pid_t self = getpid();
  pid_t parent, group, session;
  if (!ReadProcessIds(self, parent, group, session)) return false;
  // The common case first: a job-control shell is this process's own parent.
  if (ParentHoldsTheGroup(self, group, session)) return false;
  DIR* proc = opendir("/proc");
  if (!proc) return false;
  bool orphaned = true;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0' || pid_t(pid) == self) continue;
    if (ParentHoldsTheGroup(pid_t(pid), group, session)) {
      orphaned = false;
      break;
    }
  }
  closedir(proc);
  return orphaned;
}
