/*
 * Runs whole-file replacement and piecewise new files against a real file system, in a working
 * directory that starts out empty. A typical test sets up names, modes or links, makes one
 * replacement through a small helper, then compares contents, mode bits and the directory listing,
 * so that a temporary file left behind shows up as an extra entry. Cases that drop privileges,
 * lower the file size limit or fill a file system run in a child process. There the error number
 * comes back as the exit status or as text on standard error, while the parent keeps its own
 * rights and looks at what is left on disk.
 */
#include "shared/replacefile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "shared/file_testing.h"

namespace {

using ReplaceFileTest = TempDirTest;
using ReplaceFileDeathTest = TempDirTest;


// Passes no rule and asks for no status, so the mode bits the tests see come from the replacement
// alone.
FileError Replace(const std::string& name, std::string_view bytes, bool sync = false) {
  return ReplaceFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), sync);
}

// Uses lstat, so a link is reported as a link and not as the file it leads to; the link tests
// depend on that. A missing name records a failure and gives an all-zero status, and the test goes
// on.
struct stat StatOf(const std::string& name) {
  struct stat st {};
  if (lstat(name.c_str(), &st) != 0) ADD_FAILURE() << "no " << name;
  return st;
}


// The temporary file starts with the narrow mode mkostemp gives it, so the usual mode has to be
// set on it explicitly. Mask 022 must give 0644, 077 gives 0600 and 0 gives 0666.
TEST_F(ReplaceFileTest, NewFileGetsTheUsualModeLessTheUmask) {
  for (mode_t mask : {mode_t(022), mode_t(077), mode_t(0)}) {
    SCOPED_TRACE(mask);
    mode_t before = umask(mask);
    FileError failure = Replace("new.Hdx", "bytes");
    // The umask belongs to the whole process and a failed ASSERT leaves the test at once, so it is
    // put back before the first check.
    umask(before);
    ASSERT_FALSE(failure) << failure.where;
    EXPECT_EQ(StatOf("new.Hdx").st_mode & 07777, 0666 & ~mask);
    EXPECT_EQ(ReadFile("new.Hdx"), "bytes");
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"new.Hdx"});
    // Without this the next round would replace an existing file and take over its mode instead of
    // working one out from the umask.
    ASSERT_EQ(unlink("new.Hdx"), 0);
  }
}

TEST_F(ReplaceFileTest, ReplacedFileKeepsItsModeOwnerAndGroup) {
  WriteFile("Demo.Hdx", "old");
  // The group has no execute bit in 02741, so Linux keeps the set-group bit through the chown
  // below and the old file still has this mode when it is replaced.
  ASSERT_EQ(chmod("Demo.Hdx", 02741), 0);
  bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown("Demo.Hdx", 1234, 5678), 0);
  }
  // A rewrite in place would keep the inode. The old and new files exist side by side until the
  // rename, so their numbers cannot be the same.
  ino_t oldInode = StatOf("Demo.Hdx").st_ino;
  FileError failure = Replace("Demo.Hdx", "new", true);
  ASSERT_FALSE(failure) << failure.where;
  struct stat st = StatOf("Demo.Hdx");
  EXPECT_NE(st.st_ino, oldInode) << "a new file was renamed over the old one";
  EXPECT_EQ(st.st_mode & 07777, 02741u);
  if (root) {
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
  }
  EXPECT_EQ(ReadFile("Demo.Hdx"), "new");
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"Demo.Hdx"});
}

// The target is the entry found on disk, so the rename goes over GARDEN.HDX and the old spelling
// survives.
TEST_F(ReplaceFileTest, AFileSpelledInAnotherCaseIsReplacedAndNoNewOneMade) {
  WriteFile("GARDEN.HDX", "old");
  FileError failure = Replace("GARDEN.Hdx", "new");
  ASSERT_FALSE(failure) << failure.where;
  EXPECT_EQ(ReadFile("GARDEN.HDX"), "new");
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"GARDEN.HDX"});
}

// The chain is resolved to its end before the temporary name is formed, so the new file is made
// inside real and renamed there, and neither link is touched.
TEST_F(ReplaceFileTest, LinksAreWrittenThrough) {
  ASSERT_EQ(mkdir("real", 0755), 0);
  WriteFile("real/Quendrix.QX", "old");
  ASSERT_EQ(chmod("real/Quendrix.QX", 0640), 0);
  ASSERT_EQ(symlink("real/Quendrix.QX", "first"), 0);
  ASSERT_EQ(symlink("first", "Quendrix.QX"), 0);  // a link to a link
  FileError failure = Replace("Quendrix.QX", "new");
  ASSERT_FALSE(failure) << failure.where;
  EXPECT_TRUE(S_ISLNK(StatOf("Quendrix.QX").st_mode)) << "the link stays a link";
  EXPECT_TRUE(S_ISLNK(StatOf("first").st_mode));
  EXPECT_EQ(ReadFile("real/Quendrix.QX"), "new");
  EXPECT_EQ(StatOf("real/Quendrix.QX").st_mode & 07777, 0640u);
  EXPECT_EQ(DirectoryEntries(), (std::vector<std::string>{"Quendrix.QX", "first", "real"}));
  EXPECT_EQ(DirectoryEntries("real"), std::vector<std::string>{"Quendrix.QX"}) << "no temporary file is left";
}

// The dangling links and the loop fail when the link is resolved; the others get as far as opening
// the target and are refused there. Both ways must give 5 with the name as the caller spelled it,
// not the resolved one.
TEST_F(ReplaceFileTest, WhatIsNoRegularFileIsRefusedAndLeftAsItWas) {
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  ASSERT_EQ(mkdir("dir", 0755), 0);
  ASSERT_EQ(symlink("pipe", "to-pipe"), 0);
  ASSERT_EQ(symlink("/dev/null", "to-null"), 0);
  ASSERT_EQ(symlink("/dev/full", "to-full"), 0);
  ASSERT_EQ(symlink("dir", "to-dir"), 0);
  ASSERT_EQ(symlink("missing", "dangling"), 0);
  // The directory this link points into exists, so a create that followed the link would succeed
  // and leave an entry in dir.
  ASSERT_EQ(symlink("dir/missing", "dangling-in-dir"), 0);
  ASSERT_EQ(symlink("loop", "loop"), 0);
  const std::vector<std::string> before = DirectoryEntries();
  for (const char* name :
       {"pipe", "dir", "to-pipe", "to-null", "to-full", "to-dir", "dangling", "dangling-in-dir", "loop"}) {
    SCOPED_TRACE(name);
    FileError failure = Replace(name, "bytes");
    EXPECT_EQ(failure.number, 5);
    EXPECT_EQ(failure.where, std::string("open ") + name);
  }
  EXPECT_EQ(DirectoryEntries(), before) << "nothing is created, a dangling link's target least of all";
  EXPECT_TRUE(DirectoryEntries("dir").empty());
  EXPECT_TRUE(S_ISFIFO(StatOf("pipe").st_mode));
  // When the tests run as root, a rename through to-null would have put a regular file in the
  // device's place.
  EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));
}

TEST_F(ReplaceFileDeathTest, AFileTheUserMayNotWriteIsRefusedAsARewriteWouldBe) {
  WriteFile("Demo.Hdx", "old");
  ASSERT_EQ(chmod("Demo.Hdx", 0444), 0);
  // Anyone may create and rename here, so the refusal can only come from opening the old file for
  // writing.
  ASSERT_EQ(chmod(".", 0777), 0);
  GiveToUser("Demo.Hdx");
  EXPECT_EXIT(
      {
        BecomeUser();
        std::exit(Replace("Demo.Hdx", "new").number);
      },
      testing::ExitedWithCode(5), "");
  EXPECT_EQ(ReadFile("Demo.Hdx"), "old");
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"Demo.Hdx"});
}

// No temporary file can be made here, so the 21 old bytes are overwritten by 3 and the rest cut
// off by truncation. The same inode and the unchanged 0646 show that no new file was involved.
TEST_F(ReplaceFileDeathTest, InADirectoryTheUserMayNotWriteTheFileIsRewrittenInPlace) {
  WriteFile("Demo.Hdx", "the old, longer index");
  ASSERT_EQ(chmod("Demo.Hdx", 0646), 0);
  GiveToUser("Demo.Hdx");
  ASSERT_EQ(chmod(".", 0555), 0);
  ino_t inode = StatOf("Demo.Hdx").st_ino;
  EXPECT_EXIT(
      {
        BecomeUser();
        std::exit(Replace("Demo.Hdx", "new", true).number);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile("Demo.Hdx"), "new");
  EXPECT_EQ(StatOf("Demo.Hdx").st_ino, inode);
  EXPECT_EQ(StatOf("Demo.Hdx").st_mode & 07777, 0646u);
  EXPECT_EXIT(
      {
        BecomeUser();
        std::exit(Replace("Other.Hdx", "new").number);
      },
      testing::ExitedWithCode(5), "")
      << "a new file cannot be made there either";
  // Of the 6 new bytes 2 fit under the limit. The 3 old bytes were kept beforehand, so the first 2
  // are put back and the third was never overwritten.
  EXPECT_EXIT(
      {
        BecomeUser();
        LimitFileSize(2);
        FileError failure = Replace("Demo.Hdx", "longer");
        std::exit(failure.where == "write Demo.Hdx" ? failure.number : 1);
      },
      testing::ExitedWithCode(101), "")
      << "a failed write in place is reported";
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"Demo.Hdx"});
}

TEST_F(ReplaceFileDeathTest, AWritePastTheFileSizeLimitLeavesTheOldFileWholeAndNoTemporary) {
  WriteFile("Demo.Hdx", "old");
  // With 0 the first write fails outright; with 5 it is cut to 5 of the 14 bytes, and the failure
  // comes when the loop tries to write the rest.
  for (rlim_t limit : {rlim_t(0), rlim_t(5)}) {
    SCOPED_TRACE(limit);
    EXPECT_EXIT(
        {
          LimitFileSize(limit);
          FileError failure = Replace("Demo.Hdx", "more than five", true);
          std::exit(failure.where == "write Demo.Hdx" ? failure.number : 1);
        },
        testing::ExitedWithCode(101), "");
    EXPECT_EQ(ReadFile("Demo.Hdx"), "old");
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"Demo.Hdx"});
    EXPECT_EXIT(
        {
          LimitFileSize(limit);
          std::exit(Replace("New.Hdx", "more than five").number);
        },
        testing::ExitedWithCode(101), "");
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"Demo.Hdx"}) << "no new file is left short";
  }
}

TEST_F(ReplaceFileDeathTest, AFailedRewriteInPlaceLeavesTheOldFileWhole) {
  // In a directory the user may not write, a file the user may write (another user's, when the
  // tests run as root) is rewritten in place, and every write there fails.
  struct Case {
    const char* what;
    std::string old;
    std::string next;
    rlim_t limit;
    // When false, only ReplaceFile's own ignoring of the signal lets the child live to report 101.
    bool signalIgnored;  // SIGXFSZ ignored, or its default: the end of the program
  } cases[] = {
      {"no byte may be written (ulimit -f 0)", "the old index", "a new and longer index", 0, true},
      {"the limit cuts the write short", "the old index", "a new and longer index", 4, true},
      {"the limit's signal is not ignored", "the old index", "a new and longer index", 4, false},
      {"a shorter file cut short", "the old and longer index", "a new one", 3, true},
      {"a longer file cut past the old end", "old", "a new and longer index", 5, true},
  };
  // The limit still holds while the old bytes are put back. In the fourth case 9 of 24 bytes are
  // kept and 3 are overwritten; putting back stops after those 3, which is enough. In the last, 5
  // bytes land on a 3-byte file; the 3 are restored and truncation drops the other 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous round left the directory closed to writing.
    ASSERT_EQ(chmod(".", 0755), 0);
    WriteFile("Demo.Hdx", c.old);
    ASSERT_EQ(chmod("Demo.Hdx", 0666), 0);
    ASSERT_EQ(chmod(".", 0555), 0);
    EXPECT_EXIT(
        {
          BecomeUser();
          LimitFileSize(c.limit, c.signalIgnored);
          FileError failure = Replace("Demo.Hdx", c.next, true);
          std::exit(failure.where == "write Demo.Hdx" ? failure.number : 1);
        },
        testing::ExitedWithCode(101), "");
    EXPECT_EQ(ReadFile("Demo.Hdx"), c.old);
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"Demo.Hdx"});
  }
}

// Mode 0222 fails the read-write open but passes the write-only one, so the file counts as
// writable yet unreadable. The refusal then comes before the first byte is written.
TEST_F(ReplaceFileDeathTest, AFileThatCannotBeReadIsNotRewrittenInPlace) {
  WriteFile("Demo.Hdx", "the old index");
  ASSERT_EQ(chmod("Demo.Hdx", 0222), 0);
  GiveToUser("Demo.Hdx");
  ASSERT_EQ(chmod(".", 0555), 0);
  EXPECT_EXIT(
      {
        BecomeUser();
        FileError failure = Replace("Demo.Hdx", "new");
        std::exit(failure.where == "open Demo.Hdx" ? failure.number : 1);
      },
      testing::ExitedWithCode(5), "")
      << "what could not be put back is not overwritten";
  ASSERT_EQ(chmod("Demo.Hdx", 0644), 0);
  EXPECT_EQ(ReadFile("Demo.Hdx"), "the old index");
}

// The filler takes all the free space, so 32 KB of new text cannot fit. With 3 inodes the
// temporary file cannot be created, and the 13 old bytes are put back into space the file already
// has; with 16 it is created, fails to grow and is removed.
TEST_F(ReplaceFileDeathTest, OnAFullFileSystemTheOldFileStaysWhole) {
  if (!SmallFileSystemsCanBeMounted()) GTEST_SKIP() << "a small file system of the test's own needs root";
  struct Case {
    const char* what;
    int inodes;  // the file system's root, the old file and the filler, and room for more or not
  } cases[] = {
      {"no room for one more file: rewritten in place", 3},
      {"a new file beside it that cannot grow", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The child tells on standard error what the replacement gave and what the file system then holds.
    EXPECT_EXIT(
        {
          if (!MountSmallFileSystem(64 << 10, c.inodes)) std::_Exit(98);
          WriteFile("Demo.Hdx", "the old index");
          int filler = open("filler", O_WRONLY | O_CREAT, 0644);
          std::string block(4096, 'f');
          while (write(filler, block.data(), block.size()) > 0) {
          }
          close(filler);
          FileError failure = Replace("Demo.Hdx", std::string(32 << 10, 'n'), true);
          std::string entries;
          for (const std::string& name : DirectoryEntries()) entries += " " + name;
          std::fprintf(stderr, "%d %s; %s;%s\n", failure.number, failure.where.c_str(), ReadFile("Demo.Hdx").substr(0, 40).c_str(),
                       entries.c_str());
          std::exit(0);
        },
        testing::ExitedWithCode(0), "^101 write Demo\\.Hdx; the old index; Demo\\.Hdx filler\n");
  }
}

// For ARuleTakesBitsAwayThroughTheDescriptorBeforeTheNameIsTaken: the mode the file had when it took its name.
mode_t gModeAtRename = 0;

// The hook is a plain function pointer and can carry no state, hence the global. A missing target
// gives 0, which cannot pass for the expected mode.
void NoteModeAtRename(const std::string& target) {
  struct stat st {};
  gModeAtRename = lstat(target.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Names the bits to clear, not the mode to end with: 0666 becomes 0644.
mode_t TakeWriteFromGroupAndOthers(const struct stat&) { return S_IWGRP | S_IWOTH; }

TEST_F(ReplaceFileTest, ARuleTakesBitsAwayThroughTheDescriptorBeforeTheNameIsTaken) {
  WriteFile("Demo.Hdx", "old");
  ASSERT_EQ(chmod("Demo.Hdx", 0666), 0);
  // With a umask of 022 the new file would be 0644 even without the rule.
  mode_t before = umask(0);
  ReplaceFileRenamedHook = NoteModeAtRename;
  struct stat written {};
  const std::string bytes = "new";
  FileError replaced = ReplaceFile("Demo.Hdx", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false,
                                   TakeWriteFromGroupAndOthers, &written);
  struct stat created {};
  FileError made = ReplaceFile("New.Hdx", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false,
                               TakeWriteFromGroupAndOthers, &created);
  // Cleared before the first ASSERT, so that a failure here does not leave the hook set for later
  // tests.
  ReplaceFileRenamedHook = nullptr;
  umask(before);
  ASSERT_FALSE(replaced) << replaced.where;
  ASSERT_FALSE(made) << made.where;
  // Each rename overwrites the noted mode, so this is the one New.Hdx had.
  EXPECT_EQ(gModeAtRename, 0644u) << "already so when it took the name";
  for (const char* name : {"Demo.Hdx", "New.Hdx"}) {
    SCOPED_TRACE(name);
    struct stat st = StatOf(name);
    const struct stat& told = std::string(name) == "Demo.Hdx" ? written : created;
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(told.st_ino, st.st_ino) << "the status told is the written file's";
    EXPECT_EQ(told.st_mode, st.st_mode);
    EXPECT_EQ(told.st_uid, st.st_uid);
  }
}

// Writes text to path as a NewFile in two pieces; finish decides whether it is put in place.
FileError WriteNewFile(const std::string& path, std::string_view text, bool finish) {
  NewFile file;
  // A failed start has no open descriptor and no temporary file, so nothing is abandoned here.
  if (FileError failure = StartNewFile(path, file)) return failure;
  size_t half = text.size() / 2;
  FileError failure = AppendToNewFile(file, text.data(), half);
  if (!failure) failure = AppendToNewFile(file, text.data() + half, text.size() - half);
  // A failed append leaves the file open and on disk, so the caller has to abandon it;
  // FinishNewFile cleans up after its own failures. Abandoning on purpose returns no error.
  if (failure || !finish) {
    AbandonNewFile(file);
    return failure;
  }
  return FinishNewFile(file);
}

TEST_F(ReplaceFileTest, ANewFileTakesThePlaceOfItsPathOnlyWhenFinished) {
  WriteFile("page.html", "old");
  ASSERT_EQ(chmod("page.html", 0604), 0);
  WriteFile("target", "kept");
  ASSERT_EQ(symlink("target", "link.html"), 0);
  WriteFile("Other.HTML", "other spelling");

  EXPECT_FALSE(WriteNewFile("page.html", "abandoned", false));
  EXPECT_EQ(ReadFile("page.html"), "old");
  ASSERT_FALSE(WriteNewFile("page.html", "new text", true));
  EXPECT_EQ(ReadFile("page.html"), "new text");
  EXPECT_EQ(StatOf("page.html").st_mode & 07777, 0604) << "the old file's permission bits";

  // The link itself is not a regular file, so its mode is not taken over, and the rename replaces
  // the directory entry without looking at target.
  ASSERT_FALSE(WriteNewFile("link.html", "in the link's place", true));
  EXPECT_TRUE(S_ISREG(StatOf("link.html").st_mode)) << "the link is replaced, not followed";
  EXPECT_EQ(ReadFile("target"), "kept");

  ASSERT_FALSE(WriteNewFile("other.html", "spelled so", true));
  EXPECT_EQ(ReadFile("Other.HTML"), "other spelling") << "no name is looked up in another case";
  EXPECT_EQ(DirectoryEntries(), (std::vector<std::string>{"Other.HTML", "link.html", "other.html", "page.html", "target"}));
}

// The caller gets the translated number 3, while the raw errno stays in the file for a more exact
// message.
TEST_F(ReplaceFileTest, ANewFileInAMissingDirectoryFailsWithTheReason) {
  NewFile file;
  FileError failure = StartNewFile("nowhere/page.html", file);
  EXPECT_EQ(failure.number, 3);
  EXPECT_EQ(file.err, ENOENT);
}

// The first piece is 7 bytes, so the limit of 5 already stops the first append. Unlike
// ReplaceFile, these calls leave the handling of SIGXFSZ as the process has it.
TEST_F(ReplaceFileDeathTest, ANewFileCutShortByTheFileSizeLimitLeavesThePathAsItWas) {
  WriteFile("page.html", "old");
  EXPECT_EXIT(
      {
        LimitFileSize(5);
        FileError failure = WriteNewFile("page.html", "more than five", true);
        std::exit(failure.where == "write page.html" ? failure.number : 1);
      },
      testing::ExitedWithCode(101), "");
  EXPECT_EQ(ReadFile("page.html"), "old");
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"page.html"});
}

}  // namespace
