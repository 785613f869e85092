// Bytes sent to the terminal and render time for typical frames.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "console/render.h"

namespace {

using Cells = std::vector<uint8_t>;

Cells Fill(uint8_t ch, uint8_t attr) {
  Cells c(ScreenBytes);
  for (int i = 0; i < ScreenBytes; i += 2) {
    c[i] = ch;
    c[i + 1] = attr;
  }
  return c;
}

// The opening screen: the B1h pattern in blue on light grey over rows 1-24, a title on row 25.
Cells Background() {
  Cells c = Fill(0xB1, 0x71);
  const char* title = "Quendrix V3.3  -  hypertext help for text screens";
  for (int i = 0; i < 80; i++) {
    c[(24 * 80 + i) * 2] = ' ';
    c[(24 * 80 + i) * 2 + 1] = 0x1F;
  }
  for (size_t i = 0; i < std::strlen(title); i++) c[(24 * 80 + 15 + i) * 2] = uint8_t(title[i]);
  return c;
}

// A page of text in a framed window over the background.
Cells Page() {
  Cells c = Background();
  std::mt19937 rng(1);
  for (int r = 2; r < 22; r++) {
    for (int col = 5; col < 75; col++) {
      uint8_t ch = (rng() % 6 == 0) ? ' ' : uint8_t('a' + rng() % 26);
      if (col == 5 || col == 74) ch = 0xBA;
      if (r == 2 || r == 21) ch = 0xCD;
      c[(r * 80 + col) * 2] = ch;
      c[(r * 80 + col) * 2 + 1] = (rng() % 40 == 0) ? 0x1E : 0x1F;
    }
  }
  return c;
}

Cells Random(unsigned seed) {
  std::mt19937 rng(seed);
  Cells c(ScreenBytes);
  for (auto& b : c) b = uint8_t(rng());
  return c;
}

size_t FrameBytes(TerminalScreen& s, const Cells& cells, int column = 0, int row = 24) {
  std::string out;
  RenderFrame(s, cells.data(), column, row, out);
  return out.size();
}

TerminalScreen Shown(const Cells& cells) {
  TerminalScreen s;
  FrameBytes(s, cells);
  return s;
}

void ReportBytes(benchmark::State& state, const Cells& from, const Cells& to) {
  size_t bytes = 0;
  for (auto _ : state) {
    TerminalScreen s = Shown(from);
    bytes = FrameBytes(s, to);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = double(bytes);
}

void FirstFrame(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    TerminalScreen s;
    bytes = FrameBytes(s, Background());
  }
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(FirstFrame);

void FullScreenChangeBackgroundToPage(benchmark::State& state) { ReportBytes(state, Background(), Page()); }
BENCHMARK(FullScreenChangeBackgroundToPage);

void FullScreenChangeEveryCell(benchmark::State& state) { ReportBytes(state, Background(), Fill(' ', 0x07)); }
BENCHMARK(FullScreenChangeEveryCell);

void FullScreenChangeRandom(benchmark::State& state) { ReportBytes(state, Random(1), Random(2)); }
BENCHMARK(FullScreenChangeRandom);

void OneRowChange(benchmark::State& state) {
  Cells to = Page();
  for (int c = 0; c < 80; c++) {
    to[(12 * 80 + c) * 2] = uint8_t('A' + c % 26);
    to[(12 * 80 + c) * 2 + 1] = 0x4F;
  }
  ReportBytes(state, Page(), to);
}
BENCHMARK(OneRowChange);

void TwoCellChange(benchmark::State& state) {
  Cells to = Page();
  to[(3 * 80 + 10) * 2] = 'X';
  to[(20 * 80 + 60) * 2 + 1] = 0x4E;
  ReportBytes(state, Page(), to);
}
BENCHMARK(TwoCellChange);

void UnchangedPresent(benchmark::State& state) { ReportBytes(state, Page(), Page()); }
BENCHMARK(UnchangedPresent);

// The opening effect: twelve growing windows, each cleared in the nine backgrounds 8..0.
// Arg 0: one present per step, after its nine clears; arg 1: a present after every clear;
// arg 2: one present per step, after its clear in light grey (b = 7), as the viewer does.
// "stepBytes" counts the presents of the twelve steps alone.
void OpeningEffect(benchmark::State& state) {
  int variant = int(state.range(0));
  size_t bytes = 0, stepBytes = 0;
  int presents = 0;
  for (auto _ : state) {
    TerminalScreen s;
    Cells cells = Fill(' ', 0x07);
    bytes = FrameBytes(s, cells);
    stepBytes = 0;
    presents = 1;
    for (int n = 12; n >= 1; n--) {
      int x1 = 2 * n + 1, y1 = n + 1, x2 = 80 - 2 * n, y2 = 25 - n;
      for (int b = 8; b >= 0; b--) {
        uint8_t attr = uint8_t(((b % 8) << 4) | 0x07);
        for (int r = y1 - 1; r < y2; r++) {
          for (int c = x1 - 1; c < x2; c++) {
            cells[(r * 80 + c) * 2] = ' ';
            cells[(r * 80 + c) * 2 + 1] = attr;
          }
        }
        if (variant == 1 || (variant == 0 && b == 0) || (variant == 2 && b == 7)) {
          stepBytes += FrameBytes(s, cells, x1 - 1, y1 - 1);
          presents++;
        }
      }
    }
    bytes += stepBytes + FrameBytes(s, Background());
    presents++;
  }
  state.counters["bytes"] = double(bytes);
  state.counters["stepBytes"] = double(stepBytes);
  state.counters["presents"] = presents;
}
BENCHMARK(OpeningEffect)->Arg(0)->Arg(1)->Arg(2);

// Render time of one full screen change (alternating two different screens).
void RenderTimeFullChange(benchmark::State& state) {
  Cells a = Page(), b = Random(3);
  TerminalScreen s = Shown(a);
  std::string out;
  out.reserve(32768);
  bool flip = false;
  for (auto _ : state) {
    out.clear();
    RenderFrame(s, (flip ? a : b).data(), 0, 24, out);
    flip = !flip;
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(RenderTimeFullChange);

void RenderTimeBackgroundToPage(benchmark::State& state) {
  Cells a = Background(), b = Page();
  TerminalScreen s = Shown(a);
  std::string out;
  out.reserve(32768);
  bool flip = false;
  for (auto _ : state) {
    out.clear();
    RenderFrame(s, (flip ? a : b).data(), 0, 24, out);
    flip = !flip;
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(RenderTimeBackgroundToPage);

void RenderTimeUnchanged(benchmark::State& state) {
  Cells a = Page();
  TerminalScreen s = Shown(a);
  std::string out;
  for (auto _ : state) {
    out.clear();
    RenderFrame(s, a.data(), 0, 24, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(RenderTimeUnchanged);

// One present of a full screen change as the back end makes it: render, then one write to a
// pseudo-terminal whose other side is read as fast as it comes.
void PresentFullChangeToPty(benchmark::State& state) {
  int master, slave;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    state.SkipWithError("openpty failed");
    return;
  }
  termios raw;
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    char buf[65536];
    while (!stop) {
      if (read(master, buf, sizeof buf) <= 0) break;
    }
  });
  Cells a = Page(), b = state.range(0) ? Random(3) : Background();
  TerminalScreen s = Shown(a);
  std::string out;
  bool flip = false;
  size_t bytes = 0;
  for (auto _ : state) {
    out.clear();
    RenderFrame(s, (flip ? a : b).data(), 0, 24, out);
    flip = !flip;
    for (size_t done = 0; done < out.size();) {
      ssize_t w = write(slave, out.data() + done, out.size() - done);
      if (w <= 0) break;
      done += size_t(w);
    }
    bytes += out.size();
  }
  state.counters["bytes"] = double(bytes) / double(state.iterations());
  stop = true;
  close(slave);
  reader.join();
  close(master);
}
BENCHMARK(PresentFullChangeToPty)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
