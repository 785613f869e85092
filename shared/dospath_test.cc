/*
 * Runs tables of names through the DOS path functions. The string mappings touch no files; the
 * FindDosName test builds a small tree in its own current directory and looks up each name there
 * without a cache, with a new one and with the same one filled. It needs a file system that tells
 * names apart by case, since both.hlp, Both.Hlp and BOTH.HLP must be three entries.
 */
#include "shared/dospath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "shared/file_testing.h"

namespace {

TEST(DosPath, PosixPathTakesTheNameToItsFirstNulAndMapsBackslashes) {
  struct Case {
    // Strings, not char pointers, because some names hold NUL bytes and must keep their full
    // length.
    std::string dos, posix;
  };
  const std::vector<Case> cases = {
      {"demo", "demo"},
      {"sub\\show.sh", "sub/show.sh"},
      {"\\", "/"},
      {"a\\b\\c", "a/b/c"},
      {"already/posix", "already/posix"},
      {std::string("S\0\0\0\0\0\0\0", 8), "S"},
      {std::string("sub\\x\0tail\\y", 12), "sub/x"},
      {std::string("\0rest", 5), ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    EXPECT_EQ(PosixPath(c.dos), c.posix);
  }
}

TEST(DosPath, HelpStemPathCutsTo12BeforeMapping) {
  // The cut counts the directory too: "sub\" takes 4 of the 12 characters and leaves room for 8
  // letters.
  EXPECT_EQ(HelpStemPath("sub\\ABCDEFGHIJKL"), "sub/ABCDEFGH");
  EXPECT_EQ(HelpStemPath(std::string("S\0\0\0\0\0\0\0", 8)), "S");
  EXPECT_EQ(HelpStemPath("Demo"), "Demo");
  EXPECT_EQ(HelpStemPath("..\\F"), "../F");
  EXPECT_EQ(HelpStemPath("ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKL");
}

TEST(DosPath, DirectoriesMapBackslashesAndEmptyIsTheCurrentDirectory) {
  EXPECT_EQ(PosixPath("..\\F"), "../F");
  EXPECT_EQ(DirectoryPath("\\"), "/");
  EXPECT_EQ(DirectoryPath(""), ".");
  EXPECT_EQ(DirectoryPath("PICS\\GIF\\"), "PICS/GIF/");
  EXPECT_EQ(DirectoryPath("/already/posix"), "/already/posix");
}

TEST(DosPath, ADriveIsALetterAndAColon) {
  // "@" and "[" stand just before "A" and just after "Z", so they catch a letter range that is one
  // too wide.
  const std::pair<const char*, bool> cases[] = {
      {"C:\\PICS", true}, {"d:", true}, {"z:x", true},   {"1:", false}, {":", false},
      {"C", false},       {"", false},  {"\\C:", false}, {"@:", false}, {"[:", false},
  };
  for (const auto& [path, drive] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(NamesDrive(path), drive);
  }
}

using FindDosNameTest = TempDirTest;

TEST_F(FindDosNameTest, NamesAreMatchedWithoutRegardToCase) {
  WriteFile("Demo.Hdx", "");
  WriteFile("GARDEN.HLP", "");
  WriteFile("both.hlp", "");
  WriteFile("Both.Hlp", "");
  // Capitals come before small letters in byte order, so this entry is the answer for a spelling
  // that none of the three has.
  WriteFile("BOTH.HLP", "");
  ASSERT_EQ(mkdir("Pics", 0755), 0);
  ASSERT_EQ(mkdir("Pics/Sub", 0755), 0);
  WriteFile("Pics/Sub/Show.sh", "");
  // C4h and E4h differ by 20h, just as the two cases of an ASCII letter do, so folding beyond A to
  // Z would wrongly match them.
  WriteFile("\xC4.hlp", "");
  // If the look-up followed links, "dangling" would seem missing and the search would return
  // "Dangling", which sorts first.
  ASSERT_EQ(symlink("nowhere", "dangling"), 0);
  WriteFile("Dangling", "");
  const std::string here = dir.path;

  struct Case {
    std::string given, found;
  };
  const std::vector<Case> cases = {
      {"Demo.Hdx", "Demo.Hdx"},  // as spelled
      {"demo.hdx", "Demo.Hdx"},
      {"DEMO.HDX", "Demo.Hdx"},
      {"GARDEN.Hlp", "GARDEN.HLP"},
      {"Both.Hlp", "Both.Hlp"},  // the exact spelling wins over an earlier one
      {"bOTH.hlp", "BOTH.HLP"},  // several match: the first in byte order
      {"pics/sub/show.SH", "Pics/Sub/Show.sh"},
      {"./pics//SUB/show.sh", "./Pics//Sub/Show.sh"},
      {"pics/sub/", "Pics/Sub/"},
      {here + "/PICS/sub/show.sh", here + "/Pics/Sub/Show.sh"},
      {"Missing.Hdx", "Missing.Hdx"},
      {"nodir/demo.hdx", "nodir/demo.hdx"},  // nothing past a part that matches nothing
      {"pics/nodir/show.sh", "Pics/nodir/show.sh"},
      {"\xE4.hlp", "\xE4.hlp"},  // only ASCII letters have a case
      {"dangling", "dangling"},  // a link is an entry even when it leads nowhere
      {"DANGLING", "Dangling"},
      {"", ""},
  };
  // Made after the whole tree is in place, as a directory once listed in the cache is not read
  // again.
  DosNameCache cache;
  for (DosNameCache* listings : {static_cast<DosNameCache*>(nullptr), &cache, &cache}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.given + (listings ? " with listings kept" : ""));
      // A look-up that misses sets errno, so a marker set beforehand shows whether the old value
      // is put back.
      errno = 4711;
      EXPECT_EQ(FindDosName(c.given, listings), c.found);
      EXPECT_EQ(errno, 4711) << "no error is left behind";
    }
  }
}

}  // namespace
