#include "console/runerror.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "console/backend.h"
#include "console/console.h"
#include "console/visible.h"

namespace {

// Set while the stop runs, so a failure while giving the terminal back cannot loop.
bool stopping = false;
std::string endNote;

void OutOfMemory() { RunError(203, "heap allocation"); }

}  // namespace

void SetEndNote(std::string line) { endNote = std::move(line); }

const std::string& EndNote() { return endNote; }

void WriteEndNote() {
  // Written as it is, without a copy: the out-of-memory stop comes here too.
  if (!endNote.empty()) std::fprintf(stderr, "%s\n", endNote.c_str());
  std::fflush(stderr);
}

void ShutdownConsole() {
  ConsoleBackend* backend = GetConsoleBackend();
  if (!backend) return;
  backend->Tone(0);
  backend->Shutdown();
}

void RunError(int n, std::string_view where) {
  if (!stopping) {
    stopping = true;
    ShutdownConsole();
  }
  // The location names files and directories from settings and the command line; the check
  // first keeps the out-of-memory stop from allocating.
  std::string shown;
  if (!IsVisible(where)) {
    shown = Visible(where);
    where = shown;
  }
  std::fprintf(stderr, "Runtime error %d at %.*s.\n", n, int(where.size()), where.data());
  WriteEndNote();
  // _Exit, not exit: the heap blocks of open screen levels are still allocated, and a
  // leak check run at exit would replace the error number as the exit code.
  std::_Exit(n);
}


namespace {

template <class Lines>
[[noreturn]] void WriteLinesAndExit(int code, const Lines& lines, bool toStderr) {
  ShutdownConsole();
  std::FILE* out = toStderr ? stderr : stdout;
  for (std::string_view line : lines) {
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
  }
  std::fflush(out);
  WriteEndNote();
  std::exit(code);
}

}  // namespace

void ExitWithLines(int code, std::initializer_list<std::string_view> lines, bool toStderr) {
  WriteLinesAndExit(code, lines, toStderr);
}

void ExitWithLines(int code, const std::vector<std::string>& lines, bool toStderr) {
  WriteLinesAndExit(code, lines, toStderr);
}

void ExitOnInfoOption(int argc, char** argv, std::string_view usage, std::string_view version) {
  if (argc != 2) return;
  std::string_view option = argv[1];
  if (option != "--help" && option != "--version") return;
  std::string_view text = option == "--help" ? usage : version;
  std::fwrite(text.data(), 1, text.size(), stdout);
  // A failed write (a closed or full standard output) is no success.
  std::exit(std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1);
}

void InstallOutOfMemoryStop() { std::set_new_handler(OutOfMemory); }
