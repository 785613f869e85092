#include "console/terminal_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/process.h"

namespace {

const std::string Enter = TerminalEnterString(true);
const std::string Exit = TerminalExitString(true);
const std::string Reset = TerminalModeResetString(false);

int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

bool SameTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

bool IsRaw(const termios& t) {
  return !(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) && !(t.c_iflag & (IXON | ICRNL)) && !(t.c_oflag & OPOST);
}

// A pseudo-terminal with a child process running the terminal back end on its slave side.
struct PtyChild {
  int master = -1;
  int slave = -1;
  termios before{};
  pid_t pid = -1;
  std::string out;  // everything the child wrote to the terminal so far

  PtyChild() {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) ADD_FAILURE() << "openpty failed";
    tcgetattr(slave, &before);
  }
  ~PtyChild() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    close(master);
    close(slave);
  }
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  // Runs body in a child on the slave side (also its standard input and output).
  // With ownSession the child leads a session of its own, where no job control
  // can continue it, so the kernel discards stop signals.
  // With mouse the back end asks for mouse reports (as the viewer does).
  void Start(const std::function<void(ConsoleBackend&)>& body, bool ownSession = false, bool mouse = false) {
    pid = fork();
    if (pid == 0) {
      // A group of its own whose parent stays in the session: the group is not
      // orphaned, so a stop signal really stops it wherever the tests run.
      if (ownSession) {
        setsid();
      } else {
        setpgid(0, 0);
      }
      close(master);
      dup2(slave, 0);
      dup2(slave, 1);
      setenv("TERM", "xterm-256color", 1);
      unsetenv("COLORTERM");
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      ConsoleBackend* backend = StartTerminalBackend(dup(slave), mouse);
      if (!backend) _exit(99);
      body(*backend);
      _exit(0);
    }
  }

  // Reads the terminal's output until it holds needle after position from; false on timeout.
  bool ReadUntil(const std::string& needle, size_t from = 0, int timeoutMs = 3000) {
    int64_t end = NowMs() + timeoutMs;
    while (out.find(needle, from) == std::string::npos) {
      int left = int(end - NowMs());
      if (left <= 0) return false;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) continue;
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return false;
      out.append(buf, size_t(n));
    }
    return true;
  }
  // Reads what arrives until the terminal has been quiet for quietMs.
  void Drain(int quietMs = 150) {
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, quietMs) <= 0) return;
      char buf[4096];
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) return;
      out.append(buf, size_t(n));
    }
  }
  termios Now() const {
    termios t{};
    tcgetattr(slave, &t);
    return t;
  }
  // Waits for the child to end (or stop, with WUNTRACED); a child still running after
  // five seconds is killed, so a test never hangs.
  int Wait(int options = 0) {
    int status = 0;
    int64_t end = NowMs() + 5000;
    while (waitpid(pid, &status, options | WNOHANG) == 0) {
      if (NowMs() > end) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      usleep(2000);
    }
    if (!(options & WUNTRACED) || !WIFSTOPPED(status)) pid = -1;
    return status;
  }
};

std::vector<uint8_t> Cells(uint8_t ch) {
  std::vector<uint8_t> cells(ScreenBytes);
  for (int i = 0; i < ScreenBytes; i += 2) {
    cells[i] = ch;
    cells[i + 1] = 0x1F;
  }
  return cells;
}

// Presents a screen of Q, then waits for keys for ever.
void PresentAndWait(ConsoleBackend& b) {
  std::vector<uint8_t> cells = Cells('Q');
  b.Present(cells.data(), 3, 4);
  for (;;) b.WaitKey();
}

TEST(TerminalBackend, SignalsGiveTheTerminalBack) {
  for (int sig : {SIGTERM,   SIGINT,  SIGHUP, SIGQUIT, SIGSEGV,   SIGABRT,  SIGBUS,       SIGFPE,
                  SIGILL,    SIGTRAP, SIGSYS, SIGXCPU, SIGUSR1,   SIGUSR2,  SIGALRM,      SIGPIPE,
                  SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSTKFLT, SIGRTMIN, SIGRTMIN + 7, SIGRTMAX}) {
    SCOPED_TRACE(strsignal(sig));
    PtyChild t;
    t.Start(PresentAndWait);
    ASSERT_TRUE(t.ReadUntil("\x1b[?25h"));
    EXPECT_EQ(t.out.find(Enter), 0u);
    EXPECT_NE(t.out.find("QQQQ"), std::string::npos);
    EXPECT_TRUE(IsRaw(t.Now()));
    size_t mark = t.out.size();
    kill(t.pid, sig);
    int status = t.Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    t.Drain();
    EXPECT_EQ(t.out.substr(mark), Exit);
    EXPECT_TRUE(SameTermios(t.Now(), t.before));
  }
}

// Mouse reports are on while the program has the terminal: off for every program it starts
// and on every way out, on again when it takes the terminal back; QUENDRIX_MOUSE=0 keeps them off.
TEST(TerminalBackend, MouseReportsOnlyWhileTheProgramHasTheTerminal) {
  const std::string on = MouseReportsOn;
  const std::string off = MouseReportsOff;
  EXPECT_EQ(TerminalEnterString(true, true), Enter + on);
  EXPECT_EQ(TerminalExitString(true, true), off + Exit);
  EXPECT_EQ(TerminalEnterString(false, false).find("?1000"), std::string::npos);

  for (const char* ending : {"exit", "SIGTERM"}) {
    SCOPED_TRACE(ending);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    bool bySignal = std::string(ending) == "SIGTERM";
    PtyChild t;
    t.Start(
        [&](ConsoleBackend& b) {
          close(report[0]);
          std::vector<uint8_t> cells = Cells('Q');
          b.Present(cells.data(), 0, 0);
          // A mouse report typed now comes as one event.
          KeyEvent e = b.WaitKey();
          if (write(report[1], &e, sizeof e) != ssize_t(sizeof e)) _exit(3);
          b.RunProgram("/bin/sh", {"-c", "echo PROGRAM-RUNS"});
          cells = Cells('R');
          b.Present(cells.data(), 0, 0);
          if (bySignal) {
            for (;;) b.WaitKey();
          }
          exit(0);
        },
        false, true);
    close(report[1]);
    ASSERT_TRUE(t.ReadUntil("QQQQ"));
    EXPECT_EQ(t.out.find(Enter + on), 0u);
    ASSERT_EQ(write(t.master, "[<0;12;7M", 10), 10);
    KeyEvent e;
    pollfd p{report[0], POLLIN, 0};
    ASSERT_GT(poll(&p, 1, 3000), 0);
    ASSERT_EQ(read(report[0], &e, sizeof e), ssize_t(sizeof e));
    EXPECT_TRUE(e == KeyEvent(Key::Mouse, {MouseButton::Left, true, 12, 7}));
    ASSERT_TRUE(t.ReadUntil("RRRR"));
    size_t program = t.out.find("PROGRAM-RUNS");
    ASSERT_NE(program, std::string::npos);
    EXPECT_NE(t.out.rfind(off + Exit, program), std::string::npos) << "off before the program";
    EXPECT_NE(t.out.find(Enter + on, program), std::string::npos) << "on again after it";
    size_t mark = t.out.find("RRRR");
    if (bySignal) kill(t.pid, SIGTERM);
    t.Wait();
    t.Drain();
    EXPECT_NE(t.out.find(off + Exit, mark), std::string::npos);
    close(report[0]);
  }

  PtyChild t;
  setenv("QUENDRIX_MOUSE", "0", 1);
  t.Start(PresentAndWait, false, true);
  unsetenv("QUENDRIX_MOUSE");
  ASSERT_TRUE(t.ReadUntil("QQQQ"));
  EXPECT_EQ(t.out.find("?1000h"), std::string::npos);
}

TEST(TerminalBackend, ExitAndShutdownGiveTheTerminalBack) {
  for (bool viaShutdown : {false, true}) {
    SCOPED_TRACE(viaShutdown ? "Shutdown" : "exit");
    PtyChild t;
    t.Start([viaShutdown](ConsoleBackend& b) {
      std::vector<uint8_t> cells = Cells('Q');
      b.Present(cells.data(), 0, 0);
      if (viaShutdown) {
        b.Shutdown();
        b.Shutdown();
        _exit(7);
      }
      exit(7);
    });
    int status = t.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
    t.Drain();
    ASSERT_GE(t.out.size(), Exit.size());
    EXPECT_EQ(t.out.substr(t.out.size() - Exit.size()), Exit);
    EXPECT_EQ(t.out.find(Exit), t.out.size() - Exit.size());  // once only
    EXPECT_TRUE(SameTermios(t.Now(), t.before));
  }
}

TEST(TerminalBackend, StopThatCannotStopTakesTheTerminalBack) {
  PtyChild t;
  t.Start(PresentAndWait, true);
  ASSERT_TRUE(t.ReadUntil("\x1b[?25h"));
  size_t mark = t.out.size();
  kill(t.pid, SIGTSTP);
  ASSERT_TRUE(t.ReadUntil(std::string(80, 'Q'), mark));
  std::string back = t.out.substr(mark);
  EXPECT_EQ(back.find(Exit), 0u);
  EXPECT_NE(back.find(Enter), std::string::npos);
  EXPECT_TRUE(IsRaw(t.Now()));
  kill(t.pid, SIGTERM);
  t.Wait();
  EXPECT_TRUE(SameTermios(t.Now(), t.before));
}

// Keys a child read, reported through a pipe: "c65" for a character, "x72" for an extended key.
struct KeyReport {
  int fds[2] = {-1, -1};
  KeyReport() {
    if (pipe(fds) != 0) ADD_FAILURE() << "pipe failed";
  }
  ~KeyReport() {
    close(fds[0]);
    close(fds[1]);
  }
  // The child's body: presents a screen of Q and reports every key it reads.
  std::function<void(ConsoleBackend&)> Body() {
    int w = fds[1];
    int r = fds[0];
    return [w, r](ConsoleBackend& b) {
      close(r);
      std::vector<uint8_t> cells = Cells('Q');
      b.Present(cells.data(), 0, 0);
      for (;;) {
        Key k = b.WaitKey().key;
        uint8_t msg[2] = {KeyCodeOf(k), uint8_t(IsExtended(k))};
        if (write(w, msg, 2) != 2) _exit(3);
      }
    };
  }
  std::string Next(int timeoutMs = 3000) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return "timeout";
    uint8_t msg[2];
    if (read(fds[0], msg, 2) != 2) return "eof";
    return (msg[1] ? "x" : "c") + std::to_string(msg[0]);
  }
};

void Type(const PtyChild& t, const std::string& keys) {
  ASSERT_EQ(write(t.master, keys.data(), keys.size()), ssize_t(keys.size()));
}

// A terminal emulator (libvterm) that keeps the modes a program can leave on.
struct ModeTerminal {
  VTerm* vt;
  int mouse = 0;
  int shape = 0;
  bool visible = true;
  bool blink = false;
  bool altScreen = false;

  ModeTerminal() {
    vt = vterm_new(25, 80);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    static VTermScreenCallbacks callbacks{};
    callbacks.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
      auto* t = static_cast<ModeTerminal*>(user);
      if (prop == VTERM_PROP_MOUSE) t->mouse = val->number;
      if (prop == VTERM_PROP_CURSORSHAPE) t->shape = val->number;
      if (prop == VTERM_PROP_CURSORVISIBLE) t->visible = val->boolean;
      if (prop == VTERM_PROP_CURSORBLINK) t->blink = val->boolean;
      if (prop == VTERM_PROP_ALTSCREEN) t->altScreen = val->boolean;
      return 1;
    };
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);
    shape = 0;
  }
  ~ModeTerminal() { vterm_free(vt); }
  ModeTerminal(const ModeTerminal&) = delete;
  ModeTerminal& operator=(const ModeTerminal&) = delete;

  void Feed(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }
  std::string Output() {
    char buf[64];
    size_t n = vterm_output_read(vt, buf, sizeof buf);
    return std::string(buf, n);
  }
  // What the terminal sends for Up, for keypad 0, and at the start of a paste.
  std::string Up() {
    vterm_keyboard_key(vt, VTERM_KEY_UP, VTERM_MOD_NONE);
    return Output();
  }
  std::string Keypad0() {
    vterm_keyboard_key(vt, VTERM_KEY_KP_0, VTERM_MOD_NONE);
    return Output();
  }
  std::string PasteStart() {
    vterm_keyboard_start_paste(vt);
    return Output();
  }
};

TEST(TerminalBackend, TheModeResetTurnsOffWhatProgramsLeaveOn) {
  ModeTerminal plain;
  std::string up = plain.Up(), keypad = plain.Keypad0(), paste = plain.PasteStart();
  for (const char* left : {"\x1b[?1000h", "\x1b[?1002h\x1b[?1006h", "\x1b[?1003h\x1b[?1015h", "\x1b[?9h",
                           "\x1b[?2004h\x1b[?1h\x1b=", "\x1b[?25l\x1b[5 q", "\x1b[?1005h\x1b[?1001h\x1b[3 q"}) {
    SCOPED_TRACE(left + 1);
    ModeTerminal t;
    t.Feed(left);
    t.Feed(Reset);
    EXPECT_EQ(t.mouse, VTERM_PROP_MOUSE_NONE);
    EXPECT_TRUE(t.visible);
    EXPECT_EQ(t.shape, VTERM_PROP_CURSORSHAPE_BLOCK);
    EXPECT_EQ(t.Up(), up);
    EXPECT_EQ(t.Keypad0(), keypad);
    EXPECT_EQ(t.PasteStart(), paste);
  }
}

// A program that ends with its colours or line-drawing characters still on (killed, or
// interrupted mid-picture), or is stopped with them on: the shell writes plain text all the same.
TEST(TerminalBackend, TheShellWritesPlainTextWhatEverAProgramLeftOn) {
  // The viewer's screen taken back after the program and then left for good; or the program
  // stopped or ended by a signal while it runs.
  const std::string afterTheProgram[] = {Reset + Enter + Exit, TerminalProgramCutOffString(false)};
  for (const char* left : {"\x1b[41;1m", "\x1b(0", "\x1b[7;4m\x1b(0"}) {
    for (const std::string& after : afterTheProgram) {
      SCOPED_TRACE(std::string(left + 1) + (after == afterTheProgram[0] ? ", the viewer ended" : ", cut off"));
      ModeTerminal t;
      t.Feed(Enter + Exit + left + after + "q");
      VTermScreenCell cell;
      VTermPos at{};
      vterm_state_get_cursorpos(vterm_obtain_state(t.vt), &at);
      at.col -= 1;
      ASSERT_EQ(vterm_screen_get_cell(vterm_obtain_screen(t.vt), at, &cell), 1);
      EXPECT_EQ(cell.chars[0], uint32_t('q'));
      EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
      EXPECT_FALSE(cell.attrs.bold || cell.attrs.reverse || cell.attrs.underline);
    }
  }
}

// A stop signal, or Ctrl-Z as the terminal would turn it into one outside raw mode.
TEST(TerminalBackend, StopRestoresAndContinueRedraws) {
  for (bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "Ctrl-Z" : "SIGTSTP");
    KeyReport keys;
    PtyChild t;
    t.Start(keys.Body());
    ASSERT_TRUE(t.ReadUntil(std::string(80, 'Q')));
    t.Drain(50);
    size_t mark = t.out.size();
    if (byKey) {
      Type(t, "\x1a");
    } else {
      kill(t.pid, SIGTSTP);
    }
    int status = t.Wait(WUNTRACED);
    ASSERT_TRUE(WIFSTOPPED(status)) << status;
    EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
    t.Drain();
    EXPECT_EQ(t.out.substr(mark), Exit);
    EXPECT_TRUE(SameTermios(t.Now(), t.before));

    mark = t.out.size();
    kill(t.pid, SIGCONT);
    ASSERT_TRUE(t.ReadUntil(std::string(80, 'Q'), mark));
    std::string back = t.out.substr(mark);
    // What ran meanwhile may have left its modes on: they go before the screen's own.
    EXPECT_EQ(back.find(Reset + Enter), 0u);
    EXPECT_NE(back.find("\x1b[2J"), std::string::npos);
    EXPECT_TRUE(IsRaw(t.Now()));
    // Ctrl-Z itself is not a key; the next one is.
    Type(t, "a");
    EXPECT_EQ(keys.Next(), "c97");
  }
}

TEST(TerminalBackend, CtrlZDoesNothingWhereAStopWouldBeDiscarded) {
  KeyReport keys;
  PtyChild t;
  t.Start(keys.Body(), true);
  ASSERT_TRUE(t.ReadUntil(std::string(80, 'Q')));
  t.Drain(50);
  size_t mark = t.out.size();
  Type(t,
       "\x1a"
       "b");
  EXPECT_EQ(keys.Next(), "c98");
  t.Drain(100);
  EXPECT_EQ(t.out.substr(mark), "") << "the terminal was given back";
  EXPECT_TRUE(IsRaw(t.Now()));
  int status = 0;
  EXPECT_EQ(waitpid(t.pid, &status, WUNTRACED | WNOHANG), 0) << status;
}

// A program left running when the viewer is told to end: it gets the signal, and the viewer
// waits for it (a short while at most) before it gives the terminal back and ends.
TEST(TerminalBackend, ASignalThatEndsTheProgramPassesOnToItsChild) {
  for (bool childObeys : {true, false}) {
    SCOPED_TRACE(childObeys ? "child ends on SIGTERM" : "child ignores SIGTERM");
    PtyChild t;
    std::string script = childObeys ? "trap 'echo CHILD-GOT-TERM; exit 0' TERM; " : "trap '' TERM; ";
    script += "echo CHILD=$$; printf '\\033[?1000h\\033[?2004h'; while :; do sleep 0.02; done";
    t.Start([script](ConsoleBackend& b) {
      std::vector<uint8_t> cells = Cells('Q');
      b.Present(cells.data(), 0, 0);
      b.RunProgram("/bin/sh", {"-c", script});
      _exit(5);
    });
    ASSERT_TRUE(t.ReadUntil("\x1b[?2004h"));
    size_t at = t.out.find("CHILD=");
    ASSERT_NE(at, std::string::npos);
    pid_t child = pid_t(std::stol(t.out.substr(at + 6)));
    size_t mark = t.out.size();
    int64_t start = NowMs();
    kill(t.pid, SIGTERM);
    int status = t.Wait();
    int64_t took = NowMs() - start;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    t.Drain();
    std::string after = t.out.substr(mark);
    if (childObeys) {
      EXPECT_NE(after.find("CHILD-GOT-TERM"), std::string::npos);
      EXPECT_LT(took, ChildGraceMs);
      EXPECT_NE(kill(child, 0), 0) << "the program outlived the viewer";
    } else {
      EXPECT_GE(took, ChildGraceMs - 100);
      EXPECT_LT(took, ChildGraceMs + 1500);
      kill(child, SIGKILL);
    }
    // What the program left on is turned off, and the terminal is as before.
    EXPECT_NE(after.find(Reset), std::string::npos);
    EXPECT_TRUE(SameTermios(t.Now(), t.before));
  }
}

// Stopped or ended while a program it started has the terminal (that program set the alternate
// screen and mouse reports, and hid the cursor): the shell gets its screen back each time.
TEST(TerminalBackend, AStopOrEndWhileAProgramRunsGivesTheShellItsScreen) {
  PtyChild t;
  t.Start([](ConsoleBackend& b) {
    std::vector<uint8_t> cells = Cells('Q');
    b.Present(cells.data(), 0, 0);
    b.RunProgram("/bin/sh", {"-c",
                             "modes() { printf '\\033[?1049h\\033[?1000h\\033[?1006h\\033[?25l'; echo \"$1\"; }; "
                             "trap 'modes PROGRAM-AGAIN' CONT; modes PROGRAM-READY; while :; do sleep 0.02; done"});
    _exit(5);
  });
  ModeTerminal terminal;
  size_t fed = 0;
  auto feed = [&] {
    terminal.Feed(t.out.substr(fed));
    fed = t.out.size();
  };
  ASSERT_TRUE(t.ReadUntil("PROGRAM-READY"));
  feed();
  ASSERT_TRUE(terminal.altScreen);
  ASSERT_NE(terminal.mouse, VTERM_PROP_MOUSE_NONE);
  ASSERT_FALSE(terminal.visible);
  // Ctrl-Z: the terminal stops the whole group.
  kill(-t.pid, SIGTSTP);
  int status = t.Wait(WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(status)) << status;
  t.Drain();
  feed();
  EXPECT_FALSE(terminal.altScreen) << "stopped";
  EXPECT_EQ(terminal.mouse, VTERM_PROP_MOUSE_NONE) << "stopped";
  EXPECT_TRUE(terminal.visible) << "stopped";
  // fg: the program sets its modes up again, and then the viewer is told to end.
  kill(-t.pid, SIGCONT);
  ASSERT_TRUE(t.ReadUntil("PROGRAM-AGAIN", fed));
  feed();
  ASSERT_TRUE(terminal.altScreen);
  kill(t.pid, SIGTERM);
  status = t.Wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  t.Drain();
  feed();
  EXPECT_FALSE(terminal.altScreen) << "ended";
  EXPECT_EQ(terminal.mouse, VTERM_PROP_MOUSE_NONE) << "ended";
  EXPECT_TRUE(terminal.visible) << "ended";
  EXPECT_TRUE(SameTermios(t.Now(), t.before));
}

TEST(TerminalBackend, ResizeRedrawsTheLastScreen) {
  PtyChild t;
  t.Start(PresentAndWait);
  ASSERT_TRUE(t.ReadUntil("\x1b[?25h"));
  size_t mark = t.out.size();
  winsize ws{};
  ws.ws_row = 24;
  ws.ws_col = 60;
  ioctl(t.master, TIOCSWINSZ, &ws);
  kill(t.pid, SIGWINCH);
  ASSERT_TRUE(t.ReadUntil("\x1b[?25h", mark));
  std::string redraw = t.out.substr(mark);
  EXPECT_NE(redraw.find("\x1b[2J"), std::string::npos);
  // Only what fits: 60 columns a row, 24 rows.
  EXPECT_NE(redraw.find(std::string(60, 'Q')), std::string::npos);
  EXPECT_EQ(redraw.find(std::string(61, 'Q')), std::string::npos);
  EXPECT_EQ(redraw.find("\x1b[25"), std::string::npos);
}

TEST(TerminalBackend, KeysComeDecodedAndCtrlCIsAKey) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  PtyChild t;
  t.Start([&](ConsoleBackend& b) {
    close(report[0]);
    std::vector<uint8_t> cells = Cells(' ');
    b.Present(cells.data(), 0, 0);
    for (;;) {
      Key k = b.WaitKey().key;
      uint8_t msg[2] = {KeyCodeOf(k), uint8_t(IsExtended(k))};
      if (write(report[1], msg, 2) != 2) _exit(3);
    }
  });
  close(report[1]);
  ASSERT_TRUE(t.ReadUntil("\x1b[?25h"));
  auto next = [&]() -> std::string {
    pollfd p{report[0], POLLIN, 0};
    if (poll(&p, 1, 3000) <= 0) return "timeout";
    uint8_t msg[2];
    if (read(report[0], msg, 2) != 2) return "eof";
    return (msg[1] ? "x" : "c") + std::to_string(msg[0]);
  };
  auto type = [&](const char* s) { ASSERT_EQ(write(t.master, s, strlen(s)), ssize_t(strlen(s))); };
  type("\x1b[Ax\x1b[1;5H");
  EXPECT_EQ(next(), "x72");
  EXPECT_EQ(next(), "c120");
  EXPECT_EQ(next(), "x119");
  // A lone Esc comes after the short wait, not later.
  int64_t start = NowMs();
  type("\x1b");
  EXPECT_EQ(next(), "c27");
  EXPECT_LT(NowMs() - start, 1000);
  type("\x03s\x7f");
  EXPECT_EQ(next(), "c3");
  EXPECT_EQ(next(), "c115");
  EXPECT_EQ(next(), "c8");
  int status = 0;
  EXPECT_EQ(waitpid(t.pid, &status, WNOHANG), 0) << "Ctrl-C ended the program";
  close(report[0]);
}

// Keys written as fast as the pty takes them, while the program draws a frame for every key
// it reads: every key comes whole, none turns into Esc, and the program lives on.
TEST(TerminalBackend, AFloodOfKeysIsReadWhole) {
  struct Sent {
    const char* bytes;
    Key key;
  };
  const Sent kinds[] = {
      {"\x1b[B", Key::Down},  {"\x1b[A", Key::Up}, {"\x1bOP", Key::F1},          {"\x1b[1;5H", Key::CtrlHome},
      {"\x1b[21~", Key::F10}, {"a", CharKey('a')}, {"\x1b[<0;5;6M", Key::Mouse}, {"\x1bs", Key::AltS},
  };
  constexpr int KindCount = 8;
  constexpr int KeyCount = 5000;
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  PtyChild t;
  t.Start([&](ConsoleBackend& b) {
    close(report[0]);
    int counts[KindCount + 1] = {};  // the last: any other key
    std::vector<uint8_t> cells = Cells(' ');
    for (int n = 0;; n++) {
      // A screen that changes with every key, so that every present has something to write.
      cells[0] = uint8_t('0' + n % 10);
      b.PresentBeforeKey(cells.data(), 0, 0);
      Key k = b.WaitKey().key;
      if (k == CharKey('q')) break;
      int kind = 0;
      while (kind < KindCount && kinds[kind].key != k) kind++;
      counts[kind]++;
    }
    if (write(report[1], counts, sizeof counts) != ssize_t(sizeof counts)) _exit(3);
    _exit(0);
  });
  close(report[1]);
  ASSERT_TRUE(t.ReadUntil("\x1b[?25h"));
  std::string input;
  int expected[KindCount + 1] = {};
  for (int i = 0; i < KeyCount; i++) {
    input += kinds[i % KindCount].bytes;
    expected[i % KindCount]++;
  }
  input += "q";
  fcntl(t.master, F_SETFL, fcntl(t.master, F_GETFL) | O_NONBLOCK);
  size_t sent = 0;
  int counts[KindCount + 1] = {};
  bool reported = false;
  for (int64_t end = NowMs() + 20000; NowMs() < end && !reported;) {
    if (sent < input.size()) {
      ssize_t w = write(t.master, input.data() + sent, input.size() - sent);
      if (w > 0) sent += size_t(w);
    }
    // Keep reading the terminal so the program's frames never block it.
    char buf[65536];
    while (read(t.master, buf, sizeof buf) > 0) {
    }
    pollfd p{report[0], POLLIN, 0};
    if (poll(&p, 1, sent < input.size() ? 0 : 5) > 0) {
      ASSERT_EQ(read(report[0], counts, sizeof counts), ssize_t(sizeof counts));
      reported = true;
    }
  }
  ASSERT_TRUE(reported) << "the program did not come to the last key; sent " << sent << " of " << input.size();
  for (int kind = 0; kind <= KindCount; kind++) {
    SCOPED_TRACE(kind < KindCount ? kinds[kind].bytes : "other keys");
    EXPECT_EQ(counts[kind], expected[kind]);
  }
  int status = t.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(report[0]);
}

TEST(TerminalBackend, PresentsArePacedButPresentDueIsCheap) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  PtyChild t;
  t.Start([&](ConsoleBackend& b) {
    close(report[0]);
    int64_t start = NowMs();
    for (int step = 0; step < 12; step++) {
      std::vector<uint8_t> cells = Cells(uint8_t('A' + step));
      b.Present(cells.data(), 0, 0);
    }
    int64_t twelve = NowMs() - start;
    // Unchanged presents are not held back.
    std::vector<uint8_t> cells = Cells('A' + 11);
    int64_t before = NowMs();
    for (int i = 0; i < 100; i++) b.Present(cells.data(), 0, 0);
    int64_t unchanged = NowMs() - before;
    bool dueAtOnce = b.PresentDue();
    usleep(20000);
    bool dueLater = b.PresentDue();
    int64_t msg[4] = {twelve, unchanged, dueAtOnce, dueLater};
    if (write(report[1], msg, sizeof msg) != ssize_t(sizeof msg)) _exit(3);
    for (;;) pause();
  });
  close(report[1]);
  int64_t msg[4] = {};
  // Keep reading the terminal so the child's writes never block.
  for (int64_t end = NowMs() + 5000; NowMs() < end;) {
    t.Drain(20);
    pollfd p{report[0], POLLIN, 0};
    if (poll(&p, 1, 10) > 0) {
      ASSERT_EQ(read(report[0], msg, sizeof msg), ssize_t(sizeof msg));
      break;
    }
  }
  close(report[0]);
  EXPECT_GE(msg[0], 11 * 1000 / 60 - 2) << "twelve frames were not spread out";
  EXPECT_LT(msg[0], 1000) << "twelve frames took a second or more";
  EXPECT_LT(msg[1], 50);
  EXPECT_EQ(msg[2], 0);
  EXPECT_EQ(msg[3], 1);
  // Every one of the twelve screens reached the terminal.
  for (int step = 0; step < 12; step++) EXPECT_NE(t.out.find(std::string(80, char('A' + step))), std::string::npos);
}

TEST(TerminalBackend, TheBellGoesOutInTheFramesOneWrite) {
  // Each step: the child rings the bell, says so and waits; the test sees that nothing was
  // written yet, lets it present, and finds the bell at the end of what that present wrote.
  struct Step {
    const char* what;
    int bells;
    char screen;  // the screen presented after the bells
  } steps[] = {
      {"a bell and a changed screen", 1, 'R'},
      {"a bell and the same screen: the bell alone", 1, 'R'},
      {"two bells before one frame", 2, 'S'},
  };
  int said[2], go[2];
  ASSERT_EQ(pipe(said), 0);
  ASSERT_EQ(pipe(go), 0);
  PtyChild t;
  t.Start([&](ConsoleBackend& b) {
    close(said[0]);
    close(go[1]);
    std::vector<uint8_t> cells = Cells('Q');
    b.Present(cells.data(), 0, 0);
    if (write(said[1], "p", 1) != 1) _exit(3);
    for (const Step& step : steps) {
      for (int n = 0; n < step.bells; n++) b.Bell();
      char c = 0;
      if (write(said[1], "r", 1) != 1 || read(go[0], &c, 1) != 1) _exit(3);
      cells = Cells(uint8_t(step.screen));
      b.Present(cells.data(), 0, 0);
    }
    for (;;) pause();
  });
  close(said[1]);
  close(go[0]);
  ASSERT_TRUE(t.ReadUntil(std::string(80, 'Q')));
  {
    // The first frame's write has ended once the child says so; a reader may still have part of
    // it to come, which is not the bell's.
    char c = 0;
    ASSERT_EQ(read(said[0], &c, 1), 1);
    t.Drain(50);
  }
  char previous = 'Q';
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const size_t before = t.out.size();
    char c = 0;
    ASSERT_EQ(read(said[0], &c, 1), 1);
    t.Drain(50);
    EXPECT_EQ(t.out.size(), before) << "nothing is written until the frame";
    ASSERT_EQ(write(go[1], "g", 1), 1);
    const std::string bells(size_t(step.bells), '\a');
    ASSERT_TRUE(t.ReadUntil(bells, before));
    t.Drain(50);
    const std::string frame = t.out.substr(before);
    ASSERT_GE(frame.size(), bells.size());
    EXPECT_EQ(frame.substr(frame.size() - bells.size()), bells);
    if (step.screen == previous) {
      EXPECT_EQ(frame, bells);
    } else {
      EXPECT_NE(frame.find(std::string(80, step.screen)), std::string::npos);
    }
    previous = step.screen;
  }
  close(said[0]);
  close(go[1]);
}

// The stty -g line of the pty as a program sees it.
std::string SttyOf(const PtyChild& t) {
  std::string cmd = std::string("stty -g < ") + ptsname(t.master);
  FILE* f = popen(cmd.c_str(), "r");
  char buf[512] = {};
  if (!f || !fgets(buf, sizeof buf, f)) return "";
  pclose(f);
  return buf;
}

TEST(TerminalBackend, ProgramGetsTheTerminalAndTheScreenWaitsForThePresent) {
  std::string cooked = SttyOf(PtyChild());
  int go[2], report[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(report), 0);
  PtyChild t;
  t.Start([&](ConsoleBackend& b) {
    close(go[1]);
    close(report[0]);
    std::vector<uint8_t> cells = Cells('Q');
    b.Present(cells.data(), 0, 0);
    // SIGINT reaches the program's parent too (a Ctrl-C goes to the whole group): it must live on.
    // It leaves mouse reports and bracketed paste on, as programs killed in the middle do.
    b.RunProgram("/bin/sh",
                 {"-c", "stty -g; kill -INT $PPID; echo PROGRAM-DONE; printf '\\033[?1000h\\033[?2004h'; sleep 0.3"});
    char c;
    if (read(go[0], &c, 1) != 1) _exit(4);
    b.Present(cells.data(), 0, 0);
    uint8_t code = KeyCodeOf(b.WaitKey().key);
    if (write(report[1], &code, 1) != 1) _exit(3);
    for (;;) pause();
  });
  close(go[0]);
  close(report[1]);
  ASSERT_TRUE(t.ReadUntil("PROGRAM-DONE"));
  // Typed while the program ran and never read by it: not a key for the screen afterwards.
  ASSERT_EQ(write(t.master, "zz", 2), 2);
  size_t exitAt = t.out.find(Exit);
  ASSERT_NE(exitAt, std::string::npos);
  size_t sttyAt = exitAt + Exit.size();
  size_t sttyEnd = t.out.find('\n', sttyAt);
  ASSERT_NE(sttyEnd, std::string::npos);
  std::string seen = t.out.substr(sttyAt, sttyEnd + 1 - sttyAt);
  if (seen.size() >= 2 && seen[seen.size() - 2] == '\r') seen.erase(seen.size() - 2, 1);
  EXPECT_EQ(seen, cooked);
  // Back from the program: raw again, but the program's output stays until the next present.
  t.Drain(600);
  size_t mark = t.out.size();
  size_t leftOn = t.out.find("\x1b[?2004h", sttyAt);
  ASSERT_NE(leftOn, std::string::npos);
  EXPECT_NE(t.out.find(Reset, leftOn), std::string::npos) << "the modes the program left on are not reset";
  EXPECT_EQ(t.out.find("\x1b[?1049h", sttyAt), std::string::npos);
  EXPECT_TRUE(IsRaw(t.Now()));
  int status = 0;
  EXPECT_EQ(waitpid(t.pid, &status, WNOHANG), 0) << "SIGINT during the program ended its parent";
  ASSERT_EQ(write(go[1], "g", 1), 1);
  ASSERT_TRUE(t.ReadUntil("\x1b[?25h", mark));
  std::string again = t.out.substr(mark);
  EXPECT_EQ(again.find(Enter), 0u);
  EXPECT_NE(again.find(std::string(80, 'Q')), std::string::npos);
  ASSERT_EQ(write(t.master, "k", 1), 1);
  pollfd p{report[0], POLLIN, 0};
  ASSERT_GT(poll(&p, 1, 3000), 0);
  char key = 0;
  ASSERT_EQ(read(report[0], &key, 1), 1);
  EXPECT_EQ(key, 'k');
  close(go[1]);
  close(report[0]);
}

}  // namespace
