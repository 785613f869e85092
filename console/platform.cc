/*
 * Picks where console output goes at start: a terminal back end when standard input and output are
 * both terminals and /dev/tty can be opened and set up, otherwise a back end that draws nothing
 * and ends the program at the first key wait. StartConsole first settles the signal and memory
 * handling and reads the program's path, then installs the choice, which ConsoleOnTerminal reports
 * afterwards.
 */
#include "console/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/console.h"
#include "console/process.h"
#include "console/runerror.h"
#include "console/terminal_backend.h"
#include "console/visible.h"

namespace {

// Without a terminal: nothing is shown, no time is spent waiting, and a key
// wait ends the program, since no key can ever come.
class NullBackend final : public ConsoleBackend {
 public:
  void Present(const uint8_t*, int, int) override {}
  KeyEvent WaitKey() override {
    std::string message = Visible(program_invocation_short_name) +
                          ": this screen needs a terminal: standard input and output are not a terminal";
    ExitWithLines(4, {message}, true);
  }
  void Pause(unsigned) override {}
  void Tone(unsigned) override {}
  void Bell() override {}
  int RunProgram(const std::string& program, const std::vector<std::string>& args) override {
    return RunChildProgram(program, args);
  }
  void ShowOnNormalScreen(std::string_view line) override {
    std::string text = Visible(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
  bool PresentDue() override { return false; }
  void Shutdown() override {}
};

NullBackend gNullBackend;
bool gOnTerminal = false;
bool gSelfRead = false;
std::string gSelf;

void ReadSelfExecutable() {
  std::vector<char> buf(PATH_MAX);
  for (;;) {
    // readlink does not report a cut-off result, so one that fills the buffer may be incomplete:
    // 4096 bytes into a buffer of 4096 lead to another try with 8192.
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) {
      gSelf.clear();
      break;
    }
    if (size_t(n) < buf.size()) {
      gSelf.assign(buf.data(), size_t(n));
      break;
    }
    buf.resize(buf.size() * 2);
  }
  gSelfRead = true;
}

}  // namespace

bool StartConsole(bool mouseReports) {
  InstallOutOfMemoryStop();
  IgnoreFileSizeSignal();
  ReadSelfExecutable();
  ResetConsole();
  ConsoleBackend* backend = nullptr;
  if (isatty(0) && isatty(1)) {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
      backend = StartTerminalBackend(fd, mouseReports);
      // Without a back end the descriptor still belongs to this function, so it is closed before
      // falling back to gNullBackend.
      if (!backend) close(fd);
    }
  }
  gOnTerminal = backend != nullptr;
  SetConsoleBackend(gOnTerminal ? backend : &gNullBackend);
  return gOnTerminal;
}

bool ConsoleOnTerminal() { return gOnTerminal; }

std::string SelfExecutable() {
  // Covers a call made before StartConsole. A failed read also sets gSelfRead, so it gives an
  // empty string and is not tried again.
  if (!gSelfRead) ReadSelfExecutable();
  return gSelf;
}
