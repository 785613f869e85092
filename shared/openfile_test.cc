/*
 * Checks which names OpenRegularFile accepts and the errno it gives for the rest. One set of
 * files, FIFOs, directories and links serves a table of names and flags, and links are judged by
 * what they lead to. A FIFO has to be refused before it is opened, as a blocking open for reading
 * would hang the test with no writer there.
 */
#include "shared/openfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "shared/file_testing.h"

namespace {

using OpenRegularFileTest = TempDirTest;

TEST_F(OpenRegularFileTest, OnlyRegularFilesAndLinksToThemAreOpened) {
  WriteFile("Demo.Hlp", "text");
  ASSERT_EQ(mkfifo("pipe.Hlp", 0600), 0);
  ASSERT_EQ(mkdir("dir.Hlp", 0755), 0);
  ASSERT_EQ(symlink("Demo.Hlp", "link.Hlp"), 0);
  ASSERT_EQ(symlink("/dev/zero", "zero.Hlp"), 0);
  ASSERT_EQ(symlink("pipe.Hlp", "pipelink.Hlp"), 0);
  ASSERT_EQ(symlink("none.Hlp", "dangling.Hlp"), 0);

  struct Case {
    std::string name;
    int flags;
    int error;  // 0 when it opens
  };
  const std::vector<Case> cases = {
      {"Demo.Hlp", O_RDONLY, 0},       {"DEMO.HLP", O_RDONLY, 0},          {"Demo.Hlp", O_RDWR, 0},
      {"link.Hlp", O_RDONLY, 0},       {"pipe.Hlp", O_RDONLY, EACCES},  // never waits for a writer
      {"pipe.Hlp", O_RDWR, EACCES},    {"pipelink.Hlp", O_RDONLY, EACCES}, {"zero.Hlp", O_RDONLY, EACCES},
      {"/dev/null", O_WRONLY, EACCES}, {"dir.Hlp", O_RDONLY, EISDIR},      {"dangling.Hlp", O_RDONLY, ENOENT},
      {"none.Hlp", O_RDONLY, ENOENT},  {"Demo.Hlp/x", O_RDONLY, ENOTDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared so that an error left by the case before cannot pass for this one's.
    errno = 0;
    int fd = OpenRegularFile(c.name, c.flags);
    if (c.error == 0) {
      ASSERT_GE(fd, 0) << "errno " << errno;
      // O_NONBLOCK is set during the open and taken off afterwards; keeping it in the mask shows
      // that it is gone.
      EXPECT_EQ(fcntl(fd, F_GETFL) & (O_NONBLOCK | O_ACCMODE), c.flags) << "blocking, as asked";
      EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
      char buf[8];
      if (c.flags != O_WRONLY) {
        EXPECT_EQ(read(fd, buf, sizeof buf), 4);
      }
      close(fd);
    } else {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(errno, c.error);
    }
  }
}

}  // namespace
