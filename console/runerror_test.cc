#include "console/runerror.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <new>

#include "console/scripted_backend.h"
#include "shared/fileerror.h"

namespace {

// What the programs do at their edge with a failure the formats library reports.
[[noreturn]] void StopOn(const FileError& failure) { RunError(failure.number, failure.where); }

TEST(RunErrorDeathTest, WritesTheLineAndExitsWithTheNumber) {
  ScriptedConsole con;
  EXPECT_EXIT(RunError(101, "write Quendrix.QX"), testing::ExitedWithCode(101),
              "^Runtime error 101 at write Quendrix\\.QX\\.\n$");
}

TEST(RunErrorDeathTest, AFileErrorNamesTheOperationAndFile) {
  ScriptedConsole con;
  EXPECT_EXIT(StopOn(ErrnoFileError(ENOENT, "open", "Foo.Hdx")), testing::ExitedWithCode(2),
              "^Runtime error 2 at open Foo\\.Hdx\\.\n$");
  EXPECT_EXIT(StopOn(ErrnoFileError(ENOENT, "open", "/no-such-dir-here/Foo.Hdx")), testing::ExitedWithCode(3),
              "Runtime error 3 at open /no-such-dir-here/Foo.Hdx\\.");
  EXPECT_EXIT(StopOn(ErrnoFileError(EACCES, "chdir", "/root")), testing::ExitedWithCode(5),
              "^Runtime error 5 at chdir /root\\.\n$");
}

TEST(RunErrorDeathTest, NoByteOfTheLocationActsOnTheTerminal) {
  ScriptedConsole con;
  // A picture directory that would set the terminal's title, a stem with a C1 CSI and a
  // name in another character set.
  EXPECT_EXIT(RunError(3, "ChDir \x1B]0;X\x07nodir"), testing::ExitedWithCode(3),
              "^Runtime error 3 at ChDir .x1B]0;X.x07nodir\\.\n$");
  EXPECT_EXIT(StopOn(ErrnoFileError(ENOENT, "open",
                                    "a\x9B"
                                    "2J\xC2\x9B"
                                    "2J.Hdx")),
              testing::ExitedWithCode(2), "^Runtime error 2 at open a.x9B2J.xC2.x9B2J\\.Hdx\\.\n$");
  EXPECT_EXIT(RunError(2, "open caf\xC3\xA9\xFF.Hdx"), testing::ExitedWithCode(2),
              "^Runtime error 2 at open caf\xC3\xA9.xFF\\.Hdx\\.\n$");
}

TEST(RunErrorDeathTest, OutOfMemoryStopsWith203) {
  ScriptedConsole con;
  // The handler itself is called: a real failed allocation is answered by a sanitizer first.
  EXPECT_EXIT(
      {
        InstallOutOfMemoryStop();
        std::new_handler h = std::get_new_handler();
        if (h) h();
      },
      testing::ExitedWithCode(203), "^Runtime error 203 at heap allocation\\.\n$");
}

TEST(RunErrorDeathTest, ExitWithLinesPrintsEachLine) {
  ScriptedConsole con;
  EXPECT_EXIT(ExitWithLines(2, {"first line", "", "third"}, true), testing::ExitedWithCode(2),
              "^first line\n\nthird\n$");
}

TEST(RunErrorTest, ShutdownConsoleSilencesAndGivesTheTerminalBack) {
  ScriptedConsole con;
  Sound(440);
  ShutdownConsole();
  ShutdownConsole();
  EXPECT_EQ(con.backend.events, (std::vector<std::string>{"sound 440", "nosound", "nosound"}));
  EXPECT_EQ(con.backend.shutdowns, 2);
  SetConsoleBackend(nullptr);
  ShutdownConsole();
}

}  // namespace
