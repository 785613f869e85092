#include "console/terminal_backend.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <deque>

#include "console/console.h"
#include "console/keydecode.h"
#include "console/process.h"
#include "console/render.h"
#include "console/visible.h"

namespace {

// Frames at most ~60 a second. A present falls due a whole interval after the last one
// was written, so a due present never waits for the pacing.
constexpr int64_t FrameIntervalNs = 1000000000 / 60;
constexpr unsigned SpeakerClockHz = 1193180;

// What the signal handlers need, kept where they can reach it without locks or allocation.
int gFd = -1;
termios gSaved;
termios gRaw;
char gEnter[64];
size_t gEnterLength = 0;
char gExit[64];
size_t gExitLength = 0;
char gReset[256];
size_t gResetLength = 0;
char gCutOff[320];
size_t gCutOffLength = 0;
volatile sig_atomic_t gRawMode = 0;    // the terminal is in our raw mode
volatile sig_atomic_t gAltScreen = 0;  // the enter string is in effect
volatile sig_atomic_t gToneOn = 0;
volatile sig_atomic_t gStoppedRaw = 0;  // what SIGTSTP gave back, for SIGCONT to take again
volatile sig_atomic_t gStoppedAlt = 0;
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gContinued = 0;
volatile sig_atomic_t gContinues = 0;  // SIGCONTs handled so far
volatile sig_atomic_t gGivenBackForStop = 0;  // Ctrl-Z gave the terminal back before stopping the group

void WriteRaw(const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(gFd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) {
      pollfd out{gFd, POLLOUT, 0};
      poll(&out, 1, 100);
      continue;
    }
    // The terminal is gone: nothing more can be shown.
    if (w <= 0) return;
    p += w;
    n -= size_t(w);
  }
}

// Async-signal-safe: ioctl, write and tcsetattr only.
void GiveBackInHandler() {
  if (gToneOn) ioctl(gFd, KIOCSOUND, 0);
  if (gAltScreen) WriteRaw(gExit, gExitLength);
  if (gRawMode) tcsetattr(gFd, TCSAFLUSH, &gSaved);
}

void OnFatalSignal(int sig) {
  if (PassSignalToChild(sig)) {
    // The terminal was the program's: put back what it may have left on.
    WriteRaw(gCutOff, gCutOffLength);
    tcsetattr(gFd, TCSAFLUSH, &gSaved);
  }
  GiveBackInHandler();
  gToneOn = 0;
  gAltScreen = 0;
  gRawMode = 0;
  // Installed with SA_RESETHAND and SA_NODEFER: the default action is back and not blocked.
  raise(sig);
}

void OnContinueSignal(int);

void OnStopSignal(int) {
  int savedErrno = errno;
  sig_atomic_t continues = gContinues;
  gStoppedRaw = gRawMode;
  gStoppedAlt = gAltScreen;
  if (!gGivenBackForStop) GiveBackInHandler();
  gGivenBackForStop = 0;
  // A program that has the terminal stops with this one: the shell gets its screen back, not the
  // program's modes. Continued, the program sets up its own again.
  if (ChildProgramRunning()) WriteRaw(gCutOff, gCutOffLength);
  gToneOn = 0;
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  struct sigaction mine {};
  sigaction(SIGTSTP, &dfl, &mine);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  // A continue that came while the terminal was being given back (the rest of the group had
  // already stopped, and the shell continued it) has taken the terminal again: stopping now
  // would stop for good.
  if (gContinues == continues) {
    raise(SIGTSTP);
  } else {
    // The give-back may have ended after the continue took the terminal: take it once more.
    gStoppedRaw = gRawMode;
    gStoppedAlt = gAltScreen;
  }
  // Continued: OnContinueSignal has taken the terminal again. In a process group with
  // no job-control parent the kernel discards the stop, and nothing else would.
  if (gStoppedRaw || gStoppedAlt) OnContinueSignal(SIGCONT);
  sigaction(SIGTSTP, &mine, nullptr);
  errno = savedErrno;
}

void OnContinueSignal(int) {
  int savedErrno = errno;
  gContinues = gContinues + 1;
  bool raw = gStoppedRaw || gRawMode;
  bool alt = gStoppedAlt || gAltScreen;
  gStoppedRaw = 0;
  gStoppedAlt = 0;
  if (raw) tcsetattr(gFd, TCSAFLUSH, &gRaw);
  if (alt) {
    // Whatever ran while this program was stopped may have left its modes on.
    WriteRaw(gReset, gResetLength);
    WriteRaw(gEnter, gEnterLength);
    gContinued = 1;
  }
  errno = savedErrno;
}

void OnResizeSignal(int) { gResized = 1; }

int64_t NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

uint64_t NowMs() { return uint64_t(NowNs() / 1000000); }

void SleepNs(int64_t ns) {
  int64_t until = NowNs() + ns;
  for (;;) {
    int64_t left = until - NowNs();
    if (left <= 0) return;
    timespec ts{time_t(left / 1000000000), long(left % 1000000000)};
    nanosleep(&ts, nullptr);
  }
}

void CopyString(const std::string& s, char* buf, size_t& length) {
  length = s.size();
  std::memcpy(buf, s.data(), length);
}

class TerminalBackend final : public ConsoleBackend {
 public:
  void Start(int fd, bool mouse);
  void Present(const uint8_t* cells, int cursorColumn, int cursorRow) override;
  void PresentBeforeKey(const uint8_t* cells, int cursorColumn, int cursorRow) override;
  KeyEvent WaitKey() override;
  void Pause(unsigned ms) override;
  void Tone(unsigned hz) override;
  void Bell() override;
  int RunProgram(const std::string& program, const std::vector<std::string>& args) override;
  void ShowOnNormalScreen(std::string_view line) override;
  bool PresentDue() override;
  void Shutdown() override;

 private:
  void ReadSize();
  void LeaveScreen();
  void Suspend();
  void ReadWaiting();
  void WriteWithBell(std::string out);
  [[noreturn]] void HungUp();

  bool active_ = false;
  int bellsPending_ = 0;  // bells rung since the last write, which go out with the next one
  bool onConsole_ = false;
  TerminalScreen screen_;
  KeyDecoder decoder_;
  std::deque<KeyEvent> keys_;
  std::vector<KeyEvent> decoded_;
  bool framePending_ = false;  // lastCells_ holds a screen not yet shown
  std::string frame_;
  uint8_t lastCells_[ScreenBytes] = {};
  int lastColumn_ = 0;
  int lastRow_ = 0;
  bool havePresented_ = false;
  int64_t lastWriteNs_ = 0;
  int64_t lastPresentNs_ = 0;
  int64_t pacedNs_ = 0;  // how long the last present waited for the pacing
};

TerminalBackend gBackend;

void ExitRestore() { gBackend.Shutdown(); }

void TerminalBackend::Start(int fd, bool mouse) {
  gFd = fd;
  active_ = true;
  havePresented_ = false;
  framePending_ = false;
  bellsPending_ = 0;
  keys_.clear();
  ResetKeyDecoder(decoder_);
  lastWriteNs_ = lastPresentNs_ = 0;
  screen_ = TerminalScreen{};
  screen_.mode = ColorModeFor(getenv("TERM"), getenv("COLORTERM"));
  ReadSize();
  char keyboardType = 0;
  onConsole_ = ioctl(fd, KDGKBTYPE, &keyboardType) == 0;

  const char* term = getenv("TERM");
  bool xterm = term && std::strncmp(term, "xterm", 5) == 0;
  CopyString(TerminalEnterString(xterm, mouse), gEnter, gEnterLength);
  CopyString(TerminalExitString(xterm, mouse), gExit, gExitLength);
  const bool linuxConsole = term && std::strcmp(term, "linux") == 0;
  CopyString(TerminalModeResetString(linuxConsole), gReset, gResetLength);
  CopyString(TerminalProgramCutOffString(linuxConsole), gCutOff, gCutOffLength);

  gRaw = gSaved;
  cfmakeraw(&gRaw);
  gRaw.c_cc[VMIN] = 1;
  gRaw.c_cc[VTIME] = 0;

  sigset_t ending;
  sigemptyset(&ending);
  for (const int* sig = EndingSignals(); *sig; sig++) sigaddset(&ending, *sig);
  for (const int* sig = EndingSignals(); *sig; sig++) {
    struct sigaction old {};
    sigaction(*sig, nullptr, &old);
    // A signal ignored when the program started (nohup, a background job) stays ignored.
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = OnFatalSignal;
    // One ending signal at a time; the handler's own comes back with its default action.
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    sa.sa_mask = ending;
    sigdelset(&sa.sa_mask, *sig);
    sigaction(*sig, &sa, nullptr);
  }
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sa.sa_handler = OnStopSignal;
  sigaction(SIGTSTP, &sa, nullptr);
  sa.sa_handler = OnContinueSignal;
  sigaction(SIGCONT, &sa, nullptr);
  sa.sa_handler = OnResizeSignal;
  sigaction(SIGWINCH, &sa, nullptr);
  static bool atExitSet = false;
  if (!atExitSet) {
    atexit(ExitRestore);
    atExitSet = true;
  }

  gRawMode = 1;
  tcsetattr(fd, TCSAFLUSH, &gRaw);
}

void TerminalBackend::ReadSize() {
  winsize ws{};
  if (ioctl(gFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    screen_.columns = ws.ws_col;
    screen_.rows = ws.ws_row;
  } else {
    screen_.columns = ScreenColumns;
    screen_.rows = ScreenRows;
  }
}

void TerminalBackend::Present(const uint8_t* cells, int cursorColumn, int cursorRow) {
  pacedNs_ = 0;
  framePending_ = false;
  if (!active_) return;
  std::memcpy(lastCells_, cells, ScreenBytes);
  lastColumn_ = cursorColumn;
  lastRow_ = cursorRow;
  havePresented_ = true;
  frame_.clear();
  if (gResized) {
    gResized = 0;
    ReadSize();
    InvalidateScreen(screen_);
  }
  if (gContinued) {
    gContinued = 0;
    InvalidateScreen(screen_);
  }
  if (!gAltScreen) {
    // The first frame, or the first after another program had the terminal.
    frame_.append(gEnter, gEnterLength);
    InvalidateScreen(screen_);
  }
  RenderFrame(screen_, cells, cursorColumn, cursorRow, frame_);
  frame_.append(size_t(bellsPending_), '\a');
  bellsPending_ = 0;
  if (frame_.empty()) {
    lastPresentNs_ = NowNs();
    return;
  }
  // Frames at most ~60 times a second, so that each step of a quick sequence is seen.
  int64_t sinceLast = NowNs() - lastWriteNs_;
  if (lastWriteNs_ != 0 && sinceLast < FrameIntervalNs) {
    pacedNs_ = FrameIntervalNs - sinceLast;
    SleepNs(pacedNs_);
  }
  lastWriteNs_ = NowNs();
  // Set before the write: a signal in the middle must still send the exit string.
  gAltScreen = 1;
  WriteRaw(frame_.data(), frame_.size());
  // Taken after the pacing sleep and the write, or long drawing would find the next
  // present due at once and pace again on every write.
  lastPresentNs_ = NowNs();
}

bool TerminalBackend::PresentDue() { return NowNs() - lastPresentNs_ >= FrameIntervalNs; }

void TerminalBackend::PresentBeforeKey(const uint8_t* cells, int cursorColumn, int cursorRow) {
  if (active_ && keys_.empty()) ReadWaiting();
  if (active_ && !keys_.empty()) {
    // Keys are waiting: they are acted on first, and the wait shows the screen they leave.
    std::memcpy(lastCells_, cells, ScreenBytes);
    lastColumn_ = cursorColumn;
    lastRow_ = cursorRow;
    framePending_ = true;
    return;
  }
  Present(cells, cursorColumn, cursorRow);
}

void TerminalBackend::ReadWaiting() {
  // A bound on one round, so that a writer that never stops cannot keep the keys from being acted on.
  constexpr size_t MaxRoundBytes = 64 * 1024;
  size_t total = 0;
  while (total < MaxRoundBytes) {
    pollfd in{gFd, POLLIN, 0};
    int r = poll(&in, 1, 0);
    if (r < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (r < 0) HungUp();
    if (r == 0) return;
    uint8_t buf[4096];
    ssize_t n = read(gFd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) HungUp();
    decoded_.clear();
    DecodeKeyBytes(decoder_, buf, size_t(n), NowMs(), decoded_);
    keys_.insert(keys_.end(), decoded_.begin(), decoded_.end());
    total += size_t(n);
  }
}

KeyEvent TerminalBackend::WaitKey() {
  for (;;) {
    if (!keys_.empty()) {
      KeyEvent k = keys_.front();
      keys_.pop_front();
      if (k == Key::CtrlZ) {
        Suspend();
        continue;
      }
      // The work a key sets off is shown when it waits again; only work that runs
      // long after the key is shown on the way.
      lastPresentNs_ = NowNs();
      pacedNs_ = 0;
      return k;
    }
    if (!active_) HungUp();
    if ((gResized || gContinued) && gAltScreen && havePresented_) {
      uint8_t cells[ScreenBytes];
      std::memcpy(cells, lastCells_, ScreenBytes);
      gContinued = 0;
      InvalidateScreen(screen_);
      Present(cells, lastColumn_, lastRow_);
    }
    // Everything that is waiting is read before the screen is shown and before a lone
    // ESC is taken for the Esc key: the rest of a sequence may be right behind it.
    ReadWaiting();
    if (!keys_.empty()) continue;
    if (framePending_) {
      uint8_t cells[ScreenBytes];
      std::memcpy(cells, lastCells_, ScreenBytes);
      Present(cells, lastColumn_, lastRow_);
      continue;
    }
    int wait = KeyWaitRemaining(decoder_, NowMs());
    if (wait == 0) {
      decoded_.clear();
      ExpireKeyBytes(decoder_, NowMs(), decoded_);
      keys_.insert(keys_.end(), decoded_.begin(), decoded_.end());
      continue;
    }
    // A resize or a continue that comes between the check above and the wait must still wake
    // it: those signals are held until ppoll lets them in.
    sigset_t redrawSignals, before;
    sigemptyset(&redrawSignals);
    sigaddset(&redrawSignals, SIGWINCH);
    sigaddset(&redrawSignals, SIGCONT);
    sigprocmask(SIG_BLOCK, &redrawSignals, &before);
    if (!((gResized || gContinued) && gAltScreen && havePresented_)) {
      pollfd in{gFd, POLLIN, 0};
      timespec timeout{wait / 1000, long(wait % 1000) * 1000000};
      if (ppoll(&in, 1, wait < 0 ? nullptr : &timeout, &before) < 0 && errno != EINTR && errno != EAGAIN) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        HungUp();
      }
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
  }
}

void TerminalBackend::HungUp() {
  // No key can come any more: end as a hang-up would.
  Shutdown();
  signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}

void TerminalBackend::Pause(unsigned ms) {
  // The console presents just before it pauses: a wait for the pacing there is part of
  // the pause, so the whole delay lasts ms.
  int64_t ns = int64_t(ms) * 1000000 - pacedNs_;
  pacedNs_ = 0;
  if (ns > 0) SleepNs(ns);
}

void TerminalBackend::Tone(unsigned hz) {
  if (!active_ || !onConsole_) return;
  unsigned divisor = hz == 0 ? 0 : SpeakerClockHz / hz;
  ioctl(gFd, KIOCSOUND, divisor);
  gToneOn = divisor != 0;
}

void TerminalBackend::Bell() {
  // Rung with the frame the key brings, in its one write.
  if (active_) bellsPending_++;
}

void TerminalBackend::WriteWithBell(std::string out) {
  out.append(size_t(bellsPending_), '\a');
  bellsPending_ = 0;
  if (!out.empty()) WriteRaw(out.data(), out.size());
}

int TerminalBackend::RunProgram(const std::string& program, const std::vector<std::string>& args) {
  pacedNs_ = 0;
  if (!active_) return RunChildProgram(program, args);
  LeaveScreen();
  tcsetattr(gFd, TCSADRAIN, &gSaved);
  gRawMode = 0;
  int startError = RunChildProgram(program, args);
  gRawMode = 1;
  tcsetattr(gFd, TCSADRAIN, &gRaw);
  WriteRaw(gReset, gResetLength);
  // Keys typed for the other program are not ours.
  tcflush(gFd, TCIFLUSH);
  ResetKeyDecoder(decoder_);
  keys_.clear();
  return startError;
}

void TerminalBackend::LeaveScreen() {
  WriteWithBell(gAltScreen ? std::string(gExit, gExitLength) : std::string());
  gAltScreen = 0;
  // The normal screen stays in view until the next present re-enters.
  InvalidateScreen(screen_);
}

void TerminalBackend::ShowOnNormalScreen(std::string_view line) {
  if (!active_) {
    std::string text = Visible(line) + "\n";
    ssize_t ignored = write(2, text.data(), text.size());
    (void)ignored;
    return;
  }
  LeaveScreen();
  // Raw mode: the line end is written out whole.
  std::string text = Visible(line) + "\r\n";
  WriteRaw(text.data(), text.size());
}

void TerminalBackend::Suspend() {
  // Where no job control could continue it, the kernel would throw the stop away: so does the key.
  if (StopSignalWouldBeDiscarded()) return;
  // The terminal is given back before the group is stopped: the shell writes its report as soon
  // as the job's first process stops, and it must land on the normal screen, not on ours.
  GiveBackInHandler();
  gGivenBackForStop = 1;
  // As the terminal sends it: to the whole foreground group, this program's handler included.
  pid_t group = tcgetpgrp(gFd);
  kill(group > 0 ? -group : 0, SIGTSTP);
  gGivenBackForStop = 0;
}

void TerminalBackend::Shutdown() {
  if (!active_) return;
  active_ = false;
  if (gToneOn) {
    ioctl(gFd, KIOCSOUND, 0);
    gToneOn = 0;
  }
  WriteWithBell(gAltScreen ? std::string(gExit, gExitLength) : std::string());
  gAltScreen = 0;
  if (gRawMode) {
    tcsetattr(gFd, TCSAFLUSH, &gSaved);
    gRawMode = 0;
  }
  close(gFd);
  gFd = -1;
}

}  // namespace

std::string TerminalEnterString(bool xterm, bool mouse) {
  std::string s = "\x1b[?1049h\x1b[?25l\x1b[?7l";
  if (xterm) s += "\x1b[?1036s\x1b[?1036h";
  if (mouse) s += MouseReportsOn;
  return s;
}

std::string TerminalExitString(bool xterm, bool mouse) {
  std::string s;
  if (mouse) s += MouseReportsOff;
  // Leaving the alternate screen brings back the attributes saved on entering it, which may
  // be what a program left on: plain text and the ASCII set after, for the shell.
  s += "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l\x1b[0m\x1b(B";
  if (xterm) s += "\x1b[?1036r";
  return s;
}

std::string TerminalModeResetString(bool linuxConsole) {
  // Mouse reports of every kind and their encodings, focus reports, bracketed paste, normal
  // cursor keys and keypad, then the cursor: its default shape, shown.
  std::string s;
  for (const char* mode : {"9", "1000", "1001", "1002", "1003", "1004", "1005", "1006", "1015", "1016", "2004", "1"}) {
    s += "\x1b[?";
    s += mode;
    s += 'l';
  }
  s += "\x1b>";
  s += linuxConsole ? "\x1b[?0c" : "\x1b[0 q";
  s += "\x1b[?25h";
  return s;
}

std::string TerminalProgramCutOffString(bool linuxConsole) {
  // After the screen switch: leaving the alternate screen brings back the attributes saved on entering it.
  return TerminalModeResetString(linuxConsole) + "\x1b[?1049l\x1b[0m\x1b(B\x1b[?7h";
}

bool MouseReportsWanted() {
  const char* setting = getenv("QUENDRIX_MOUSE");
  return !(setting && std::strcmp(setting, "0") == 0);
}

ConsoleBackend* StartTerminalBackend(int fd, bool mouse) {
  if (tcgetattr(fd, &gSaved) != 0) return nullptr;
  gBackend.Start(fd, mouse && MouseReportsWanted());
  return &gBackend;
}
