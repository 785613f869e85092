/*
 * Tries the file test on real entries of a temporary directory and the line tests on a table of
 * strings. Around the file tests it also checks that errno is kept and no descriptor stays open.
 */
#include "shared/helpsource.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "shared/file_testing.h"

namespace {

// Counts "." and ".." and the descriptor of the listing itself too, so a result means something
// only against another one taken the same way. Needs Linux's /proc.
int OpenDescriptors() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (readdir(d)) n++;
  closedir(d);
  return n;
}

TEST(HelpSource, FileExists) {
  TempDirectory temp(DirUse::Stay);
  const std::string dir = temp.path;
  std::string file = dir + "/Demo.Hlp";
  WriteFile(file, "");
  std::string fifo = dir + "/pipe";
  // Nobody writes to this pipe, so a plain blocking open for reading would hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  struct Case {
    std::string name;
    bool exists;
  };
  const std::vector<Case> cases = {
      {file, true},
      {dir + "/demo.hlp", true},  // found without regard to case
      {dir + "/Missing.Hlp", false},
      {dir + "/no/Demo.Hlp", false},
      {file + "/x", false},
      {dir, false},  // a directory is not a file
      {"", false},
      {fifo, false},  // only a regular file is a file, and nothing waits for a writer
  };
  int before = OpenDescriptors();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errno = 4711;
    EXPECT_EQ(FileExists(c.name), c.exists);
    EXPECT_EQ(errno, 4711) << "the test leaves no error behind";
  }
  EXPECT_EQ(OpenDescriptors(), before) << "every file opened by the test is closed";
}

TEST(HelpSource, LineKinds) {
  struct Case {
    std::string line;
    bool header, end;
    std::string name;  // without the filling spaces
  };
  // "#Topic" gives "opic" and "#!x" gives "x": the second character is dropped whatever it is.
  const std::vector<Case> cases = {
      {"##Keys", true, false, "Keys"},
      {"#Topic", true, false, "opic"},
      {"#", true, false, ""},
      {"##", true, false, ""},
      {"## Two words", true, false, " Two words"},
      {"#!x", true, false, "x"},
      {"##" + std::string(98, 'n'), true, false, std::string(30, 'n')},
      {"", false, false, ""},
      {" ##Keys", false, false, ""},
      {"!#", false, true, ""},
      {"!# ", false, false, ""},
      {" !#", false, false, ""},
      {"!", false, false, ""},
      {"!#!#", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.line + "\"");
    EXPECT_EQ(IsTopicHeader(c.line), c.header);
    EXPECT_EQ(IsTopicEnd(c.line), c.end);
    if (c.header) {
      std::string expected = c.name;
      // The 98 letters of the long row are expected as 30, so this only fills the shorter names.
      expected.resize(30, ' ');
      EXPECT_EQ(TopicHeaderName(c.line), expected);
    }
  }
}

}  // namespace
