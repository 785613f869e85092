#include "viewer/pageview.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/toolkit.h"
#include "viewer/helpfile_testing.h"

namespace {

// The screen under a page view: the patterned background with the cursor elsewhere.
void DrawMenuBackground() {
  TextColor(14);
  TextBackground(1);
  FillWindow(0xB1);
  GotoXY(33, 12);
}

struct ConsoleState {
  uint16_t windMin, windMax;
  uint8_t attr;
  int x, y;
  bool operator==(const ConsoleState&) const = default;
};

ConsoleState CurrentState() { return {WindMin, WindMax, TextAttr, WhereX(), WhereY()}; }

// The 1-based cursor position presented before key n.
std::pair<int, int> CursorAt(const ScriptedBackend& backend, size_t n) {
  return {backend.atKey[n].cursorColumn + 1, backend.atKey[n].cursorRow + 1};
}

TEST(ShowTopicPage, ShowsThePageWithoutMarkersAndGivesTheScreenBack) {
  TempDirectory dir;
  HelpFixture help("Demo", {"##Intro", "Read @Details@ first.", "Then ^Map^.", "!#", "##Details", "d", "!#"});
  ScriptedConsole con({Key::Esc});
  DrawMenuBackground();
  ScreenShot before = CurrentScreen();
  ConsoleState state = CurrentState();

  ShowTopicPage(help.table, help.count, help.Slot("Intro"), 1, help.stem, help.buffer.data(), 1);

  const ScreenShot& page = con.backend.atKey[0];
  EXPECT_EQ(RowText(page, 1, 24, 55), " " + PadTopicName("Intro") + " ");
  EXPECT_EQ(RowText(page, 3, 1, 30), "\xBA  Read Details first.        ");
  EXPECT_EQ(RowText(page, 4, 1, 15), "\xBA  Then Map.   ");
  EXPECT_EQ(RowText(page, 5, 1, 10), "\xBA         ");
  EXPECT_EQ(page.Attr(4, 3), 0x31);
  EXPECT_EQ(CursorAt(con.backend, 0), std::make_pair(4, 3));
  EXPECT_TRUE(SameScreen(CurrentScreen(), before));
  EXPECT_EQ(CurrentState(), state);
}

TEST(ShowTopicPage, CursorKeysKeepToTheReachableArea) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::pair<int, int> cursor;
  };
  std::vector<Key> toColumn70(6, Key::Tab);
  toColumn70.insert(toColumn70.end(), 6, Key::Right);
  std::vector<Key> tabFrom70 = toColumn70;
  tabFrom70.push_back(Key::Tab);
  const Case cases[] = {
      {"start", {}, {4, 3}},
      {"Left and Up at the top-left corner", {Key::Left, Key::Up}, {4, 3}},
      {"Right and Down", {Key::Right, Key::Down, Key::Down}, {5, 5}},
      {"End, then Right at column 78", {Key::End, Key::Right}, {78, 3}},
      {"PgDn, then Down at row 21", {Key::PgDn, Key::Down}, {4, 21}},
      {"Home after End", {Key::End, Key::Home}, {4, 3}},
      {"PgUp after PgDn", {Key::PgDn, Key::PgUp}, {4, 3}},
      {"Tab by 10", {Key::Tab, Key::Tab}, {24, 3}},
      {"Tab to column 70", toColumn70, {70, 3}},
      {"Tab from column 70", tabFrom70, {78, 3}},
      {"Shift-Tab from column 10", {Key::Right, Key::Right, Key::Right, Key::Right, Key::Right, Key::Right, Key::ShiftTab}, {4, 3}},
      {"Shift-Tab from column 78", {Key::End, Key::ShiftTab}, {68, 3}},
      {"Ctrl-O is not Shift-Tab", {Key::Tab, Key::CtrlO}, {14, 3}},
      {"other keys do nothing", {CharKey('a'), Key::F2, Key::Del}, {4, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    HelpFixture help("Demo", {"##Intro", "text", "!#"});
    std::vector<Key> keys = c.keys;
    keys.push_back(Key::Esc);
    ScriptedConsole con(keys);
    ShowTopicPage(help.table, help.count, 1, 1, help.stem, help.buffer.data(), 1);
    EXPECT_EQ(CursorAt(con.backend, c.keys.size()), c.cursor);
    EXPECT_EQ(con.backend.Count("bell"), 0);
  }
}

TEST(ShowTopicPage, NestsThroughWordsUpToLevelEight) {
  // T1 names T2 on its first line, T2 names T3, ..., T8 names T9.
  std::vector<std::string> lines;
  for (int t = 1; t <= 9; t++) {
    lines.push_back("##T" + std::to_string(t));
    lines.push_back("T" + std::to_string(t + 1) + " follows");
    lines.push_back("!#");
  }
  TempDirectory dir;
  HelpFixture help("Chain", lines);
  // Seven Enters open levels 2 to 8; the eighth, at level 8, only sounds the bell.
  std::vector<Key> keys(8, Key::Enter);
  keys.insert(keys.end(), 8, Key::Esc);
  ScriptedConsole con(keys);
  DrawMenuBackground();
  ScreenShot before = CurrentScreen();
  ConsoleState state = CurrentState();

  ShowTopicPage(help.table, help.count, help.Slot("T1"), 1, help.stem, help.buffer.data(), 1);

  EXPECT_TRUE(con.backend.Done());
  EXPECT_EQ(con.backend.Count("bell"), 1);
  for (int level = 1; level <= 8; level++) {
    SCOPED_TRACE("level " + std::to_string(level));
    EXPECT_EQ(RowText(con.backend.atKey[size_t(level - 1)], 1, 25, 26), "T" + std::to_string(level));
  }
  EXPECT_TRUE(SameScreen(con.backend.atKey[8], con.backend.atKey[7])) << "the bell opens nothing";
  // The Esc of level L + 1 gives back level L's screen cell for cell, cursor included.
  for (int level = 7; level >= 1; level--) {
    SCOPED_TRACE("back at level " + std::to_string(level));
    EXPECT_TRUE(SameScreen(con.backend.atKey[size_t(16 - level)], con.backend.atKey[size_t(level - 1)]));
  }
  EXPECT_TRUE(SameScreen(CurrentScreen(), before));
  EXPECT_EQ(CurrentState(), state);
}

TEST(ShowTopicPage, EnterLooksUpTheWordFromTheCursor) {
  struct Case {
    const char* what;
    std::vector<Key> moves;
    const char* opened;  // title of the page opened, or null for the bell
  };
  const Case cases[] = {
      {"first character of a marked word", {Key::Down, Key::Tab}, "Target"},
      {"inside a word", {Key::Down, Key::Tab, Key::Right}, nullptr},
      {"blank before a word", {Key::Down, Key::Tab, Key::Left}, nullptr},
      {"beyond the end of the line opens the nameless topic", {Key::End}, ""},
      {"row below the last line", {Key::PgDn}, nullptr},
      {"word that is no topic", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    HelpFixture help("Look", {"##Start", "Begin here", "Go to     @Target@ now", "!#", "##Target", "t", "!#",
                              "##", "nameless", "!#"});
    std::vector<Key> keys = c.moves;
    keys.push_back(Key::Enter);
    if (c.opened) keys.push_back(Key::Esc);
    keys.push_back(Key::Esc);
    ScriptedConsole con(keys);
    ShowTopicPage(help.table, help.count, help.Slot("Start"), 1, help.stem, help.buffer.data(), 1);
    EXPECT_TRUE(con.backend.Done());
    if (c.opened) {
      EXPECT_EQ(con.backend.Count("bell"), 0);
      EXPECT_EQ(RowText(con.backend.atKey[c.moves.size() + 1], 1, 24, 55), " " + PadTopicName(c.opened) + " ");
      EXPECT_TRUE(SameScreen(con.backend.atKey[c.moves.size() + 2], con.backend.atKey[c.moves.size()]));
    } else {
      EXPECT_EQ(con.backend.Count("bell"), 1);
    }
  }
}

TEST(ShowTopicPage, SpaceWithoutLinksShowsTheMessageUntilTheViewCloses) {
  TempDirectory dir;
  HelpFixture help("Plain", {"##Plain", "no links here", "!#"});
  ScriptedConsole con({Key::Space, Key::Down, Key::Space, Key::Esc});
  DrawMenuBackground();
  ScreenShot before = CurrentScreen();

  ShowTopicPage(help.table, help.count, 1, 1, help.stem, help.buffer.data(), 1);

  const std::string message = " \xAE No Related Topic(s) Defined \xAF ";
  ASSERT_EQ(message.size(), 33u);
  const std::string blueOnCyan = Repeat("31", 33);
  EXPECT_EQ(con.backend.Count("bell"), 2);
  EXPECT_EQ(RowText(con.backend.atKey[0], 23, 24, 56), std::string(33, '\xB1'));
  for (size_t n : {1u, 2u, 3u}) {
    SCOPED_TRACE("before key " + std::to_string(n));
    const ScreenShot& shot = con.backend.atKey[n];
    EXPECT_EQ(RowText(shot, 23, 23, 57), "\xB1" + message + "\xB1");
    EXPECT_EQ(shot.Attrs(23).substr(46, 66), blueOnCyan);
  }
  EXPECT_EQ(CursorAt(con.backend, 3), std::make_pair(4, 4)) << "the cursor goes back to the page";
  EXPECT_TRUE(SameScreen(CurrentScreen(), before));
}

TEST(ShowTopicPage, F1ShowsTheBuiltInHelpAndGivesThePageBack) {
  TempDirectory dir;
  HelpFixture help("Plain", {"##Plain", "text", "!#"});
  ScriptedConsole con({Key::F1, Key::Esc, Key::Esc});
  ShowTopicPage(help.table, help.count, 1, 1, help.stem, help.buffer.data(), 1);
  EXPECT_TRUE(con.backend.Done());
  EXPECT_FALSE(SameScreen(con.backend.atKey[1], con.backend.atKey[0]));
  EXPECT_TRUE(SameScreen(con.backend.atKey[2], con.backend.atKey[0]));
}

}  // namespace
