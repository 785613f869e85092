/*
 * Checks the private-group rule against made-up user and group files, so the answers don't depend
 * on the accounts of the machine running it. One table of group and owner pairs is run over the
 * same two files, then each file is left out in turn.
 */
#include "shared/settingsfile.h"

#include <gtest/gtest.h>

#include <string>

#include "shared/file_testing.h"

namespace {

using SettingsFileTest = TempDirTest;

TEST_F(SettingsFileTest, AGroupIsItsOwnersAloneOnlyWhenNoOtherUserCanBeInIt) {
  WriteFile("passwd",
            "root:x:0:0:root:/root:/bin/sh\n"
            "alice:x:1000:1000::/home/alice:/bin/sh\n"
            "bob:x:1001:1001::/home/bob:/bin/sh\n"
            "carol:x:1002:1003::/home/carol:/bin/sh\n"
            "dave:x:1004:1004::/home/dave:/bin/sh\n"
            "erin:x:1005:100::/home/erin:/bin/sh\n"
            "frank:x:1006:1006::/home/frank:/bin/sh\n"
            "henry:x:1008:1008::/home/henry:/bin/sh\n"
            "ivy:x:1009:1008::/home/ivy:/bin/sh\n");
  // Ivy starts in henry's group 1008 but isn't listed here, so only the user file gives her away.
  // Frank's group 1006 has no line at all.
  WriteFile("group",
            "root:x:0:\n"
            "users:x:100:alice,erin\n"
            "alice:x:1000:\n"
            "bob:x:1001:bob\n"
            "studio:x:1003:\n"
            "dave:x:1004:erin\n"
            "henry:x:1008:\n");
  struct Case {
    const char* what;
    gid_t gid;
    uid_t owner;
    bool alone;
  } cases[] = {
      {"the owner's private group", 1000, 1000, true},
      {"a private group that lists its owner", 1001, 1001, true},
      {"the group only the owner starts in, named otherwise", 1003, 1002, true},
      {"root's group", 0, 0, true},
      {"a private group that lists another user", 1004, 1004, false},
      {"a group the owner is listed in but does not start in", 100, 1000, false},
      {"the owner's group that lists another user", 100, 1005, false},
      {"a group another user starts in too", 1008, 1008, false},
      {"a group the group file lacks", 1006, 1006, false},
      {"an owner the user file lacks", 1000, 4000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // For group 1004, dave passes the user file, since nobody else starts there, but the listed
    // member erin makes the result false.
    EXPECT_EQ(GroupIsOwnersAloneIn("passwd", "group", c.gid, c.owner), c.alone);
  }
  // This pair is true in the table, so false here can only come from the file that can't be
  // opened.
  EXPECT_FALSE(GroupIsOwnersAloneIn("missing", "group", 1000, 1000));
  EXPECT_FALSE(GroupIsOwnersAloneIn("passwd", "missing", 1000, 1000));
}

}  // namespace
