// Runs the real viewer (start-up, topic menu, page views) on a back end that feeds
// scripted keys and passes every presented frame through the terminal's diff renderer,
// and reports per key the bytes the terminal would be sent and the time to the last present.
//
//   viewer_bench keys               bytes per key on a 30-topic help file made in a temporary directory
//   viewer_bench open STEM [RUNS]   Enter in the menu on the topic furthest down STEM.Hlp, then Esc,
//                                   RUNS times (default 15; 0 only walks the menu there and leaves)
//   viewer_bench levels             8 nested page views over a 512-topic chain; memory at level 8
//   viewer_bench search STEM WORD [RUNS]
//                                   "/" in the menu, WORD typed and Enter, then the same search again
//                                   RUNS times (default 15): Enter -> results presented; with RUNS 0
//                                   the whole process is the viewer's start, one search and its end
//
// BENCH_DUMP=N appends the bytes sent for key N to $TMPDIR/bench-frames.bin.
// Colours are rendered as TERM and COLORTERM select, or as BENCH_COLORS says (ansi16, truecolor, linux).
// Keys come at once and frames are not paced; with BENCH_TYPED set, each key comes as if typed a
// second after the last frame, and frames are paced at most one each 1/60 s, as the terminal back end does;
// BENCH_TYPED=keyclock also starts the 16 ms present clock again at each key.
#include <malloc.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/console.h"
#include "console/render.h"
#include "indexer/indexing.h"
#include "shared/textfile.h"
#include "shared/topic.h"
#include "viewer/search.h"
#include "viewer/startup.h"

// Every block from operator new is counted, so that the heap the viewer holds can be read
// at any key (the out-of-memory stop through the new handler works as before).
namespace {
size_t gLiveBytes = 0;
size_t gPeakLiveBytes = 0;

void* CountedNew(size_t size) {
  for (;;) {
    if (void* p = std::malloc(size ? size : 1)) {
      gLiveBytes += malloc_usable_size(p);
      gPeakLiveBytes = std::max(gPeakLiveBytes, gLiveBytes);
      return p;
    }
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void CountedDelete(void* p) {
  if (!p) return;
  gLiveBytes -= malloc_usable_size(p);
  std::free(p);
}
}  // namespace

void* operator new(size_t size) { return CountedNew(size); }
void* operator new[](size_t size) { return CountedNew(size); }
void operator delete(void* p) noexcept { CountedDelete(p); }
void operator delete[](void* p) noexcept { CountedDelete(p); }
void operator delete(void* p, size_t) noexcept { CountedDelete(p); }
void operator delete[](void* p, size_t) noexcept { CountedDelete(p); }

namespace {

int64_t NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Memory figures of this process, in KiB.
struct MemorySample {
  long vmHWM = 0, vmRSS = 0, maxRSS = 0;
  size_t newBytes = 0;      // held in blocks from operator new, in bytes (malloc's usable sizes)
  size_t peakNewBytes = 0;  // the most held so far
};

MemorySample SampleMemory() {
  MemorySample m;
  m.newBytes = gLiveBytes;
  m.peakNewBytes = gPeakLiveBytes;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) m.vmHWM = std::atol(line.c_str() + 6);
    if (line.rfind("VmRSS:", 0) == 0) m.vmRSS = std::atol(line.c_str() + 6);
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  m.maxRSS = ru.ru_maxrss;
  return m;
}

struct Step {
  Key key;
  std::string label;
  bool sample = false;  // take a MemorySample when this key is asked for
};

// What happened between handing out one key and the request for the next.
struct KeyCost {
  const std::string* label;  // the step's, so that counting allocates nothing while the viewer runs
  size_t bytes = 0;
  int presents = 0;  // presents that sent bytes
  int bells = 0;
  int64_t keyNs = 0;
  int64_t lastPresentNs = 0;
};

constexpr int64_t FrameIntervalNs = 1000000000 / 60;
constexpr int64_t TypingGapNs = 1000000000;

class BenchBackend final : public ConsoleBackend {
 public:
  std::vector<Step> script;
  std::vector<KeyCost> costs;
  std::vector<MemorySample> samples;
  TerminalScreen screen;

  void Present(const uint8_t* cells, int cursorColumn, int cursorRow) override {
    frame_.clear();
    RenderFrame(screen, cells, cursorColumn, cursorRow, frame_);
    if (frame_.empty()) {
      lastPresentNs_ = NowNs();
      return;
    }
    if (typed_) {
      // The terminal's pacing: a frame comes at least 1/60 s after the one before.
      int64_t since = NowNs() - lastWriteNs_;
      if (since < FrameIntervalNs) {
        int64_t left = FrameIntervalNs - since;
        timespec ts{time_t(left / 1000000000), long(left % 1000000000)};
        nanosleep(&ts, nullptr);
      }
      lastWriteNs_ = NowNs();
    }
    lastPresentNs_ = NowNs();
    costs.back().bytes += frame_.size();
    costs.back().presents++;
    costs.back().lastPresentNs = lastPresentNs_;
    // BENCH_DUMP=N appends the frames sent for key N to bench-frames.bin, to see what they hold.
    static const char* dump = getenv("BENCH_DUMP");
    if (dump && std::atol(dump) == long(costs.size() - 1)) {
      std::ofstream out(std::filesystem::temp_directory_path() / "bench-frames.bin", std::ios::binary | std::ios::app);
      out << frame_;
    }
  }
  KeyEvent WaitKey() override {
    if (next_ >= script.size()) {
      std::fprintf(stderr, "viewer_bench: the viewer read a key past the script\n");
      std::exit(3);
    }
    const Step& step = script[next_++];
    if (typed_) {
      // The key comes as if typed, a second after the last frame: the clocks move back by that.
      lastPresentNs_ -= TypingGapNs;
      lastWriteNs_ -= TypingGapNs;
      // BENCH_TYPED=keyclock: the present clock starts again at each key, so that only work
      // lasting 16 ms after the key presents on the way.
      if (keyClock_) lastPresentNs_ = NowNs();
    }
    if (step.sample) samples.push_back(SampleMemory());
    costs.push_back(KeyCost{&step.label, 0, 0, 0, NowNs(), 0});
    return step.key;
  }
  void Pause(unsigned) override {}
  void Tone(unsigned) override {}
  void Bell() override {
    costs.back().bytes++;  // the terminal is sent one BEL
    costs.back().bells++;
  }
  int RunProgram(const std::string&, const std::vector<std::string>&) override { return 0; }
  void ShowOnNormalScreen(std::string_view) override {}
  // As on the terminal: due 16 ms after the last present.
  bool PresentDue() override { return NowNs() - lastPresentNs_ >= 16000000; }
  void Shutdown() override {}

  bool Done() const { return next_ == script.size(); }

 private:
  size_t next_ = 0;
  std::string frame_;
  int64_t lastPresentNs_ = 0;
  int64_t lastWriteNs_ = 0;
  const bool typed_ = getenv("BENCH_TYPED") != nullptr;
  const bool keyClock_ = typed_ && std::strcmp(getenv("BENCH_TYPED"), "keyclock") == 0;
};

ColorMode ChosenColors() {
  const char* choice = getenv("BENCH_COLORS");
  if (choice && std::strcmp(choice, "truecolor") == 0) return ColorMode::TrueColor;
  if (choice && std::strcmp(choice, "linux") == 0) return ColorMode::LinuxConsole;
  if (choice && std::strcmp(choice, "ansi16") == 0) return ColorMode::Ansi16;
  return ColorModeFor(getenv("TERM"), getenv("COLORTERM"));
}

const char* ColorName(ColorMode mode) {
  switch (mode) {
    case ColorMode::TrueColor: return "truecolor";
    case ColorMode::LinuxConsole: return "linux";
    default: return "ansi16";
  }
}

// Runs the viewer on stem (relative to the current directory) through backend.
void RunViewer(BenchBackend& backend, const std::string& stem) {
  static const std::string startUp = "start-up";
  backend.costs.reserve(backend.script.size() + 1);
  backend.costs.push_back(KeyCost{&startUp, 0, 0, 0, NowNs(), 0});
  backend.samples.reserve(backend.script.size());
  ResetConsole();
  backend.screen.mode = ChosenColors();
  SetConsoleBackend(&backend);
  std::string program = "quendrix";
  std::string argument = stem;
  char* argv[] = {program.data(), argument.data(), nullptr};
  SampleMemory();  // its first use sets up what the stream library keeps for good
  gPeakLiveBytes = gLiveBytes;
  int code = ViewerMain(2, argv);
  SetConsoleBackend(nullptr);
  if (code != 0 || !backend.Done()) {
    std::fprintf(stderr, "viewer_bench: the viewer ended with %d after %s script\n", code,
                 backend.Done() ? "the whole" : "part of the");
    for (const KeyCost& c : backend.costs) std::fprintf(stderr, "  %s\n", c.label->c_str());
    std::exit(3);
  }
}

// A fresh temporary directory the process works in.
std::filesystem::path EnterTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quendrix-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::exit(4);
  std::filesystem::current_path(pattern);
  return pattern;
}

void LeaveTempDir(const std::filesystem::path& dir) {
  std::filesystem::current_path(dir.parent_path());
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// Writes stem.Hlp (CR LF lines) for topics given as (name, body lines) and stem.Hdx from it.
void WriteHelpFiles(const std::string& stem,
                    const std::vector<std::pair<std::string, std::vector<std::string>>>& topics) {
  {
    std::ofstream hlp(stem + ".Hlp", std::ios::binary);
    for (const auto& [name, body] : topics) {
      hlp << "##" << name << "\r\n";
      for (const std::string& line : body) hlp << line << "\r\n";
      hlp << "!#\r\n";
    }
  }
  SilentProgress silent;
  if (BuildIndex(stem, silent)) std::abort();
}

std::string TopicName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "Topic%04d", n);
  return name;
}

// count topics; topic n's body (lines lines of about 70 characters, with two related-topic
// links) starts with the name of topic n + 1, so Enter at the page's first cursor position follows the chain.
std::vector<std::pair<std::string, std::vector<std::string>>> ChainTopics(int count, int lines) {
  std::vector<std::pair<std::string, std::vector<std::string>>> topics;
  for (int n = 1; n <= count; n++) {
    std::vector<std::string> body;
    body.push_back(TopicName(n % count + 1) + " comes next; see also @" + TopicName((n + 5) % count + 1) +
                   "@ for the cursor keys.");
    for (int j = 2; j <= lines; j++) {
      std::string line =
          "Line " + std::to_string(j) + " of " + TopicName(n) + ": the page view shows 19 lines of 75 columns each";
      if (j == 4) line += " ^Picture^";
      body.push_back(line.substr(0, 75));
    }
    topics.emplace_back(TopicName(n), body);
  }
  return topics;
}

void PrintCosts(const BenchBackend& backend) {
  std::printf("%-4s %-52s %8s %8s %6s %12s\n", "key", "", "bytes", "presents", "bells", "ms to frame");
  for (size_t n = 0; n < backend.costs.size(); n++) {
    const KeyCost& c = backend.costs[n];
    double ms = c.presents ? (c.lastPresentNs - c.keyNs) / 1e6 : 0;
    std::printf("%-4zu %-52s %8zu %8d %6d %12.3f\n", n, c.label->c_str(), c.bytes, c.presents, c.bells, ms);
  }
}

int KeysMode() {
  std::filesystem::path dir = EnterTempDir();
  WriteHelpFiles("Bench", ChainTopics(30, 25));
  BenchBackend backend;
  auto add = [&](Key key, const std::string& label) { backend.script.push_back({key, label, false}); };
  add(Key::Down, "menu: Down (row 1 -> 2)");
  add(Key::Down, "menu: Down (row 2 -> 3)");
  add(Key::Up, "menu: Up (row 3 -> 2)");
  add(Key::End, "menu: End (row 2 -> 12)");
  add(Key::Down, "menu: Down at row 12 (list scrolls)");
  add(Key::PgDn, "menu: PgDn");
  add(Key::CtrlHome, "menu: Ctrl-Home");
  add(Key::Down, "menu: Down (row 1 -> 2)");
  add(Key::Enter, "menu: Enter (opens Topic0002, level 1)");
  add(Key::Right, "page: Right (cursor only)");
  add(Key::Down, "page: Down (cursor only)");
  add(Key::Tab, "page: Tab (cursor only)");
  add(Key::Up, "page: Up (back to row 3)");
  add(Key::CtrlHome, "page: Ctrl-Home (no action)");
  add(Key::Right, "page: Right");
  add(Key::Left, "page: Left");
  add(Key::Home, "page: Home (column 4)");
  add(Key::Left, "page: Left (at column 4, no move)");
  add(Key::Enter, "page: Enter on a word (opens Topic0003, level 2)");
  add(Key::Esc, "page: Esc (back to level 1)");
  add(Key::Esc, "page: Esc (back to the menu)");
  add(Key::Down, "menu: Down (row 2 -> 3)");
  add(Key::Enter, "menu: Enter (opens Topic0003, level 1)");
  add(Key::Esc, "page: Esc (back to the menu)");
  add(Key::CtrlEnd, "menu: Ctrl-End");
  add(Key::Esc, "menu: Esc (leaves; closing effect)");
  RunViewer(backend, "Bench");
  std::printf("colours: %s; help file: 30 topics of 25 lines\n", ColorName(backend.screen.mode));
  PrintCosts(backend);
  LeaveTempDir(dir);
  return 0;
}

int OpenMode(const std::string& stem, int runs) {
  // The slot whose header lies furthest down the help source.
  TopicTable table;
  uint16_t count = 0;
  if (LoadTopicIndex(stem, table, count)) std::abort();
  uint16_t lastSlot = 0;
  for (uint16_t n = 1; n <= count; n++)
    if (lastSlot == 0 || table.slot[n]->LineNo > table.slot[lastSlot]->LineNo) lastSlot = n;
  int32_t lastLine = lastSlot ? table.slot[lastSlot]->LineNo : 0;
  std::string lastName = lastSlot ? table.slot[lastSlot]->Name.Str() : "";
  FreeTopicTable(table, count);
  if (lastSlot == 0) {
    std::fprintf(stderr, "viewer_bench: %s.Hdx holds no topics\n", stem.c_str());
    return 2;
  }

  BenchBackend backend;
  for (int n = 1; n < lastSlot; n++) backend.script.push_back({Key::Down, "menu: Down", false});
  std::vector<size_t> opens, closes;
  for (int r = 0; r < runs; r++) {
    opens.push_back(backend.script.size() + 1);
    backend.script.push_back({Key::Enter, "menu: Enter (last topic)", false});
    closes.push_back(backend.script.size() + 1);
    backend.script.push_back({Key::Esc, "page: Esc", false});
  }
  backend.script.push_back({Key::Esc, "menu: Esc (leave)", false});
  int64_t start = NowNs();
  RunViewer(backend, stem);
  int64_t whole = NowNs() - start;
  std::printf("%s: slot %u of %u, \"%s\", header on line %d; colours %s\n", stem.c_str(), unsigned(lastSlot),
              unsigned(count), lastName.c_str(), int(lastLine), ColorName(backend.screen.mode));
  std::printf("viewer run in process: %.2f ms (%zu keys)\n", whole / 1e6, backend.script.size());
  if (runs == 0) return 0;
  std::vector<double> ms;
  for (size_t k : opens) {
    const KeyCost& c = backend.costs[k];
    ms.push_back((c.lastPresentNs - c.keyNs) / 1e6);
  }
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  std::printf("Enter -> last present of the page, %d runs: min %.2f  median %.2f  max %.2f ms (first %.2f)\n", runs,
              sorted.front(), sorted[sorted.size() / 2], sorted.back(), ms.front());
  std::printf("bytes: Enter %zu in %d present(s); Esc %zu in %d present(s)\n", backend.costs[opens[0]].bytes,
              backend.costs[opens[0]].presents, backend.costs[closes[0]].bytes, backend.costs[closes[0]].presents);
  return 0;
}

int LevelsMode() {
  std::filesystem::path dir = EnterTempDir();
  WriteHelpFiles("Chain", ChainTopics(MaxTopics, 25));
  BenchBackend backend;
  // A sample is taken when its key is asked for, so it shows the state the previous key left.
  backend.script.push_back({Key::Down, "menu: Down", true});
  backend.script.push_back({Key::Up, "menu: Up", false});
  for (int level = 1; level <= 8; level++)
    backend.script.push_back({Key::Enter, "Enter (opens level " + std::to_string(level) + ")", false});
  backend.script.push_back({Key::CtrlHome, "Ctrl-Home at level 8 (no action)", true});
  backend.script.push_back({Key::Enter, "Enter at level 8 (bell, no level 9)", false});
  for (int level = 8; level >= 1; level--)
    backend.script.push_back({Key::Esc, "Esc (closes level " + std::to_string(level) + ")", level == 8});
  backend.script.push_back({Key::Esc, "menu: Esc (leave)", true});
  RunViewer(backend, "Chain");
  const char* at[] = {"menu, 512 topics loaded", "level 8 open", "level 8, after the bell", "back in the menu"};
  std::printf("%-26s %10s %10s %12s %12s %12s\n", "when", "VmHWM KiB", "VmRSS KiB", "maxrss KiB", "new B held",
              "new B peak");
  for (size_t n = 0; n < backend.samples.size(); n++) {
    const MemorySample& m = backend.samples[n];
    std::printf("%-26s %10ld %10ld %12ld %12zu %12zu\n", at[n], m.vmHWM, m.vmRSS, m.maxRSS, m.newBytes, m.peakNewBytes);
  }
  std::printf("held for the 8 open levels: %zd bytes\n",
              ssize_t(backend.samples[1].newBytes) - ssize_t(backend.samples[0].newBytes));
  PrintCosts(backend);
  LeaveTempDir(dir);
  return 0;
}

int SearchMode(const std::string& stem, const std::string& word, int runs) {
  BenchBackend backend;
  backend.script.push_back({Key::Slash, "menu: / (search window)", false});
  for (char c : word) backend.script.push_back({CharKey(uint8_t(c)), "search: typed", false});
  std::vector<size_t> searches;
  for (int r = 0; r <= runs; r++) {
    // Tab goes from the list, or stays, in the field, whose Enter at its first cell keeps the text.
    if (r > 0) backend.script.push_back({Key::Tab, "search: Tab (to the field)", false});
    searches.push_back(backend.script.size() + 1);
    backend.script.push_back({Key::Enter, "search: Enter", false});
  }
  backend.script.push_back({Key::Esc, "search: Esc (closes)", false});
  backend.script.push_back({Key::Esc, "menu: Esc (leave)", false});
  RunViewer(backend, stem);

  if (runs > 0) {
    // Counted apart, so that with RUNS 0 the process makes one search only.
    TopicTable table;
    uint16_t count = 0;
    if (LoadTopicIndex(stem, table, count)) std::abort();
    auto results = std::make_unique<SearchResults>();
    std::vector<uint8_t> buffer(HelpTextBufferSize);
    if (SearchTopics(ViewedHelp{&table, count, stem, buffer.data(), 0}, word, *results)) std::abort();
    FreeTopicTable(table, count);
    std::printf("%s: \"%s\" found in %u of %u topics; colours %s\n", stem.c_str(), word.c_str(),
                unsigned(results->count), unsigned(count), ColorName(backend.screen.mode));
  }
  // A search that finds what the last one found presents no changed cell, so the time runs to the
  // next key's request, which comes after the present.
  std::vector<double> ms;
  for (size_t k : searches) ms.push_back((backend.costs[k + 1].keyNs - backend.costs[k].keyNs) / 1e6);
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  std::printf("Enter -> results presented, %zu runs: min %.2f  median %.2f  max %.2f ms (first %.2f)\n", ms.size(),
              sorted.front(), sorted[sorted.size() / 2], sorted.back(), ms.front());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "keys" && argc == 2) return KeysMode();
  if (mode == "open" && (argc == 3 || argc == 4)) return OpenMode(argv[2], argc == 4 ? std::atoi(argv[3]) : 15);
  if (mode == "levels" && argc == 2) return LevelsMode();
  if (mode == "search" && (argc == 4 || argc == 5))
    return SearchMode(argv[2], argv[3], argc == 5 ? std::atoi(argv[4]) : 15);
  std::fprintf(stderr, "usage: viewer_bench keys | open STEM [RUNS] | levels | search STEM WORD [RUNS]\n");
  return 2;
}
