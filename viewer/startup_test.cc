#include "viewer/startup.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/console.h"
#include "console/scripted_backend.h"
#include "shared/file_testing.h"
#include "shared/helpname_testing.h"
#include "shared/topic.h"
#include "viewer/settings.h"
#include "viewer/test_screen.h"
#include "viewer/title.h"

namespace {

// A scripted back end that also notes, at every present, the console window then current
// and the rectangle of light grey background cells the presented screen shows.
struct RecordingBackend : ScriptedBackend {
  using ScriptedBackend::ScriptedBackend;
  void Present(const uint8_t* cells, int cursorColumn, int cursorRow) override {
    ScriptedBackend::Present(cells, cursorColumn, cursorRow);
    // The bounds start inside out, beyond the 80 by 25 screen, so the first grey cell sets all
    // four through min and max.
    int x1 = 81, y1 = 26, x2 = 0, y2 = 0, grey = 0;
    for (int y = 1; y <= 25; y++) {
      for (int x = 1; x <= 80; x++) {
        uint8_t a = cells[((y - 1) * 80 + (x - 1)) * 2 + 1];
        // Bits 4 to 6 of an attribute are the background: 0x71 counts as light grey, 0x1F does
        // not.
        if ((a & 0x70) != 0x70) continue;
        grey++;
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
      }
    }
    std::string shown = grey == 0 ? "none" : Corners(x1, y1, x2, y2);
    // A solid rectangle has as many grey cells as its bounding box. Window 25,13-56,13 needs 32;
    // with a gap the count falls short and the added text makes the comparison fail.
    if (grey != 0 && grey != (x2 - x1 + 1) * (y2 - y1 + 1)) shown += " and more";
    // WindMin and WindMax pack a zero-based column in the low byte and row in the high byte, so
    // 0x184F prints as 80,25.
    events.push_back("present window " +
                     Corners((WindMin & 0xFF) + 1, (WindMin >> 8) + 1, (WindMax & 0xFF) + 1, (WindMax >> 8) + 1) +
                     " grey " + shown);
  }
  static std::string Corners(int x1, int y1, int x2, int y2) {
    return std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) + "," + std::to_string(y2);
  }
  // The present of an effect step: its window, shown as a light grey rectangle on black.
  static std::string StepEvent(int x1, int y1, int x2, int y2) {
    return "present window " + Corners(x1, y1, x2, y2) + " grey " + Corners(x1, y1, x2, y2);
  }
};

// Installs a fresh console on a recording back end for one test.
struct RecordingConsole {
  explicit RecordingConsole(std::vector<Key> keys = {}) : backend(std::move(keys)) {
    ResetConsole();
    SetConsoleBackend(&backend);
  }
  // Runs before the backend member is destroyed, so the console is not left pointing at a dead
  // object.
  ~RecordingConsole() { SetConsoleBackend(nullptr); }
  RecordingBackend backend;
};

// The tones, and the presents made while a tone sounds (those outside the effect's steps dropped).
std::vector<std::string> EffectEvents(const std::vector<std::string>& events) {
  std::vector<std::string> out;
  bool sounding = false;
  for (const std::string& e : events) {
    bool present = e.rfind("present ", 0) == 0;
    // "nosound" does not begin with "sound ", so it ends the sounding stretch, and the final
    // painting presented after it is dropped.
    if (!present) sounding = e.rfind("sound ", 0) == 0;
    if (!present || sounding) out.push_back(e);
  }
  return out;
}

// Fills the screen with a recognisable "DOS screen" and puts the cursor somewhere.
ScreenShot PaintDosScreen() {
  uint8_t* v = VideoMemory();
  // Letters repeat every 26 cells and attributes every 127, so a pair recurs only after 3302
  // cells. No two of the screen's 2000 cells match, and a shifted restore would show.
  for (int i = 0; i < ScreenBytes; i += 2) {
    v[i] = uint8_t('A' + (i / 2) % 26);
    v[i + 1] = uint8_t(1 + (i / 2) % 127);
  }
  TextAttr = 0x4E;
  GotoXY(17, 9);
  return CurrentScreen();
}

// The screen the opening effect leaves: pattern in blue on light grey, title white on blue.
ExpectedScreen OpeningScreen() {
  ExpectedScreen e;
  e.Fill(1, 1, 80, 24, 0xB1, 0x71);
  e.Fill(1, 25, 80, 25, ' ', 0x1F);
  e.PutCentred(25, ViewerTitle(), 0x1F);
  return e;
}

// Writes stem.Hdx with the given names and a stem.Hlp holding their topics.
void WriteHelpFiles(const std::string& stem, const std::vector<std::string>& names, bool index = true,
                    bool source = true) {
  std::vector<uint8_t> bytes;
  std::string text;
  // Line numbers count from 1 and a topic takes three lines (marker, body, end mark), so the
  // second topic's entry says 4.
  int line = 1;
  for (const std::string& name : names) {
    TopicEntry entry;
    entry.Name.Set(PadTopicName(name));
    entry.LineNo = line;
    uint8_t rec[TopicEntryBytes];
    EncodeTopicEntry(entry, rec);
    bytes.insert(bytes.end(), rec, rec + TopicEntryBytes);
    text += "##" + name + "\r\nAbout " + name + ".\r\n!#\r\n";
    line += 3;
  }
  if (index) WriteFile(stem + ".Hdx", bytes);
  if (source) WriteFile(stem + ".Hlp", text);
}

int RunViewer(std::vector<std::string> args) {
  std::vector<char*> argv;
  static char program[] = "quendrix";
  argv.push_back(program);
  // The loop takes references because argv must point into args itself, which lives until
  // ViewerMain returns; copies would leave dangling pointers.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The closing null pointer is not counted, so an empty args gives argc 1, as a bare command line
  // would.
  return ViewerMain(int(argv.size()) - 1, argv.data());
}

using StartupTest = TempDirTest;

TEST_F(StartupTest, OpeningEffectSavesTheScreenAndGrowsTwelveWindowsWithFallingTones) {
  RecordingConsole con;
  ScreenShot dos = PaintDosScreen();
  WindowState state;
  PlayOpeningEffect(state);

  ASSERT_NE(state.Area, nullptr);
  EXPECT_EQ(std::memcmp(state.Area, dos.cells.data(), ScreenBytes), 0) << "the whole DOS screen is saved";
  EXPECT_EQ(state.WindMin, 0);
  EXPECT_EQ(state.WindMax, 0x184F);
  EXPECT_EQ(state.TextAttr, 0x4E);

  std::vector<std::string> expected;
  for (int n = 12; n >= 1; n--) {
    expected.push_back("sound " + std::to_string(n * 100));
    expected.push_back(RecordingBackend::StepEvent(2 * n + 1, n + 1, 80 - 2 * n, 25 - n));
  }
  expected.push_back("nosound");
  EXPECT_EQ(EffectEvents(con.backend.events), expected);
  // Worked by hand as a check on the formula: n = 12 gives columns 25 to 56 and row 13 alone.
  // Entry 23 is the present of the last step, n = 1.
  EXPECT_EQ(expected[1], "present window 25,13-56,13 grey 25,13-56,13");
  EXPECT_EQ(expected[23], "present window 3,2-78,24 grey 3,2-78,24");

  ExpectScreen(CurrentScreen(), OpeningScreen());
  ExpectScreen(con.backend.last, OpeningScreen());
  EXPECT_EQ(TextAttr, 0x1F) << "white on blue stays current";
  EXPECT_EQ(WindMax, 0x184F);
  // Only the closing effect would free the saved area, and this test does not play it.
  delete[] state.Area;
}

TEST_F(StartupTest, ClosingEffectShrinksWithRisingTonesAndGivesTheScreenBack) {
  RecordingConsole con;
  ScreenShot dos = PaintDosScreen();
  WindowState state;
  PlayOpeningEffect(state);
  // Leave the console in some other state, as the menu would.
  TextAttr = 0x31;
  Window(5, 5, 20, 20);
  // Drops the opening's tones and frames, so the list compared below holds the closing effect
  // alone.
  con.backend.events.clear();
  PlayClosingEffect(state);

  std::vector<std::string> expected;
  for (int i = 1; i <= 12; i++) {
    expected.push_back("sound " + std::to_string(i * 100));
    expected.push_back(RecordingBackend::StepEvent(2 * i + 1, i + 1, 80 - 2 * i, 25 - i));
  }
  expected.push_back("nosound");
  EXPECT_EQ(EffectEvents(con.backend.events), expected);

  EXPECT_EQ(state.Area, nullptr);
  ScreenShot now = CurrentScreen();
  EXPECT_EQ(now.cells, dos.cells);
  // The cursor does not go back to 17,9 where it was found: the closing effect ends with GotoXY(1,
  // 23), which is 0,22 counted from zero.
  EXPECT_EQ(now.cursorColumn, 0);
  EXPECT_EQ(now.cursorRow, 22);
  EXPECT_EQ(con.backend.last.cells, dos.cells) << "the restored screen is presented";
  EXPECT_EQ(TextAttr, 0x4E);
  EXPECT_EQ(WindMin, 0);
  EXPECT_EQ(WindMax, 0x184F);
}

// The two early exits, cell by cell, with the codes and lines main prints.
TEST_F(StartupTest, EarlyExitWindows) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool index, source;
    int code;
  };
  const Case cases[] = {
      {"no parameter", {}, true, true, 1},
      {"two parameters naming existing files", {"demo", "demo"}, true, true, 1},
      {"source missing", {"demo"}, true, false, 2},
      {"index missing", {"demo"}, false, true, 2},
      {"both missing", {"demo"}, false, false, 2},
      {"20 characters, files named by all 20", {"demo5678901234567890"}, true, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty directory. Removing the current directory leaves the process
    // in a deleted one, so it has to be entered again after being recreated.
    std::filesystem::remove_all(dir.path);
    std::filesystem::create_directory(dir.path);
    std::filesystem::current_path(dir.path);
    // With no parameter the demo files are still written, so only the argument count can cause
    // code 1. The 20-character name fails because the viewer looks for the stem cut to 12,
    // "demo56789012".
    WriteHelpFiles(c.args.empty() ? "demo" : c.args[0], {"One"}, c.index, c.source);

    RecordingConsole con;
    PaintDosScreen();
    EXPECT_EQ(RunViewer(c.args), c.code);
    EXPECT_EQ(con.backend.keysRead, 0u) << "no key is waited for";
    EXPECT_EQ(ReadBytes(SettingsFileName).size(), size_t(SettingsBytes)) << "the settings file is created first";
    // The single "nosound" comes from the opening effect; a closing effect would add a second.
    EXPECT_EQ(con.backend.Count("nosound"), 1) << "no closing effect";

    ExpectedScreen e = OpeningScreen();
    std::vector<std::string> lines = ViewerExitLines(c.code);
    ASSERT_EQ(lines.size(), 3u);
    if (c.code == 1) {
      EXPECT_EQ(lines, (std::vector<std::string>{"Invalid Command-Line Parameters To Quendrix.",
                                                 "Usage: Quendrix Helpfile (Without Extension)",
                                                 "Program Aborting.  Goodbye!"}));
      e.Box(15, 10, 65, 15, 0x1F);
    } else {
      EXPECT_EQ(lines, (std::vector<std::string>{"Nice Try, But....",
                                                 "Help File(S) Do Not Exist In The Current Directory.", "Goodbye!"}));
      e.Box(10, 10, 70, 15, 0x1F);
    }
    e.PutCentred(11, lines[0], 0x1F);
    e.PutCentred(12, lines[1], 0x1F);
    e.PutCentred(14, lines[2], 0x1F);
    ExpectScreen(CurrentScreen(), e);
    ExpectScreen(con.backend.last, e);
    EXPECT_EQ(con.backend.last.cursorColumn, 0);
    EXPECT_EQ(con.backend.last.cursorRow, 22);
  }
}

TEST_F(StartupTest, ExitLinesOnlyForTheEarlyExits) {
  EXPECT_TRUE(ViewerExitLines(0).empty());
  EXPECT_TRUE(ViewerExitLines(4).empty());
}

TEST_F(StartupTest, DirectoryNamedLikeAHelpFileIsMissing) {
  std::filesystem::create_directory("demo.Hdx");
  std::filesystem::create_directory("demo.Hlp");
  RecordingConsole con;
  EXPECT_EQ(RunViewer({"demo"}), 2);
}

TEST_F(StartupTest, HelpFilesThatAreNoRegularFilesAreMissing) {
  // The alarm ends a start that waits on a FIFO or reads a device without end.
  alarm(20);
  // One of the two files is replaced on each turn while the other stays regular, so code 2 must
  // come from the replaced one.
  for (const char* ext : {".Hdx", ".Hlp"}) {
    for (bool fifo : {true, false}) {
      SCOPED_TRACE(std::string(ext) + (fifo ? " as a FIFO" : " as a link to /dev/zero"));
      WriteHelpFiles("demo", {"Alpha"});
      std::string name = std::string("demo") + ext;
      std::filesystem::remove(name);
      if (fifo) {
        ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
      } else {
        std::filesystem::create_symlink("/dev/zero", name);
      }
      RecordingConsole con;
      EXPECT_EQ(RunViewer({"demo"}), 2);
      // Otherwise the next WriteHelpFiles would open the FIFO for writing and block, or write
      // through the link into the device.
      std::filesystem::remove(name);
    }
  }
  // Cancels the alarm, which would otherwise end the process during a later test.
  alarm(0);
}

TEST_F(StartupTest, HelpFilesAreFoundWithoutRegardToCase) {
  struct Case {
    const char* what;
    std::string stem;  // the files' stem
    std::string param;
  };
  const Case cases[] = {
      {"small letters for mixed ones", "Demo", "demo"},
      {"capitals for mixed ones", "Demo", "DEMO"},
      {"files in capitals", "GARDEN", "GARDEN"},
      {"files in capitals, small letters typed", "GARDEN", "garden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Files left by an earlier case could satisfy a later one, as both GARDEN cases use the same
    // names.
    for (const std::string& name : DirectoryEntries()) std::filesystem::remove(name);
    WriteHelpFiles(c.stem, {"Alpha"});
    if (c.stem == "GARDEN") {
      std::filesystem::rename("GARDEN.Hdx", "GARDEN.HDX");
      std::filesystem::rename("GARDEN.Hlp", "GARDEN.HLP");
    }
    // The menu, then the page of its topic, read from the source.
    RecordingConsole con({Key::Enter, Key::Esc, Key::Esc});
    EXPECT_EQ(RunViewer({c.param}), 0);
    EXPECT_TRUE(con.backend.Done());
    // Three key waits: the menu, the topic's page, and the menu again after the first Esc.
    ASSERT_EQ(con.backend.atKey.size(), 3u);
    EXPECT_EQ(con.backend.atKey[0].Row(11).substr(24, 30), PadTopicName("Alpha"));
    std::string page;
    for (int row = 1; row <= 25; row++) page += con.backend.atKey[1].Row(row);
    EXPECT_NE(page.find("About Alpha."), std::string::npos);
  }
}

TEST_F(StartupTest, NormalRunShowsTheMenuAndLeavesTheDosScreenAsFound) {
  struct Case {
    const char* what;
    std::string param;  // files are written for the first 12 characters
    Key leave;
  };
  const Case cases[] = {
      {"Esc", "demo", Key::Esc},
      {"F10", "demo", Key::F10},
      {"20-character parameter cut to 12", "abcdefghijklmnopqrst", Key::Esc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteHelpFiles(c.param.substr(0, 12), {"Alpha", "Beta", "Gamma"});
    RecordingConsole con({c.leave});
    ScreenShot dos = PaintDosScreen();
    EXPECT_EQ(RunViewer({c.param}), 0);
    EXPECT_TRUE(con.backend.Done());

    ASSERT_EQ(con.backend.atKey.size(), 1u);
    const ScreenShot& menu = con.backend.atKey[0];
    EXPECT_EQ(menu.Row(11).substr(24, 30), PadTopicName("Alpha"));
    EXPECT_EQ(menu.Row(13).substr(24, 30), PadTopicName("Gamma"));
    // Row strings count from 0 and columns from 1. The title has 49 characters, so it starts at
    // column 40 - 24 = 16, index 15.
    EXPECT_EQ(menu.Row(25).substr(40 - int(ViewerTitle().size()) / 2 - 1, ViewerTitle().size()), ViewerTitle());

    std::vector<std::string> tones;
    for (const std::string& e : con.backend.events)
      if (e.rfind("present ", 0) != 0) tones.push_back(e);
    std::vector<std::string> expected;
    for (int n = 12; n >= 1; n--) expected.push_back("sound " + std::to_string(n * 100));
    expected.push_back("nosound");
    for (int n = 1; n <= 12; n++) expected.push_back("sound " + std::to_string(n * 100));
    expected.push_back("nosound");
    // Everything but presents is kept, so a stray bell would fail here too.
    EXPECT_EQ(tones, expected);

    ScreenShot now = CurrentScreen();
    EXPECT_EQ(now.cells, dos.cells);
    EXPECT_EQ(now.cursorColumn, 0);
    EXPECT_EQ(now.cursorRow, 22);
    EXPECT_EQ(con.backend.last.cells, dos.cells);
  }
}

TEST_F(StartupTest, BackslashInTheStemSeparatesDirectories) {
  std::filesystem::create_directory("sub");
  WriteHelpFiles("sub/demo", {"Alpha"});
  RecordingConsole con({Key::Esc});
  // The parameter holds one backslash, which is an ordinary filename character on POSIX systems;
  // without the conversion neither file would be found.
  EXPECT_EQ(RunViewer({"sub\\demo"}), 0);
  ASSERT_EQ(con.backend.atKey.size(), 1u);
  EXPECT_EQ(con.backend.atKey[0].Row(11).substr(24, 30), PadTopicName("Alpha"));
}

TEST_F(StartupTest, FindsTheHelpFileAsTheResolutionTableSays) {
  WriteResolutionFiles();
  for (const ResolutionCase& c : ResolutionCases()) {
    SCOPED_TRACE(c.what);
    const std::string stem = InFixture(c.stem, dir.path);
    const bool atTopic = c.topic != nullptr && *c.topic != '\0';
    RecordingConsole con(atTopic ? std::vector<Key>{Key::Esc, Key::Esc} : std::vector<Key>{Key::Esc});
    const int code = RunViewer({InFixture(c.given, dir.path)});
    if (stem.empty()) {
      EXPECT_EQ(code, 2);
      continue;
    }
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(con.backend.Done());
    const std::string tag = ResolutionTag(stem);
    ASSERT_FALSE(tag.empty());
    ASSERT_FALSE(con.backend.atKey.empty());
    const ScreenShot& menu = con.backend.atKey.back();
    EXPECT_EQ(menu.Row(11).substr(24, 30), PadTopicName("File" + tag));
    if (!atTopic) continue;
    std::string page;
    for (int row = 1; row <= 25; row++) page += con.backend.atKey[0].Row(row);
    EXPECT_NE(page.find("Keys of " + tag + "."), std::string::npos);
    EXPECT_EQ(menu.Row(12).substr(20, 2), "-\xAF") << "Esc gives the menu with the topic selected";
  }
}

TEST_F(StartupTest, EmptyIndexRunsTheMenuAndEndsNormally) {
  // No names means both files exist with zero bytes, which passes the file checks and gives the
  // menu a count of 0.
  WriteHelpFiles("demo", {});
  ASSERT_TRUE(ReadBytes("demo.Hdx").empty());
  RecordingConsole con({Key::Enter, Key::Esc});
  EXPECT_EQ(RunViewer({"demo"}), 0);
  EXPECT_TRUE(con.backend.Done());
  EXPECT_EQ(con.backend.Count("bell"), 1) << "Enter opens nothing";
  EXPECT_NE(con.backend.atKey[0].Row(11).find("no topics"), std::string::npos);
}

}  // namespace
