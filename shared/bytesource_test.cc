// The byte source as the line rules see it: the kind of file, the mapping's windows, a file that
// grows, shrinks or cannot be mapped or read while it is read, and SIGBUS.
#include "shared/bytesource.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shared/textfile.h"
#include "shared/textfile_testing.h"

namespace {
TEST(ByteSource, ReleasingTheMappingKeepsThePlaceAndLaterSkipsMapAgain) {
  TempDir dir;
  const std::string name = dir.Write("big.Hlp", NumberedLines(1, 400000));
  std::vector<uint8_t> buffer(HelpTextBufferSize);
  TextFile file;
  OpenMappedAndReadTheFirstLine(file, name, buffer);
  std::string line;
  SkipTextLines(file, 99998);
  ASSERT_NE(file.map, nullptr) << "the skip ran over the mapping";
  ReleaseTextMapping(file);
  EXPECT_EQ(file.map, nullptr);
  ASSERT_TRUE(ReadTextLine(file, line));
  EXPECT_EQ(line, "x100000");
  SkipTextLines(file, 200000);
  EXPECT_NE(file.map, nullptr) << "mapped again for the next skip";
  ASSERT_TRUE(ReadTextLine(file, line));
  EXPECT_EQ(line, "x300001");
  ReleaseTextMapping(file);
  SkipTextLines(file, 99998);
  ASSERT_TRUE(ReadTextLine(file, line));
  EXPECT_EQ(line, "x400000");
  EXPECT_FALSE(ReadTextLine(file, line));
  CloseTextFile(file);
}

// A skip that ends over the mapping leaves the line it stopped at in the buffer for the reader, or
// as much of it as the copy takes; the reading goes on whole after it, from either kind of file.
TEST(ByteSource, ASkipThatEndsOverTheMappingLeavesItsLineToTheReader) {
  struct Case {
    size_t length;  // of the line the skip stops at
    const char* eol;
  };
  const Case cases[] = {
      {0, "\r\n"},
      {5, "\r\n"},
      {5, "\r"},
      {5, "\n"},
      {CopyOnLeaving - 2, "\r\n"},
      {CopyOnLeaving - 1, "\r\n"},
      {CopyOnLeaving - 1, "\n"},
      {CopyOnLeaving, "\n"},
      {CopyOnLeaving, "\r\n"},
      {CopyOnLeaving + 1, "\r"},
      {3 * CopyOnLeaving, "\r\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string eol = c.eol;
    SCOPED_TRACE(std::to_string(c.length) + " bytes, line end " + testing::PrintToString(eol));
    // A lone CR ends a line of a DOS file only: its other lines end in CR LF.
    const std::string other = eol == "\n" ? "\n" : "\r\n";
    std::string bytes;
    for (int i = 0; i < 80000; i++) bytes += "plain line " + std::to_string(i) + other;
    const std::string stop = "#" + std::string(c.length > 0 ? c.length - 1 : 0, 'y');
    bytes += (c.length > 0 ? stop : "") + eol + "#after" + other + "last" + other;
    std::vector<uint8_t> buffer(HelpTextBufferSize);
    TextFile file;
    ASSERT_FALSE(OpenTextFile(file, dir.Write("s.Hlp", bytes), buffer.data(), buffer.size()));
    ASSERT_GT(file.mapLimit, 0u);
    SkipTextLines(file, 80000);
    ASSERT_NE(file.map, nullptr) << "the skip ran over the mapping";
    std::string line;
    ASSERT_TRUE(ReadTextLine(file, line));
    EXPECT_EQ(line, (c.length > 0 ? stop : "").substr(0, MaxLineLength));
    ASSERT_TRUE(ReadTextLine(file, line));
    EXPECT_EQ(line, "#after");
    ASSERT_TRUE(ReadTextLine(file, line));
    EXPECT_EQ(line, "last");
    EXPECT_FALSE(ReadTextLine(file, line));
    CloseTextFile(file);
  }
}

TEST(ByteSource, AFileThatGrowsWhileReadIsReadOnPastItsMapping) {
  TempDir dir;
  const std::string name = dir.Write("grow.Hlp", NumberedLines(1, 200000));
  std::vector<uint8_t> buffer(HelpTextBufferSize);
  TextFile file;
  ASSERT_NO_FATAL_FAILURE(OpenMappedAndReadTheFirstLine(file, name, buffer));
  std::string line;
  FILE* f = std::fopen(name.c_str(), "ab");
  std::fputs("##New\r\nlast\r\n", f);
  std::fclose(f);
  EXPECT_EQ(SkipLinesUntil(file, LineBeginningWith('#'), 1000000), 199999);
  ASSERT_TRUE(ReadTextLine(file, line));
  EXPECT_EQ(line, "##New");
  SkipTextLines(file, 1);
  EXPECT_TRUE(AtEndOfText(file));
  CloseTextFile(file);
}

// A window of the mapping that cannot be mapped (no address space is left) leaves the reading
// where it was: it goes on from there, through the buffer.
TEST(ByteSource, ReadingGoesOnFromWhereItWasWhenAWindowCannotBeMapped) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own mappings need the address space this takes away";
#endif
  TempDir dir;
  const int lines = 1200000;  // about 10 MiB: three windows
  const std::string name = dir.Write("w.Hlp", NumberedLines(1, lines));
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::vector<uint8_t> buffer(HelpTextBufferSize);
    TextFile file;
    if (OpenTextFile(file, name, buffer.data(), buffer.size())) _exit(2);
    SkipTextLines(file, 500000);  // into the second window
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm || std::fscanf(statm, "%ld", &pages) != 1) _exit(2);
    std::fclose(statm);
    // Less room than is taken now, without the window (4 MiB) and the next one (2 MiB or more):
    // nothing more can be mapped, whether the window goes first or not.
    const rlim_t room = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) - (3 << 20);
    struct rlimit limit = {room, room};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    SkipTextLines(file, 600000);  // past the second window
    std::string line;
    if (!ReadTextLine(file, line) || line != "x1100001") _exit(3);
    long n = 1100001;
    while (ReadTextLine(file, line)) {
      if (line != "x" + std::to_string(++n)) _exit(4);
    }
    _exit(n != lines ? 5 : file.mapLimit != 0 ? 6 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no test, 3: the wrong line after the skip, 4: a wrong line after it, "
                                       "5: the wrong count, or still mapped";
}

TEST(ByteSource, AFileThatShrinksWhileReadEndsItsText) {
  TempDir dir;
  const int lines = 200000;
  for (int cut : {0, 100000, 150000}) {
    SCOPED_TRACE("cut to " + std::to_string(cut) + " bytes");
    const std::string name = dir.path + "/shrink.Hlp";
    std::vector<uint8_t> buffer(HelpTextBufferSize);
    TextFile file;
    ASSERT_NO_FATAL_FAILURE(OpenMappedAndShrink(file, name, lines, cut, buffer));
    std::string line;
    // Whatever the skip counts of what is left, it ends the text without a fault.
    EXPECT_LT(SkipLinesUntil(file, LineBeginningWith('#'), 1000000), lines);
    EXPECT_EQ(file.mapLimit, 0u) << "the lost pages were read: the mapping is given up";
    EXPECT_TRUE(AtEndOfText(file));
    EXPECT_FALSE(ReadTextLine(file, line));
    CloseTextFile(file);
    ASSERT_NO_FATAL_FAILURE(OpenMappedAndShrink(file, name, lines, cut, buffer));
    SkipTextLines(file, lines);
    EXPECT_TRUE(AtEndOfText(file));
    CloseTextFile(file);
  }
}

// A SIGBUS that no fault in the mapping raised (one sent by a process) is not the reader's: it takes
// the action it had before the reader caught its own, default or handler, once for each time it is sent.
int gOtherBusCalls = 0;
void CountOtherBus(int) { gOtherBusCalls++; }

void SendBus(bool queued) {
  if (queued) {
    sigqueue(getpid(), SIGBUS, sigval{7});
  } else {
    kill(getpid(), SIGBUS);
  }
}

TEST(ByteSourceDeathTest, ASentBusErrorTakesItsOwnCourseOnceAFileIsMapped) {
  // Each case in a fresh process: the reader catches SIGBUS once for the whole program.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  const std::string name = dir.Write("sent.Hlp", NumberedLines(1, 200000));
  for (bool queued : {false, true}) {
    SCOPED_TRACE(queued ? "sigqueue" : "kill");
    EXPECT_EXIT(
        {
          signal(SIGBUS, SIG_DFL);
          std::vector<uint8_t> buffer(HelpTextBufferSize);
          TextFile file;
          OpenMappedAndReadTheFirstLine(file, name, buffer);
          SkipTextLines(file, 100000);  // the skip ran over the mapping
          SendBus(queued);
          _exit(0);
        },
        testing::KilledBySignal(SIGBUS), "");
    EXPECT_EXIT(
        {
          signal(SIGBUS, [](int) { _exit(42); });  // as the terminal's handler: gives the screen back, ends
          std::vector<uint8_t> buffer(HelpTextBufferSize);
          TextFile file;
          OpenMappedAndReadTheFirstLine(file, name, buffer);
          SendBus(queued);
          _exit(0);
        },
        testing::ExitedWithCode(42), "");
  }
  // A handler that lets the program go on is called for each signal, and a fault in the mapping is
  // still the reader's afterwards.
  EXPECT_EXIT(
      {
        signal(SIGBUS, CountOtherBus);
        std::vector<uint8_t> buffer(HelpTextBufferSize);
        TextFile file;
        OpenMappedAndReadTheFirstLine(file, name, buffer);
        SendBus(false);
        SendBus(true);
        if (gOtherBusCalls != 2) _exit(3);
        if (truncate(name.c_str(), 4096) != 0) _exit(4);
        SkipTextLines(file, 200000);
        _exit(AtEndOfText(file) && file.mapLimit == 0 && gOtherBusCalls == 2 ? 0 : 5);
      },
      testing::ExitedWithCode(0), "");
}

TEST(ByteSource, OpenFailureNamesTheFile) {
  uint8_t buffer[64];
  TextFile file;
  TempDir dir;
  std::string plain = dir.Write("plain", "x");
  FileError failure = OpenTextFile(file, plain + "/x.Hlp", buffer, sizeof buffer);
  EXPECT_EQ(failure.number, 3);
  EXPECT_EQ(failure.where, "open " + plain + "/x.Hlp");
  failure = OpenTextFile(file, dir.path + "/missing.Hlp", buffer, sizeof buffer);
  EXPECT_EQ(failure.number, 2);
  EXPECT_EQ(failure.where, "open " + dir.path + "/missing.Hlp");
}

TEST(ByteSource, ReadErrorEndsTheTextAndIsKept) {
  TempDir dir;
  uint8_t buffer[64];
  // A directory is no text file; the memory of the reading process at address 0 opens and cannot be read.
  TextFile file;
  FileError failure = OpenTextFile(file, dir.path, buffer, sizeof buffer);
  EXPECT_EQ(failure.number, 5);
  EXPECT_EQ(failure.where, "open " + dir.path);
  ASSERT_FALSE(OpenTextFile(file, "/proc/self/mem", buffer, sizeof buffer));
  EXPECT_TRUE(AtEndOfText(file));
  EXPECT_EQ(file.error.number, 101);
  EXPECT_EQ(file.error.where, "read /proc/self/mem");
  std::string line = "x";
  EXPECT_FALSE(ReadTextLine(file, line));
  EXPECT_EQ(line, "");
  CloseTextFile(file);
}

}  // namespace
