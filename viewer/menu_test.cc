/*
 * Drives RunTopicMenu with scripted keys and mouse events, and DrawTopicRows directly, and checks
 * what they leave on a simulated 80 x 25 screen. The usual course is to build a topic table in
 * memory or a small help source on disk, queue events that end in Esc, run the menu and compare
 * screens. The back end keeps a picture of the screen for each event read: atKey[n] is the screen
 * event n finds, so atKey[0] is the menu before any key. MenuScreen builds the whole expected
 * screen from a scroll position and a selected row, while MarkerRows looks for the selection
 * alone.
 */
#include "viewer/menu.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/scripted_backend.h"
#include "shared/file_testing.h"
#include "shared/textfile.h"
#include "shared/topic.h"
#include "tests/support/helpfile_testing.h"
#include "viewer/settings.h"
#include "viewer/test_screen.h"
#include "viewer/title.h"

namespace {

using enum Key;

// Zeros fill the number to three digits, so names up to 999 sort in slot order: 7 gives "Topic
// 007". PadTopicName then brings the name to the 30 characters that a menu row shows in columns 25
// to 54.
std::string TopicName(int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Topic %03d", n);
  return PadTopicName(buf);
}

// A table of count topics named "Topic 001" and on, released with the fixture.
struct Topics {
  explicit Topics(uint16_t n) : count(n) {
    for (uint16_t i = 1; i <= n; i++) {
      table.slot[i] = new TopicEntry;
      table.slot[i]->Name.Set(TopicName(i));
      table.slot[i]->LineNo = 1;
    }
  }
  // count tells how many slots to release, so it has to keep the value the table was filled with.
  ~Topics() { FreeTopicTable(table, count); }
  TopicTable table;
  uint16_t count;
};

// The menus given a ViewedHelp that is built in this file use this one buffer in turn; they never
// run at the same time.
uint8_t buffer[HelpTextBufferSize];

void RunMenu(const Topics& t) { RunTopicMenu(ViewedHelp{&t.table, t.count, "demo", buffer, 0}); }

// The rows that carry both selection markers on shot.
std::vector<int> MarkerRows(const ScreenShot& shot) {
  std::vector<int> rows;
  for (int y = 1; y <= 25; y++) {
    std::string r = shot.Row(y);
    // Row strings count from 0 and screen columns from 1, so offsets 20 and 57 are columns 21 and
    // 58. Both ends must carry their marker: a row with only one of them is not reported, and a
    // test that expects it then fails.
    if (r.substr(20, 2) == "-\xAF" && r.substr(57, 2) == "\xAE-") rows.push_back(y);
  }
  return rows;
}

// The menu screen of the layout table for a list of shown rows starting at slot top, row selected.
ExpectedScreen MenuScreen(uint16_t shown, uint16_t top, uint16_t row) {
  // The parts go down from back to front: background, status line, boxes, names, markers. A later
  // part overwrites an earlier one, so the order matters.
  ExpectedScreen e;
  e.Fill(1, 1, 80, 24, 0xB1, 0x17);
  e.Fill(1, 25, 80, 25, ' ', 0x31);
  e.PutCentred(25, ViewerTitle(), 0x31);
  e.Box(20, 2, 60, 8, 0x31);
  e.Put(32, 2, "\xAE GENERAL HELP \xAF", 0x31);
  e.Put(22, 3, "         Press [F1] for HELP          ", 0x31);
  e.Put(24, 4, "Use The Arrow Keys To Select The", 0x31);
  e.Put(24, 5, "Topic Of Your Choice.  Press    ", 0x31);
  e.Put(24, 6, "[RETURN] To View Selected Help. ", 0x31);
  e.Put(33, 7, "[ESC] EXITS ALL", 0x31);
  // The box's top row 11 is also the first topic's row, so list row r lies on screen row 10 + r,
  // and a full list of 12 ends on row 22.
  e.Box(20, 11, 60, 10 + shown, 0x1F);
  // List row k holds topic top + k - 1: with top 19, row 12 shows Topic 030.
  for (int k = 1; k <= shown; k++) e.Put(25, 10 + k, TopicName(top + k - 1), 0x1F);
  e.Put(21, 10 + row, "-\xAF", 0x1F);
  e.Put(58, 10 + row, "\xAE-", 0x1F);
  return e;
}

// The counts cover lists shorter than the 12 rows, one that just fills them and one that runs on
// below.
TEST(TopicMenuTest, ScreenAsLaidOut) {
  for (uint16_t count : {1, 5, 12, 30}) {
    SCOPED_TRACE("count " + std::to_string(count));
    Topics t(count);
    ScriptedConsole con({Esc});
    RunMenu(t);
    // An ASSERT, because atKey[0] is read next and would not exist if no key had been asked for.
    ASSERT_EQ(con.backend.atKey.size(), 1u);
    uint16_t shown = count < 12 ? count : 12;
    ExpectScreen(con.backend.atKey[0], MenuScreen(shown, 1, 1));
    // Leaving the menu neither clears nor redraws: the screen after Esc equals the one Esc found.
    ExpectScreen(CurrentScreen(), MenuScreen(shown, 1, 1));
    EXPECT_EQ(WindMin, 0);
    // The text window must span the whole screen at the end: 0x184F holds row 24 in its high byte
    // and column 79 in its low byte, both counted from 0.
    EXPECT_EQ(WindMax, 0x184F);
  }
}

// The selected slot is top + row - 1. Single steps move the row and scroll only at the edges of
// the list. A page key moves top by 12 and keeps the row, held between 1 and count - 11: with 30
// topics PgDn goes from 1 to 13, then to 19 instead of 25, and PgUp from there to 7. Home and End
// stay within the rows in view, while Ctrl-Home and Ctrl-End go to the ends of the table, so 512
// topics end at top 501, row 12.
TEST(TopicMenuTest, Navigation) {
  struct Case {
    uint16_t count;
    std::vector<Key> keys;
    uint16_t top, row;
  };
  // Eleven Downs go from row 1 to row 12 without scrolling, and the twelfth scrolls. With 13
  // topics, twelve Ups from the last one reach slot 1, the twelfth of them scrolling back.
  const std::vector<Key> Down11(11, Down), Down12(12, Down), Up12(12, Up);
  // Joins runs of keys and single keys into one list: twice Down12 makes 24 steps, from slot 1 to
  // slot 25, which is top 14, row 12.
  auto seq = [](std::initializer_list<std::vector<Key>> parts) {
    std::vector<Key> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const Case cases[] = {
      // One topic: nothing moves.
      {1, {}, 1, 1},
      {1, {Down, Tab, Space}, 1, 1},
      {1, {Up, ShiftTab}, 1, 1},
      {1, {End, Home, PgDn, PgUp}, 1, 1},
      {1, {CtrlEnd, CtrlHome}, 1, 1},
      // Twelve topics: the list never scrolls.
      {12, {End}, 1, 12},
      {12, {End, Down}, 1, 12},
      {12, seq({Down11, {Tab}}), 1, 12},
      {12, {PgDn}, 1, 1},
      {12, {End, PgUp}, 1, 12},
      {12, {CtrlEnd}, 1, 12},
      {12, {Down, Down, Space, Tab, Up}, 1, 4},
      {12, {Down, Down, ShiftTab}, 1, 2},
      // Ctrl-O is character 15, not Shift-Tab; a letter no topic starts with does nothing.
      {12, {Down, Key::CtrlO}, 1, 2},
      {12, {Down, CharKey('a'), CharKey(0x7F)}, 1, 2},
      // Thirteen topics.
      {13, seq({Down11, {Down}}), 2, 12},
      {13, {End, Down}, 2, 12},
      {13, {End, Down, Down}, 2, 12},
      {13, {PgDn}, 2, 1},
      {13, {CtrlEnd}, 2, 12},
      {13, seq({{CtrlEnd}, Up12}), 1, 1},
      {13, {CtrlEnd, CtrlHome}, 1, 1},
      // Thirty topics.
      {30, {PgDn}, 13, 1},
      {30, {PgDn, PgDn}, 19, 1},
      {30, {PgDn, PgDn, PgDn}, 19, 1},
      {30, {PgDn, PgDn, PgUp}, 7, 1},
      {30, {PgDn, PgDn, PgUp, PgUp}, 1, 1},
      {30, {PgUp}, 1, 1},
      {30, {Down, Down, Down, Down, PgDn}, 13, 5},
      {30, {Up}, 1, 1},
      {30, {CtrlEnd, Down}, 19, 12},
      {30, {PgDn, Home, Up}, 12, 1},
      {30, {PgDn, End}, 13, 12},
      {30, seq({Down12, Down12}), 14, 12},
      // 512 topics.
      {512, {CtrlEnd}, 501, 12},
      {512, {CtrlEnd, Down}, 501, 12},
      {512, {CtrlEnd, PgUp}, 489, 12},
      {512, {CtrlEnd, Home, Up}, 500, 1},
      {512, {CtrlEnd, CtrlHome}, 1, 1},
      {512, {PgDn, PgDn, PgDn}, 37, 1},
  };
  for (const Case& c : cases) {
    std::string trace = "count " + std::to_string(c.count) + ", keys:";
    // The x keeps an extended key apart from a character with the same code in the failure
    // message.
    for (const Key& k : c.keys) trace += (IsExtended(k) ? " x" : " ") + std::to_string(KeyCodeOf(k));
    SCOPED_TRACE(trace);
    Topics t(c.count);
    std::vector<Key> keys = c.keys;
    // The key loop ends only on Esc or F10, so each script needs one after the keys under test.
    keys.push_back(Esc);
    ScriptedConsole con(keys);
    RunMenu(t);
    // Proves that the menu read the whole script, and did not leave at an earlier key with the
    // right screen by chance.
    EXPECT_TRUE(con.backend.Done());

    uint16_t shown = c.count < 12 ? c.count : 12;
    ExpectScreen(CurrentScreen(), MenuScreen(shown, c.top, c.row));
    // One pair of markers at every key: they are blanked before each key acts and written after.
    for (size_t n = 0; n < con.backend.atKey.size(); n++) {
      EXPECT_EQ(MarkerRows(con.backend.atKey[n]).size(), 1u) << "at key " << n;
    }
  }
}

// A table of the given names in the given order (sorted as the index would be).
struct NamedTopics {
  explicit NamedTopics(const std::vector<std::string>& names) : count(uint16_t(names.size())) {
    // Slot i takes names[i - 1]. An empty list fills no slot and leaves count 0, which the test
    // without topics relies on.
    for (uint16_t i = 1; i <= count; i++) {
      table.slot[i] = new TopicEntry;
      table.slot[i]->Name.Set(PadTopicName(names[i - 1]));
    }
  }
  ~NamedTopics() { FreeTopicTable(table, count); }
  TopicTable table;
  uint16_t count;
};

// The search begins after the selected topic, ignores case, wraps past the end and comes to the
// selected topic last, so a sole match is found again without a bell. A topic in view is selected
// where it stands. For one out of view the row is kept and top follows from it: 'm' on row 3 finds
// slot 17, giving top 15. Where that runs past the end, top stops at 19 and the row gives way:
// kappa, slot 29, lands on row 11.
TEST(TopicMenuTest, ALetterOrDigitJumpsToTheNextTopicStartingWithIt) {
  const std::vector<std::string> names = {
      "1st",    "2nd",   "Alpha",  "Apple",  "Beta",    "Bravo",  "Charlie", "Delta",    "Echo",  "Foxtrot",
      "Golf",   "Hotel", "India",  "Juliet", "Kilo",    "Lima",   "Mike",    "November", "Oscar", "Papa",
      "Quebec", "Romeo", "Sierra", "Tango",  "Uniform", "Victor", "Whiskey", "alpha",    "kappa", "zulu"};
  struct Case {
    const char* what;
    std::vector<Key> keys;
    uint16_t top, row;
    int bells;
  };
  auto K = [](char c) { return CharKey(uint8_t(c)); };
  const Case cases[] = {
      {"a capital letter", {K('B')}, 1, 5, 0},
      {"a small letter finds a capital", {K('b')}, 1, 5, 0},
      {"again: the next one", {K('b'), K('b')}, 1, 6, 0},
      {"past the last one it wraps round", {K('b'), K('b'), K('B')}, 1, 5, 0},
      {"a capital letter finds a small one", {K('a'), K('A'), K('a')}, 19, 10, 0},
      {"a digit", {K('2')}, 1, 2, 0},
      {"the selected topic is the only one", {K('1')}, 1, 1, 0},
      {"no topic starts with it", {Down, K('x'), K('Y'), K('9')}, 1, 2, 3},
      {"out of view the row stays", {Down, Down, K('m')}, 15, 3, 0},
      {"from the first row", {K('k')}, 15, 1, 0},
      {"within the list after a jump", {K('k'), K('l')}, 15, 2, 0},
      {"the list stops at its last topic", {K('k'), K('k')}, 19, 11, 0},
      {"wrapping to the first topic scrolls back", {K('z'), K('1')}, 1, 1, 0},
      {"Space, Tab and other characters keep their meaning", {Space, Tab, CharKey('!'), CharKey(0x82)}, 1, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NamedTopics t(names);
    std::vector<Key> keys = c.keys;
    keys.push_back(Esc);
    ScriptedConsole con(keys);
    RunTopicMenu(ViewedHelp{&t.table, t.count, "demo", buffer, 0});
    ScreenShot shot = CurrentScreen();
    // Slot top + k - 1 is one place lower in names, which counts from 0: top 19 and row 12 give
    // names[29], "zulu".
    for (int k = 1; k <= 12; k++) EXPECT_EQ(RowText(shot, 10 + k, 25, 54), PadTopicName(names[c.top + k - 2]));
    EXPECT_EQ(MarkerRows(shot), std::vector<int>{10 + c.row});
    EXPECT_EQ(con.backend.Count("bell"), c.bells);
  }
}

// A slot within the first 12 leaves the list unscrolled. A later one becomes the top row unless
// the list would then end early: slot 13 of 30 gives top 13, row 1, but slot 20 gives top 19, row
// 2.
TEST(TopicMenuTest, StartsWithTheGivenTopicSelectedInView) {
  struct Case {
    uint16_t count, slot;
    bool bell;
    uint16_t top, row;
  };
  const Case cases[] = {
      {30, 1, false, 1, 1},   {30, 12, false, 1, 12}, {30, 13, true, 13, 1}, {30, 19, false, 19, 1},
      {30, 20, false, 19, 2}, {30, 30, true, 19, 12}, {5, 5, false, 1, 5},   {1, 1, true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " topics, slot " + std::to_string(c.slot));
    Topics t(c.count);
    // Down after the start: the menu goes on from the selection it started with.
    ScriptedConsole con({Down, Esc});
    RunTopicMenu(ViewedHelp{&t.table, t.count, "demo", buffer, 0}, MenuStart{c.slot, false, c.bell});
    ASSERT_EQ(con.backend.atKey.size(), 2u);
    const ScreenShot& first = con.backend.atKey[0];
    EXPECT_EQ(RowText(first, 11, 25, 54), TopicName(c.top));
    EXPECT_EQ(MarkerRows(first), std::vector<int>{10 + c.row});
    EXPECT_EQ(con.backend.Count("bell"), c.bell ? 1 : 0);
    // Down on the last topic stays there. The name is compared rather than the row, because the
    // step may scroll: slot 12 of 30 moves to slot 13 on the same row.
    const uint16_t next = c.slot < c.count ? uint16_t(c.slot + 1) : c.slot;
    ScreenShot last = CurrentScreen();
    ASSERT_EQ(MarkerRows(last).size(), 1u);
    EXPECT_EQ(RowText(last, MarkerRows(last)[0], 25, 54), TopicName(next));
  }
}

// With one topic, both cases of its letter find the topic already selected and stay silent, so
// only 'p' rings. With none, each character rings and the markers stay on the first row.
TEST(TopicMenuTest, JumpKeysWithOneTopicAndWithNone) {
  {
    NamedTopics t({"Only"});
    ScriptedConsole con({CharKey('o'), CharKey('O'), CharKey('p'), Esc});
    RunTopicMenu(ViewedHelp{&t.table, t.count, "demo", buffer, 0});
    EXPECT_EQ(MarkerRows(CurrentScreen()), std::vector<int>{11});
    EXPECT_EQ(con.backend.Count("bell"), 1);
  }
  {
    NamedTopics t({});
    ScriptedConsole con({CharKey('t'), CharKey('1'), Esc});
    RunTopicMenu(ViewedHelp{&t.table, t.count, "demo", buffer, 0});
    EXPECT_EQ(MarkerRows(CurrentScreen()), std::vector<int>{11});
    EXPECT_EQ(con.backend.Count("bell"), 2);
  }
}

// A click counts on rows 11 to 22 and columns 20 to 60, both ends included. No case clicks the row
// already selected, since that opens its page. The wheel moves the selection by one topic and
// scrolls at the edges like Up and Down: after a click on row 22, two turns give top 3, row 12.
TEST(TopicMenuTest, TheMouseSelectsAndMovesTheSelection) {
  struct Case {
    const char* what;
    std::vector<KeyEvent> events;
    uint16_t top, row;
  };
  const Case cases[] = {
      {"a click on a row selects it", {Click(40, 14)}, 1, 4},
      {"anywhere across the list box", {Click(20, 22), Click(60, 12)}, 1, 2},
      {"beside the list box", {Click(19, 14), Click(61, 14)}, 1, 1},
      {"above and below the list", {Click(40, 10), Click(40, 23), Click(40, 2)}, 1, 1},
      {"beyond the screen", {Click(200, 14), Click(40, 300)}, 1, 1},
      {"a release and the middle button", {Release(40, 14), Press(MouseButton::Middle, 40, 14)}, 1, 1},
      {"the wheel moves the selection", {Wheel(true), Wheel(true), Wheel(true), Wheel(false)}, 1, 3},
      {"the wheel scrolls at the last row", {Click(40, 22), Wheel(true), Wheel(true)}, 3, 12},
      {"and at the first", {Key::PgDn, Wheel(false)}, 12, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Topics t(30);
    ScriptedConsole con;
    AddEvents(con.backend, c.events);
    // Esc is added after the events because the back end hands them out in the order they were
    // queued.
    con.backend.Add({Esc});
    RunMenu(t);
    EXPECT_TRUE(con.backend.Done());
    ExpectScreen(CurrentScreen(), MenuScreen(12, c.top, c.row));
    EXPECT_EQ(con.backend.Count("bell"), 0);
  }
}

// Esc in the menu ends the program: the right button, which stands for Esc in the other screens,
// does nothing here, wherever it is pressed.
TEST(TopicMenuTest, TheRightButtonDoesNothing) {
  Topics t(30);
  ScriptedConsole con;
  // The press at (30, 13) points at list row 3 while row 2 is selected. If it selected like a left
  // click, the last Down would end on row 4; if any right press acted as Esc, the script would not
  // be used up.
  AddEvents(con.backend, {Key::Down, Press(MouseButton::Right, 3, 3), KeyEvent(Key::Mouse, {MouseButton::Right, false, 3, 3}),
                          Press(MouseButton::Right, 30, 13), Key::Down, Key::Esc});
  RunMenu(t);
  EXPECT_TRUE(con.backend.Done());
  ExpectScreen(CurrentScreen(), MenuScreen(12, 1, 3));
  EXPECT_EQ(con.backend.Count("bell"), 0);
}

// The script holds no Esc, so the run can end only through F10.
TEST(TopicMenuTest, F10LeavesLikeEsc) {
  Topics t(30);
  ScriptedConsole con({Down, Down, F10});
  RunMenu(t);
  EXPECT_TRUE(con.backend.Done());
  ExpectScreen(CurrentScreen(), MenuScreen(12, 1, 3));
}

TEST(TopicMenuTest, EmptyIndexShowsANoticeAndOpensNothing) {
  Topics t(0);
  ScriptedConsole con({Enter, Down, PgDn, CtrlEnd, Up, End, Enter, Esc});
  RunMenu(t);
  EXPECT_TRUE(con.backend.Done());
  // The two Enters ring, as there is nothing to open; the moving keys between them are silent.
  EXPECT_EQ(con.backend.Count("bell"), 2);
  EXPECT_TRUE(con.backend.programs.empty());

  ExpectedScreen e = MenuScreen(1, 1, 1);
  // MenuScreen(1, 1, 1) has written "Topic 001", so the name's columns are blanked before the
  // notice goes in. The markers outside columns 25 to 54 stay, even without topics.
  e.Fill(25, 11, 54, 11, ' ', 0x1F);
  e.PutCentred(11, "This help file has no topics.", 0x1F);
  for (size_t n = 0; n < con.backend.atKey.size(); n++) {
    SCOPED_TRACE("at key " + std::to_string(n));
    ExpectScreen(con.backend.atKey[n], e);
  }
  ExpectScreen(CurrentScreen(), e);
}

TEST(TopicMenuTest, DrawTopicRowsWritesCentredNamesWithoutClearing) {
  Topics t(20);
  ScriptedConsole con;
  // DrawTopicRows writes in the current colours, which the menu is not there to set.
  TextAttr = 0x1F;
  DrawTopicRows(t.table, 5, 3);
  ScreenShot s = CurrentScreen();
  EXPECT_EQ(s.Row(10), std::string(80, ' '));
  // Slots 5 to 7 go on rows 11 to 13. The blanks around the 30 characters are the untouched screen
  // of the new console.
  for (int k = 1; k <= 3; k++) EXPECT_EQ(s.Row(10 + k), std::string(24, ' ') + TopicName(4 + k) + std::string(26, ' '));
  EXPECT_EQ(s.Row(14), std::string(80, ' '));
  // With rows 0 the last slot would be 1 + 0 - 1 = 0, below the first, so nothing may be drawn and
  // slot 0 must not be touched.
  DrawTopicRows(t.table, 1, 0);
  EXPECT_EQ(CurrentScreen().cells, s.cells) << "no rows, nothing written";
}

// Enter, F1 and Alt-S open their screens over the menu and the markers come back afterwards.
class TopicMenuScreensTest : public TempDirTest {};

TEST_F(TopicMenuScreensTest, EnterOpensTheSelectedTopicAndTheMenuComesBack) {
  // A help source whose topic n starts on line 3n - 2; each body names its topic.
  std::string text;
  Topics t(15);
  for (int n = 1; n <= 15; n++) {
    text += "##" + TopicName(n) + "\r\nBody of topic number " + std::to_string(n) + " here.\r\n!#\r\n";
    t.table.slot[n]->LineNo = 3 * n - 2;
  }
  WriteFile("demo.Hlp", text);
  // With 15 topics PgDn stops at top 4, and Down then selects slot 5. The first Esc closes the
  // page and finds it in atKey[3]; the second finds the menu in atKey[4].
  ScriptedConsole con({PgDn, Down, Enter, Esc, Esc});
  RunMenu(t);
  EXPECT_TRUE(con.backend.Done());
  ASSERT_EQ(con.backend.atKey.size(), 5u);
  // Top 4, row 2: topic 5.
  const ScreenShot& page = con.backend.atKey[3];
  bool found = false;
  for (int y = 1; y <= 25; y++) found = found || page.Row(y).find("Body of topic number 5 here.") != std::string::npos;
  EXPECT_TRUE(found) << "the page of topic 5 is shown";
  ExpectScreen(con.backend.atKey[4], MenuScreen(12, 4, 2));
  ExpectScreen(CurrentScreen(), MenuScreen(12, 4, 2));
}

TEST_F(TopicMenuScreensTest, AClickOnTheSelectedRowOpensItsTopic) {
  HelpFixture help("demo", {"##Alpha", "Alpha's page.", "!#", "##Beta", "Beta's page.", "!#"});
  ScriptedConsole con;
  // The second click is in another column but on the same row, which is what counts for opening.
  // After the page closes, the click on row 11 meets an unselected topic and so only selects it.
  AddEvents(con.backend, {Click(30, 12), Click(50, 12), Key::Esc, Click(30, 11), Key::Esc});
  RunTopicMenu(help.At(0));
  EXPECT_TRUE(con.backend.Done());
  EXPECT_EQ(MarkerRows(con.backend.atKey[1]), std::vector<int>{12}) << "the first click selects";
  EXPECT_EQ(RowText(con.backend.atKey[2], 3, 4, 15), "Beta's page.") << "the second opens";
  EXPECT_EQ(MarkerRows(con.backend.atKey[4]), std::vector<int>{11});
  EXPECT_EQ(MarkerRows(CurrentScreen()), std::vector<int>{11});
}

TEST_F(TopicMenuScreensTest, F1AndAltSGiveTheMenuBack) {
  struct Case {
    const char* what;
    std::vector<Key> keys;  // after Down, Down; the keys that open and close the screen
  };
  const Case cases[] = {
      {"built-in help", {F1, Esc}},
      {"built-in help by ?", {Key::Question, Esc}},
      {"set-up screen", {AltS, F10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Topics t(30);
    std::vector<Key> keys = {Down, Down};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    keys.push_back(Esc);
    ScriptedConsole con(keys);
    RunMenu(t);
    EXPECT_TRUE(con.backend.Done());
    ASSERT_EQ(con.backend.atKey.size(), keys.size());
    // Events 0 and 1 are the Downs and event 2 opens the screen, so the key that closes it finds
    // it in atKey[3]. The final Esc finds the menu again.
    EXPECT_EQ(MarkerRows(con.backend.atKey[3]).size(), 0u) << "another screen stands over the menu";
    ExpectScreen(con.backend.atKey[keys.size() - 1], MenuScreen(12, 1, 3));
  }
  EXPECT_EQ(ReadBytes(SettingsFileName).size(), size_t(SettingsBytes)) << "leaving the set-up screen saves";
}

// Every key, on every screen, ends in one present of the screen it leaves, even with a back end
// that would take a present at any moment: nothing is shown half-drawn on the way.
TEST_F(TopicMenuScreensTest, EveryKeyEndsInExactlyOnePresent) {
  HelpFixture help("demo", {"##Details", "Plain text.", "!#", "##Intro", "Read @Details@ first.", "!#"});
  struct Step {
    Key key;
    const char* what;
  };
  const Step steps[] = {
      {Down, "menu: Down"},
      {Up, "menu: Up"},
      {End, "menu: End"},
      {Home, "menu: Home"},
      {PgDn, "menu: PgDn"},
      {PgUp, "menu: PgUp"},
      {CtrlEnd, "menu: Ctrl-End"},
      {CtrlHome, "menu: Ctrl-Home"},
      {Tab, "menu: Tab"},
      {ShiftTab, "menu: Shift-Tab"},
      {Space, "menu: Space"},
      {Up, "menu: Up"},
      {CharKey('x'), "menu: a letter no topic starts with (bell)"},
      {Key::Mouse, "menu: a mouse report"},
      {CharKey('i'), "menu: a letter that selects Intro"},
      {Home, "menu: Home"},
      {Enter, "menu: Enter opens Details"},
      {Right, "page: Right"},
      {Down, "page: Down"},
      {Tab, "page: Tab"},
      {ShiftTab, "page: Shift-Tab"},
      {End, "page: End"},
      {Home, "page: Home"},
      {PgDn, "page: PgDn"},
      {Enter, "page: Enter below the text (bell)"},
      {PgUp, "page: PgUp"},
      {Space, "page: Space without links (bell and notice)"},
      {Esc, "page: Esc back to the menu"},
      {Down, "menu: Down"},
      {Enter, "menu: Enter opens Intro"},
      {Space, "page: Space opens the related items"},
      {Down, "related: Down"},
      {Up, "related: Up"},
      {Enter, "related: Enter opens Details"},
      {Esc, "page: Esc back to the related items"},
      {Esc, "related: Esc back to the page"},
      {Right, "page: Right"},
      {Right, "page: Right"},
      {Right, "page: Right"},
      {Right, "page: Right"},
      {Right, "page: Right to the linked word"},
      {Enter, "page: Enter looks the word up"},
      {Esc, "page: Esc back"},
      {Key::LeftBracket, "page: [ with no link word before Details (bell)"},
      {Home, "page: Home"},
      {Key::RightBracket, "page: ] to Details"},
      {Key::F2, "page: F2 shows the link words"},
      {Key::F2, "page: F2 hides them"},
      {F1, "page: F1"},
      {CharKey('a'), "help: page 2"},
      {CharKey('b'), "help: page 3"},
      {CharKey('c'), "help: leaves"},
      {Esc, "page: Esc back to the menu"},
      {F1, "menu: F1"},
      {Esc, "help: Esc"},
      {Slash, "menu: / opens the search"},
      {CharKey('p'), "search: typing"},
      {CharKey('l'), "search: typing"},
      {CharKey('a'), "search: typing"},
      {Enter, "search: Enter searches"},
      {Down, "search: Down in the list"},
      {Enter, "search: Enter opens the page"},
      {Esc, "page: Esc back to the search"},
      {Esc, "search: Esc back to the menu"},
      {AltS, "menu: Alt-S"},
      {CharKey('x'), "set-up: a character"},
      {Backspace, "set-up: Backspace"},
      {Tab, "set-up: Tab"},
      {Down, "set-up: Down"},
      {ShiftTab, "set-up: Shift-Tab"},
      {F10, "set-up: F10 saves"},
      {Esc, "menu: Esc leaves"},
  };
  ScriptedConsole con;
  // With this set, a present asked for halfway through a redraw would go through and be counted.
  con.backend.alwaysDue = true;
  for (const Step& s : steps) {
    if (s.key == Key::Mouse) {
      // A mouse report needs a position, so it is queued apart from the keys. Details is selected
      // at this point, so the press on row 12 selects Intro; a press on row 11 would open a page
      // and put the steps after it on the wrong screen.
      con.backend.AddMouse({MouseButton::Left, true, 30, 12});
    } else {
      con.backend.Add({s.key});
    }
  }
  RunTopicMenu(help.At(0));
  EXPECT_TRUE(con.backend.Done());
  const std::vector<int>& presents = con.backend.presentsAtKey;
  ASSERT_EQ(presents.size(), std::size(steps));
  EXPECT_EQ(presents[0], 1) << "the menu before the first key";
  for (size_t n = 1; n < presents.size(); n++) {
    SCOPED_TRACE(steps[n - 1].what);
    // The difference between two pictures is what the key before the later one caused, hence
    // steps[n - 1] in the trace.
    EXPECT_EQ(presents[n] - presents[n - 1], 1);
  }
  EXPECT_EQ(con.backend.presents - presents.back(), 0) << "leaving presents nothing more";
  // The four steps marked as ringing account for all the bells: the unmatched letter, Enter below
  // the text, Space without links and [ without an earlier link word.
  EXPECT_EQ(con.backend.Count("bell"), 4);
}

}  // namespace
