/*
 * Drives ShowTopicPage and LookUpWordAtCursor with scripted keys and mouse events and checks the
 * screens, cursor positions and bells that result. A test writes a small help file in a temporary
 * directory, queues its input in a ScriptedConsole and then shows a page; the script needs enough
 * Escs to close the pages it opens. The backend's atKey[n] is the screen as it stood before event
 * n was read, so the effect of event n is found in atKey[n + 1]. The end note, LinkWordsShown,
 * QUENDRIX_LINKS and LastSearchText outlive a page, so tests about one of them set it before
 * showing theirs.
 */
#include "viewer/pageview.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "console/console.h"
#include "console/runerror.h"
#include "console/toolkit.h"
#include "shared/links.h"
#include "shared/page.h"
#include "shared/words.h"
#include "tests/support/helpfile_testing.h"
#include "viewer/pagelines.h"
#include "viewer/search.h"
#include "viewer/test_screen.h"

namespace {

// The screen under a page view: the patterned background with the cursor elsewhere.
void DrawMenuBackground() {
  // Colour 14 on background 1 is attribute 0x1E, which differs from the page's own 0x31, so cells
  // a closed page failed to give back stand out.
  TextColor(14);
  TextBackground(1);
  FillWindow(0xB1);
  // A cursor far from the page's first cell (4, 3) shows whether closing the page restores the
  // position or merely leaves it where the page had it.
  GotoXY(33, 12);
}

// The console settings a page changes besides the cells: window bounds, text attribute and cursor.
// Taken before and after a page, two of these must be equal.
struct ConsoleState {
  uint16_t windMin, windMax;
  uint8_t attr;
  int x, y;
  bool operator==(const ConsoleState&) const = default;
};

ConsoleState CurrentState() { return {WindMin, WindMax, TextAttr, WhereX(), WhereY()}; }

// The 1-based cursor position presented before key n.
std::pair<int, int> CursorAt(const ScriptedBackend& backend, size_t n) {
  // The backend counts columns and rows from 0, while the console calls and the expected values
  // here count from 1.
  return {backend.atKey[n].cursorColumn + 1, backend.atKey[n].cursorRow + 1};
}

// A topic called name whose body is lines, in a help file of its own.
std::vector<std::string> TopicOf(const std::string& name, const std::vector<std::string>& lines) {
  // "##" with the name opens a topic and "!#" closes it, so results for several topics can be
  // joined end to end into one help file.
  std::vector<std::string> file = {"##" + name};
  file.insert(file.end(), lines.begin(), lines.end());
  file.push_back("!#");
  return file;
}

std::vector<std::string> NumberedLines(int n) {
  std::vector<std::string> lines;
  for (int j = 1; j <= n; j++) lines.push_back("line " + std::to_string(j));
  return lines;
}

// The marks on the borders: column 75 of rows 1 and 22.
bool MarkAbove(const ScreenShot& shot) { return shot.Char(75, 1) == 0x1E; }
bool MarkBelow(const ScreenShot& shot) { return shot.Char(75, 22) == 0x1F; }

// ShowTopicPage sets the end note when a page's header is not where the index puts it and no note
// is set yet. Opening Gamma before Beta therefore shows that the first mismatch is kept and the
// second does not replace it.
TEST(ShowTopicPage, APageNotAtItsHeaderLeavesANoteForTheEnd) {
  TempDirectory dir;
  HelpFixture help("Demo", {"##Alpha", "a", "!#", "##Beta", "b", "!#", "##Gamma", "g", "!#"});
  // Edited after the index was built: a line above Beta moves it and Gamma down by one.
  WriteCrLfFile("Demo.Hlp", {"##Alpha", "a", "added", "!#", "##Beta", "b", "!#", "##Gamma", "g", "!#"});
  // A note left over from elsewhere would keep ShowTopicPage from setting its own, so the test
  // starts with none.
  SetEndNote("");
  {
    ScriptedConsole con({Key::Esc});
    ShowTopicPage(help.At(1), help.Slot("Alpha"), 1);
    // Alpha stands above the inserted line, so its index entry still fits although the file as a
    // whole has changed.
    EXPECT_EQ(EndNote(), "") << "Alpha's header has not moved";
  }
  {
    // The two pages are shown one after the other, not nested, and each takes one Esc.
    ScriptedConsole con({Key::Esc, Key::Esc});
    ShowTopicPage(help.At(1), help.Slot("Gamma"), 1);
    ShowTopicPage(help.At(1), help.Slot("Beta"), 1);
    // The page is what follows the index's line, "!#" now: Gamma's header is its first line.
    EXPECT_EQ(RowText(con.backend.atKey[0], 3, 4, 10), "##Gamma");
  }
  EXPECT_EQ(EndNote(),
            "quendrix: Demo.Hdx does not match Demo.Hlp (its topic Gamma is not where the index says), run quenbild Demo");
  // The note is shared by the whole run, so it is emptied again for whatever test follows.
  SetEndNote("");
}

TEST(ShowTopicPage, ShowsThePageWithoutMarkersAndGivesTheScreenBack) {
  TempDirectory dir;
  HelpFixture help("Demo", {"##Intro", "Read @Details@ first.", "Then ^Map^.", "!#", "##Details", "d", "!#"});
  ScriptedConsole con({Key::Esc});
  // The background has to be drawn before the screen and state are taken, since both are compared
  // with what the page leaves behind.
  DrawMenuBackground();
  ScreenShot before = CurrentScreen();
  ConsoleState state = CurrentState();

  ShowTopicPage(help.At(1), help.Slot("Intro"), 1);

  const ScreenShot& page = con.backend.atKey[0];
  // Columns 24 to 55 are 32 cells: the name padded to 30 with a blank on either side.
  EXPECT_EQ(RowText(page, 1, 24, 55), " " + PadTopicName("Intro") + " ");
  EXPECT_EQ(RowText(page, 3, 1, 30), "\xBA  Read Details first.        ");
  EXPECT_EQ(RowText(page, 4, 1, 15), "\xBA  Then Map.   ");
  // The "!#" line ends the topic and is not shown, so the row after the last line is empty.
  EXPECT_EQ(RowText(page, 5, 1, 10), "\xBA         ");
  EXPECT_EQ(page.Attr(4, 3), 0x31);
  EXPECT_EQ(CursorAt(con.backend, 0), std::make_pair(4, 3));
  EXPECT_TRUE(SameScreen(CurrentScreen(), before));
  EXPECT_EQ(CurrentState(), state);
}

// The cursor stays within columns 4 to 78 and rows 3 to 21, even on this page of one line. A step
// that would leave that area stops at its edge, without a bell.
TEST(ShowTopicPage, CursorKeysKeepToTheReachableArea) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::pair<int, int> cursor;
  };
  // Six Tabs of 10 lead from column 4 to 64 and six Rights on to 70. One more Tab would reach 80
  // and is held at 78.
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
      {"Shift-Tab from column 10",
       {Key::Right, Key::Right, Key::Right, Key::Right, Key::Right, Key::Right, Key::ShiftTab},
       {4, 3}},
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
    // The topic shown is the one at slot base + offset - 1, so 1 and 1 give slot 1, the single
    // topic of this file.
    ShowTopicPage(help.At(1), 1, 1);
    // The Esc is the event at index keys.size(), so this is the cursor after the case's own keys
    // and before the page closes.
    EXPECT_EQ(CursorAt(con.backend, c.keys.size()), c.cursor);
    EXPECT_EQ(con.backend.Count("bell"), 0);
  }
}

// Level 8 is MaxViewLevel: LookUpWordAtCursor opens a page only from a level below it and
// otherwise sounds the bell.
TEST(ShowTopicPage, NestsThroughWordsUpToLevelEight) {
  // T1 names T2 on its first line, T2 names T3, ..., T8 names T9.
  std::vector<std::string> lines;
  // T9 is written too, so the word on the page at level 8 does name a topic. The bell there comes
  // from the level limit and not from a failed lookup.
  for (int t = 1; t <= 9; t++) {
    lines.push_back("##T" + std::to_string(t));
    lines.push_back("T" + std::to_string(t + 1) + " follows");
    lines.push_back("!#");
  }
  TempDirectory dir;
  HelpFixture help("Chain", lines);
  // Seven Enters open levels 2 to 8; the eighth, at level 8, only sounds the bell.
  std::vector<Key> keys(8, Key::Enter);
  // Eight Escs close levels 8 down to 1.
  keys.insert(keys.end(), 8, Key::Esc);
  ScriptedConsole con(keys);
  DrawMenuBackground();
  ScreenShot before = CurrentScreen();
  ConsoleState state = CurrentState();

  ShowTopicPage(help.At(1), help.Slot("T1"), 1);

  EXPECT_TRUE(con.backend.Done());
  EXPECT_EQ(con.backend.Count("bell"), 1);
  for (int level = 1; level <= 8; level++) {
    SCOPED_TRACE("level " + std::to_string(level));
    // Key level - 1 is the first one read at that level: key 0 at level 1, key 7 at level 8. The
    // name starts at column 25, after the title's leading blank.
    EXPECT_EQ(RowText(con.backend.atKey[size_t(level - 1)], 1, 25, 26), "T" + std::to_string(level));
  }
  EXPECT_TRUE(SameScreen(con.backend.atKey[8], con.backend.atKey[7])) << "the bell opens nothing";
  // The Esc of level L + 1 gives back level L's screen cell for cell, cursor included.
  for (int level = 7; level >= 1; level--) {
    SCOPED_TRACE("back at level " + std::to_string(level));
    // Key 8 is the Esc at level 8, so level 7 is back in atKey[9], which is 16 - 7, and must equal
    // atKey[6], where it was first complete. Level 1 pairs atKey[15] with atKey[0].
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
    HelpFixture help("Look", {"##Start", "Begin here", "Go to     @Target@ now", "!#", "##Target", "t", "!#", "##",
                              "nameless", "!#"});
    std::vector<Key> keys = c.moves;
    keys.push_back(Key::Enter);
    // A page that opens reads an Esc of its own before the first page gets the last one.
    if (c.opened) keys.push_back(Key::Esc);
    keys.push_back(Key::Esc);
    ScriptedConsole con(keys);
    ShowTopicPage(help.At(1), help.Slot("Start"), 1);
    EXPECT_TRUE(con.backend.Done());
    if (c.opened) {
      EXPECT_EQ(con.backend.Count("bell"), 0);
      EXPECT_EQ(RowText(con.backend.atKey[c.moves.size() + 1], 1, 24, 55), " " + PadTopicName(c.opened) + " ");
      // The screen after the nested page's Esc must equal the one before Enter, cursor included.
      EXPECT_TRUE(SameScreen(con.backend.atKey[c.moves.size() + 2], con.backend.atKey[c.moves.size()]));
    } else {
      EXPECT_EQ(con.backend.Count("bell"), 1);
    }
  }
}

// Tries LookUpWordAtCursor at every position and compares it with LinkWordAt, which finds the
// words that F2 colours and the brackets visit. The two must agree wherever a word starts.
TEST(LookUpWordAtCursor, OpensAPageFromExactlyTheLinkWordsOfAWordStart) {
  // Every column of these lines (markers taken out as the page shows them), and a little past their ends.
  const std::string word35 = std::string(30, 'W') + "tail5";
  const std::vector<std::string> shown = {
      "see Index, then dex and Indexes",
      "(notes) x(notes) _under 2024 a_under",
      " Lead and  Lead",
      "Getting Started a-b",
      "go @Index@ and ^Tail^; " + word35,
      std::string(75, '.') + " Tail",
      "",
  };
  std::vector<std::string> file = {"##Lines"};
  file.insert(file.end(), shown.begin(), shown.end());
  file.push_back("!#");
  for (const char* name : {"Index", "dex", "(notes)", "_under", "2024", " Lead", "Getting Started", "a-b", "Tail", "x",
                           "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", ""}) {
    file.push_back(std::string("##") + name);
    file.push_back("body");
    file.push_back("!#");
  }
  TempDirectory dir;
  HelpFixture help("Words", file);
  TextFile source;
  PageLines page;
  // Reading the lines and then running CollectLinks is the order ShowTopicPage uses, so the
  // positions tried are those of the lines as a page shows them. A FileError that converts to true
  // means the read failed.
  ASSERT_FALSE(ReadTopicLines(help.stem, help.buffer.data(), *help.table.slot[help.Slot("Lines")], source, page));
  CloseTextFile(source);
  RelatedList related;
  CollectLinks(page, related);
  ASSERT_EQ(page.count, int(shown.size()));

  int links = 0;
  for (int n = 1; n <= page.count; n++) {
    const std::string line = page.lines[size_t(n)].Str();
    SCOPED_TRACE(line);
    // Goes past the cursor's last position, 75, so that "Tail" at position 77 of the dotted line
    // is tried too.
    for (int p = 1; p <= 80; p++) {
      SCOPED_TRACE(p);
      // Position p is line[p - 1]. It starts a word when it holds a word character and line[p - 2]
      // does not. Position 1 counts whatever it holds, which lets the topic " Lead" match with its
      // blank and keeps p - 2 from going below zero.
      const bool wordStart =
          p <= int(line.size()) &&
          (p == 1 || (IsWordChar(uint8_t(line[size_t(p - 1)])) && !IsWordChar(uint8_t(line[size_t(p - 2)]))));
      // The Esc is read only if a page opens, so keysRead tells an opened page from a refused
      // lookup.
      ScriptedConsole con({Key::Esc});
      LookUpWordAtCursor(page.lines[size_t(n)], p, help.At(1));
      const bool opened = con.backend.keysRead == 1;
      // A lookup has one of two outcomes: a page without a bell, or a bell without a page.
      EXPECT_EQ(opened, con.backend.Count("bell") == 0);
      const LinkWord word = LinkWordAt(line, p, MakeLinkWordFinder(help.table, help.count));
      // A lookup may also succeed where no word starts: position 7 of "see Index," stands at
      // "dex", itself a topic, but inside a longer word. LinkWordAt has to give nothing there.
      EXPECT_EQ(word.position != 0, wordStart && opened);
      if (word.position != 0) {
        links++;
        // Agreeing that there is a link is not enough: the slot LinkWordAt gives must be the topic
        // whose page was opened.
        EXPECT_EQ(RowText(con.backend.atKey[0], 1, 24, 55),
                  " " + std::string(NameOf(*help.table.slot[word.slot])) + " ");
      }
    }
  }
  // The checks in the loop would also pass if LinkWordAt and the lookup both found nothing, so the
  // total is pinned as well.
  EXPECT_EQ(links, 11);
}

// The message stands on row 23, below the page window. Down leaves it alone because nothing is
// redrawn, and closing the page takes it away with the rest of the screen.
TEST(ShowTopicPage, SpaceWithoutLinksShowsTheMessageUntilTheViewCloses) {
  TempDirectory dir;
  HelpFixture help("Plain", {"##Plain", "no links here", "!#"});
  ScriptedConsole con({Key::Space, Key::Down, Key::Space, Key::Esc});
  DrawMenuBackground();
  ScreenShot before = CurrentScreen();

  ShowTopicPage(help.At(1), 1, 1);

  const std::string message = " \xAE No Related Topic(s) Defined \xAF ";
  // The 33 characters fill columns 24 to 56 exactly, which the ranges below rely on.
  ASSERT_EQ(message.size(), 33u);
  const std::string blueOnCyan = Repeat("31", 33);
  EXPECT_EQ(con.backend.Count("bell"), 2);
  EXPECT_EQ(RowText(con.backend.atKey[0], 23, 24, 56), std::string(33, '\xB1'));
  for (size_t n : {1u, 2u, 3u}) {
    SCOPED_TRACE("before key " + std::to_string(n));
    const ScreenShot& shot = con.backend.atKey[n];
    EXPECT_EQ(RowText(shot, 23, 23, 57), "\xB1" + message + "\xB1");
    // Attrs gives two hex digits a column, so column 24 starts at offset 23 * 2 = 46 and 33
    // columns take 66 digits.
    EXPECT_EQ(shot.Attrs(23).substr(46, 66), blueOnCyan);
  }
  EXPECT_EQ(CursorAt(con.backend, 3), std::make_pair(4, 4)) << "the cursor goes back to the page";
  EXPECT_TRUE(SameScreen(CurrentScreen(), before));
}

// The first Esc closes the built-in help and the second the page, so atKey[1] shows the help and
// atKey[2] the page given back.
TEST(ShowTopicPage, F1AndQuestionMarkShowTheBuiltInHelpAndGiveThePageBack) {
  for (Key key : {Key::F1, Key::Question}) {
    SCOPED_TRACE(int(key));
    TempDirectory dir;
    HelpFixture help("Plain", {"##Plain", "text", "!#"});
    ScriptedConsole con({key, Key::Esc, Key::Esc});
    ShowTopicPage(help.At(1), 1, 1);
    EXPECT_TRUE(con.backend.Done());
    EXPECT_EQ(RowText(con.backend.atKey[1], 2, 6, 18), "Quendrix V3.3");
    EXPECT_TRUE(SameScreen(con.backend.atKey[2], con.backend.atKey[0]));
  }
}

// Nineteen lines fill rows 3 to 21 exactly, the longest page that needs no scrolling. The same
// screen must therefore stand before every key while only the cursor's row changes.
TEST(ShowTopicPage, APageOfNineteenLinesIsDrawnAndMovedAsBefore) {
  TempDirectory dir;
  std::vector<std::string> lines = NumberedLines(19);
  // Starting at column 4, 77 characters end at column 80, over the frame at 79 and the shadow at
  // 80.
  lines[4] = std::string(77, 'w');  // reaches the shadow column
  HelpFixture help("Short", TopicOf("Short", lines));
  const std::vector<Key> keys = {Key::PgDn, Key::Down, Key::PgDn, Key::Up, Key::PgUp, Key::PgUp, Key::Up, Key::Esc};
  ScriptedConsole con(keys);
  DrawMenuBackground();
  ShowTopicPage(help.At(1), 1, 1);

  // The screen the page window has always made: frame, title, shadow and the 19 lines.
  ExpectedScreen e;
  // The order of the calls matters, as later ones write over earlier ones: background, frame,
  // shadow, title, and the lines last, so that the long line covers the border and shadow on its
  // row.
  e.Fill(1, 1, 80, 24, 0xB1, 0x1E);
  e.Fill(1, 25, 80, 25, ' ', 0x1E);
  e.Fill(1, 1, 79, 22, ' ', 0x31);
  e.Put(1, 1, "\xC9" + std::string(77, '\xCD') + "\xBB", 0x31);
  for (int y = 2; y <= 21; y++) {
    e.Put(1, y, "\xBA", 0x31);
    e.Put(79, y, "\xBA", 0x31);
  }
  e.Put(1, 22, "\xC8" + std::string(77, '\xCD') + "\xBC", 0x31);
  e.Put(3, 23, std::string(78, '\xB1'), 0x31);
  for (int y = 3; y <= 23; y++) e.Put(80, y, "\xB1", 0x31);
  e.Put(24, 1, " " + PadTopicName("Short") + " ", 0x31);
  for (int j = 1; j <= 19; j++) e.Put(4, j + 2, lines[size_t(j - 1)], 0x31);

  // The cursor's row before each key. PgDn goes to row 21, where Down and a second PgDn have
  // nothing to scroll; Up gives 20, PgUp gives 3, and the last two keys before Esc leave it there.
  const int rows[] = {3, 21, 21, 21, 20, 3, 3, 3};
  for (size_t n = 0; n < keys.size(); n++) {
    SCOPED_TRACE("before key " + std::to_string(n));
    ExpectScreen(con.backend.atKey[n], e);
    EXPECT_EQ(CursorAt(con.backend, n), std::make_pair(4, rows[n]));
  }
}

TEST(ShowTopicPage, ScrollsALongPageAndMarksWhatLiesAboveAndBelow) {
  struct Step {
    Key key;
    int top;  // the line on row 3 after the key
    int row;
  };
  // PgDn and PgUp first take the cursor to the window's edge and scroll only from there. From top
  // 2, PgDn gives 2 + 19 = 21, and the next would give 40 but stops at 22. Going up, 21 - 19 = 2,
  // and then the top stops at 1.
  const Step steps[] = {
      {Key::Down, 1, 4},   {Key::PgDn, 1, 21},  {Key::Down, 2, 21}, {Key::PgDn, 21, 21},    {Key::PgDn, 22, 21},
      {Key::Down, 22, 21}, {Key::PgDn, 22, 21}, {Key::Up, 22, 20},  {Key::PgUp, 22, 3},     {Key::Up, 21, 3},
      {Key::PgUp, 2, 3},   {Key::PgUp, 1, 3},   {Key::Up, 1, 3},    {Key::CtrlEnd, 22, 21}, {Key::CtrlHome, 1, 3},
  };
  TempDirectory dir;
  HelpFixture help("Long", TopicOf("Long", NumberedLines(40)));
  // The Right moves the cursor to column 5, so that a step which resets the column would be
  // noticed. It also shifts the script by one: step n is key n + 1, and its result is in atKey[n +
  // 2].
  std::vector<Key> keys = {Key::Right};
  for (const Step& step : steps) keys.push_back(step.key);
  keys.push_back(Key::Esc);
  ScriptedConsole con(keys);
  DrawMenuBackground();
  ScreenShot before = CurrentScreen();
  ShowTopicPage(help.At(1), 1, 1);

  EXPECT_TRUE(MarkBelow(con.backend.atKey[0]));
  EXPECT_FALSE(MarkAbove(con.backend.atKey[0]));
  for (size_t n = 0; n < std::size(steps); n++) {
    const Step& step = steps[n];
    SCOPED_TRACE("after step " + std::to_string(n));
    const ScreenShot& shot = con.backend.atKey[n + 2];
    for (int y = 3; y <= 21; y++) {
      EXPECT_EQ(RowText(shot, y, 4, 11), ("line " + std::to_string(step.top + y - 3) + "  ").substr(0, 8));
    }
    EXPECT_EQ(CursorAt(con.backend, n + 2), std::make_pair(5, step.row)) << "the column stays";
    EXPECT_EQ(MarkAbove(shot), step.top > 1);
    EXPECT_EQ(MarkBelow(shot), step.top < 22);
    EXPECT_EQ(RowText(shot, 1, 24, 55), " " + PadTopicName("Long") + " ") << "the marks cover no title";
  }
  EXPECT_EQ(con.backend.Count("bell"), 0);
  EXPECT_TRUE(SameScreen(CurrentScreen(), before));
}

// Enter must look up the line shown on the cursor's row, which is top + row - 3, and not the line
// that stood there before scrolling.
TEST(ShowTopicPage, EnterLooksUpTheWordOnTheScrolledLine) {
  TempDirectory dir;
  std::vector<std::string> lines = NumberedLines(40);
  lines[24] = "Target is on line 25";
  lines[39] = "Other ends the page";
  std::vector<std::string> file = TopicOf("Long", lines);
  for (const char* name : {"Target", "Other", "line"}) {
    std::vector<std::string> more = TopicOf(name, {name});
    file.insert(file.end(), more.begin(), more.end());
  }
  HelpFixture help("Look", file);
  // Ctrl-End puts line 40 on row 21; 15 Ups bring the cursor to row 6, where line 25 stands.
  std::vector<Key> keys = {Key::Down, Key::Down, Key::Down, Key::Enter, Key::Esc, Key::CtrlEnd, Key::Enter, Key::Esc};
  keys.insert(keys.end(), 15, Key::Up);
  keys.insert(keys.end(), {Key::Enter, Key::Esc, Key::Esc});
  ScriptedConsole con(keys);
  ShowTopicPage(help.At(1), help.Slot("Long"), 1);

  EXPECT_TRUE(con.backend.Done());
  EXPECT_EQ(RowText(con.backend.atKey[4], 1, 25, 28), "line") << "row 6 unscrolled is line 4";
  EXPECT_EQ(RowText(con.backend.atKey[7], 1, 25, 29), "Other");
  EXPECT_EQ(RowText(con.backend.atKey[8], 21, 4, 8), "Other") << "the scrolled page comes back";
  EXPECT_EQ(CursorAt(con.backend, 23), std::make_pair(4, 6));
  EXPECT_EQ(RowText(con.backend.atKey[24], 1, 25, 30), "Target");
  EXPECT_EQ(con.backend.Count("bell"), 0);
}

// A page holds at most MaxPageLines lines. Ctrl-End stops at the last one kept, and the bottom
// border carries the note wherever the page is scrolled.
TEST(ShowTopicPage, ATopicPastTheLimitIsCutAndTheFrameSaysSo) {
  TempDirectory dir;
  HelpFixture help("Huge", TopicOf("Huge", NumberedLines(MaxPageLines + 10)));
  ScriptedConsole con({Key::CtrlEnd, Key::Down, Key::Esc});
  ShowTopicPage(help.At(1), 1, 1);
  const std::string note = " Page cut after 1000 lines ";
  for (size_t n : {0u, 1u, 2u}) {
    SCOPED_TRACE("before key " + std::to_string(n));
    EXPECT_EQ(RowText(con.backend.atKey[n], 22, 27, 53), note);
  }
  EXPECT_EQ(RowText(con.backend.atKey[1], 21, 4, 12), "line 1000");
  // The mark refers to lines the page still holds below the window; the ten that were cut do not
  // count.
  EXPECT_FALSE(MarkBelow(con.backend.atKey[1]));
  EXPECT_TRUE(SameScreen(con.backend.atKey[2], con.backend.atKey[1])) << "nothing past the cut";
}

// CollectLinks runs over the whole page before anything is drawn, so links far below the first
// window are in the list Space opens.
TEST(ShowTopicPage, TheRelatedListOfALongPageComesFromAllItsLines) {
  TempDirectory dir;
  // Links on lines 2, 20, 26, 31, ..., 66: twelve in all, ten of them listed.
  std::vector<std::string> lines = NumberedLines(70);
  const int linked[] = {2, 20, 26, 31, 36, 41, 46, 51, 56, 61, 66, 69};
  // The numbers in linked count from 1, so line j is element j - 1.
  for (int j : linked) lines[size_t(j - 1)] = "see @L" + std::to_string(j) + "@ here";
  HelpFixture help("Links", TopicOf("Links", lines));
  ScriptedConsole con({Key::Space, Key::Esc, Key::CtrlEnd, Key::Esc});
  ShowTopicPage(help.At(1), 1, 1);

  const ScreenShot& window = con.backend.atKey[1];
  for (int i = 1; i <= 10; i++) {
    SCOPED_TRACE("item " + std::to_string(i));
    // The ten items stand on rows 10 to 19 of the list window, in the order of their lines.
    EXPECT_EQ(RowText(window, i + 9, 25, 54), PadTopicName("L" + std::to_string(linked[i - 1])));
  }
  EXPECT_EQ(RowText(con.backend.atKey[3], 21 - 70 + 69, 4, 15), "see L69 here") << "markers out of every line";
}

TEST(ShowTopicPage, StartsWithTheCursorOnTheGivenPlaceInView) {
  struct Case {
    const char* what;
    int lines;
    PagePosition start;
    int top;
    std::pair<int, int> cursor;
  };
  const Case cases[] = {
      {"the default", 40, {}, 1, {4, 3}},
      {"a line in the first window", 40, {19, 5}, 1, {8, 21}},
      {"a line further down is brought to the middle", 40, {30, 1}, 21, {4, 12}},
      {"near the end the last window", 40, {38, 75}, 22, {78, 19}},
      {"past the line's room", 40, {2, 90}, 1, {78, 4}},
      {"past the last line", 40, {99, 1}, 22, {4, 21}},
      {"before the first line and position", 40, {-3, 0}, 1, {4, 3}},
      {"an empty page", 0, {5, 5}, 1, {8, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    HelpFixture help("Start", TopicOf("Start", NumberedLines(c.lines)));
    ScriptedConsole con({Key::Esc});
    ShowTopicPage(help.At(1), 1, 1, c.start);
    EXPECT_EQ(CursorAt(con.backend, 0), c.cursor);
    // An empty page has no line text to compare, but its cursor and marks are still checked.
    if (c.lines > 0) {
      EXPECT_EQ(RowText(con.backend.atKey[0], 3, 4, 11), ("line " + std::to_string(c.top) + "  ").substr(0, 8));
    }
    EXPECT_EQ(MarkAbove(con.backend.atKey[0]), c.top > 1);
  }
}

TEST(ShowTopicPage, TheNoLinksMessageStaysWhileThePageScrolls) {
  TempDirectory dir;
  HelpFixture help("Plain", TopicOf("Plain", NumberedLines(30)));
  ScriptedConsole con({Key::Space, Key::PgDn, Key::PgDn, Key::Esc});
  ShowTopicPage(help.At(1), 1, 1);
  const ScreenShot& scrolled = con.backend.atKey[3];
  EXPECT_EQ(RowText(scrolled, 3, 4, 10), "line 12");
  EXPECT_EQ(RowText(scrolled, 23, 24, 56), " \xAE No Related Topic(s) Defined \xAF ");
}

TEST(ShowTopicPage, TheMousePutsTheCursorOnACellAndScrolls) {
  struct Case {
    const char* what;
    int lines;
    std::vector<KeyEvent> events;
    int top;  // the line on row 3 at the end
    std::pair<int, int> cursor;
  };
  // Wheel(true) is a step down. Two of them take the top from 1 to 7; one from top 22 stays there.
  // On a page that fits the window a step moves the cursor instead, so down, down, up ends on row
  // 4. Clicks on the frame are brought to the nearest reachable cell, while those beyond column 79
  // or row 22 leave the cursor at (30, 10).
  const Case cases[] = {
      {"a click on a cell", 40, {Click(30, 10)}, 1, {30, 10}},
      {"on the border and the blank row: kept to the area", 40, {Click(1, 1)}, 1, {4, 3}},
      {"the far corner", 40, {Click(79, 22)}, 1, {78, 21}},
      {"row 2 and column 79", 40, {Click(79, 2)}, 1, {78, 3}},
      {"off the frame: nothing",
       40,
       {Click(30, 10), Click(80, 10), Click(30, 23), Click(30, 25), Click(99, 40)},
       1,
       {30, 10}},
      {"a release and the middle button", 40, {Release(30, 10), Press(MouseButton::Middle, 30, 10)}, 1, {4, 3}},
      {"the wheel scrolls a long page three lines", 40, {Click(10, 8), Wheel(true), Wheel(true)}, 7, {10, 8}},
      {"up to its last window", 40, {Key::CtrlEnd, Key::Up, Wheel(true)}, 22, {4, 20}},
      {"and back", 40, {Wheel(true), Wheel(true), Wheel(false), Wheel(false), Wheel(false)}, 1, {4, 3}},
      {"on a page that fits, the wheel moves the cursor", 19, {Wheel(true), Wheel(true), Wheel(false)}, 1, {4, 4}},
      {"and keeps to the rows", 5, {Wheel(false), Key::PgDn, Wheel(true)}, 1, {4, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    HelpFixture help("Mouse", TopicOf("Mouse", NumberedLines(c.lines)));
    ScriptedConsole con;
    AddEvents(con.backend, c.events);
    // The Esc comes after the case's events, so the screen at index events.size() shows their
    // combined effect.
    con.backend.Add({Key::Esc});
    ShowTopicPage(help.At(1), 1, 1);
    EXPECT_TRUE(con.backend.Done());
    const size_t last = c.events.size();
    EXPECT_EQ(CursorAt(con.backend, last), c.cursor);
    EXPECT_EQ(RowText(con.backend.atKey[last], 3, 4, 11), ("line " + std::to_string(c.top) + "  ").substr(0, 8));
    EXPECT_EQ(MarkAbove(con.backend.atKey[last]), c.top > 1);
    EXPECT_EQ(con.backend.Count("bell"), 0);
  }
}

// The first click on a cell moves the cursor there, and a second on the same cell acts as Enter.
// No time limit enters into it: the cursor's position is what counts.
TEST(ShowTopicPage, AClickOnTheCursorsCellIsEnter) {
  TempDirectory dir;
  std::vector<std::string> lines = NumberedLines(40);
  lines[29] = "go to Target";
  std::vector<std::string> file = TopicOf("Long", lines);
  std::vector<std::string> target = TopicOf("Target", {"the target"});
  file.insert(file.end(), target.begin(), target.end());
  HelpFixture help("Click", file);
  ScriptedConsole con;
  // Line 30 stands on row 14 once the wheel has scrolled 18 lines.
  std::vector<KeyEvent> events(6, Wheel(true));
  events.insert(events.end(), {Click(10, 14), Click(10, 14), Key::Esc, Click(9, 14), Click(9, 14), Key::Esc});
  AddEvents(con.backend, events);
  ShowTopicPage(help.At(1), help.Slot("Long"), 1);
  EXPECT_TRUE(con.backend.Done());
  EXPECT_EQ(CursorAt(con.backend, 7), std::make_pair(10, 14));
  EXPECT_EQ(RowText(con.backend.atKey[8], 1, 25, 30), "Target");
  EXPECT_TRUE(SameScreen(con.backend.atKey[9], con.backend.atKey[7]));
  EXPECT_EQ(CursorAt(con.backend, 11), std::make_pair(9, 14));
  EXPECT_EQ(con.backend.Count("bell"), 1) << "the rest of a word is no topic";
}

// PageMouseAction gives Key::None for the right button, so the Esc has to come from
// ReadKeyOrMouse. The last Right stays unread, which shows that the page had closed by then.
TEST(ShowTopicPage, TheRightButtonClosesThePageLikeEsc) {
  TempDirectory dir;
  HelpFixture help("Plain", TopicOf("Plain", {"text"}));
  ScriptedConsole con;
  AddEvents(con.backend, {Key::Right, Press(MouseButton::Right, 30, 10), Key::Right});
  DrawMenuBackground();
  ScreenShot before = CurrentScreen();
  ShowTopicPage(help.At(1), 1, 1);
  EXPECT_EQ(con.backend.keysRead, 2u);
  EXPECT_TRUE(SameScreen(CurrentScreen(), before));
}

}  // namespace

namespace {

// Keeps the run's choice of showing link words off outside the test that turns it on.
struct LinkWordsOff {
  LinkWordsOff() { LinkWordsShown = false; }
  // Runs even when a failed assertion leaves the test early. F2 sets the environment variable
  // along with the flag, so both are put back.
  ~LinkWordsOff() {
    LinkWordsShown = false;
    unsetenv("QUENDRIX_LINKS");
  }
};

// A page of 30 lines whose link words stand on lines 1, 5 and 28, one more past the cursor's reach
// on line 6, and three topics they name.
std::vector<std::string> LinkedHelp() {
  // "Alphabet" begins with a topic's name but is a longer word, so the filler lines hold no link.
  std::vector<std::string> lines(30, "plain words, Alphabet");
  lines[0] = "see Alpha and Beta";
  lines[4] = "  Gamma here";
  // After 76 dots "Beta" stands at position 77, and the cursor reaches no further than 75.
  lines[5] = std::string(76, '.') + "Beta";
  lines[27] = "far Alpha";
  std::vector<std::string> file = TopicOf("Links", lines);
  for (const char* name : {"Alpha", "Beta", "Gamma"}) {
    for (const std::string& l : TopicOf(name, {std::string("the page of ") + name})) file.push_back(l);
  }
  return file;
}

// The screen cursor and the first line in the window (from the bottom border's line counter) before key n.
struct View {
  std::pair<int, int> cursor;
  std::string lines;
  bool operator==(const View&) const = default;
};

// The text between the border's first blank and " of " is the range of lines shown, such as
// "1-19". A border without a counter gives an empty string.
View ViewAt(const ScriptedBackend& backend, size_t n) {
  const std::string border = backend.atKey[n].Row(22);
  size_t from = border.find(' ');
  size_t to = border.find(" of ");
  return {{backend.atKey[n].cursorColumn + 1, backend.atKey[n].cursorRow + 1},
          from == std::string::npos || to == std::string::npos ? "" : border.substr(from + 1, to - from - 1)};
}

}  // namespace

TEST(ShowTopicPage, BracketsMoveToTheNextAndPreviousLinkWordAndRingAtTheEnds) {
  LinkWordsOff off;
  TempDirectory dir;
  HelpFixture help("Links", LinkedHelp());
  struct Step {
    Key key;
    View after;
    bool bell;
  };
  const Step steps[] = {
      {Key::RightBracket, {{8, 3}, "1-19"}, false},    // Alpha on line 1
      {Key::RightBracket, {{18, 3}, "1-19"}, false},   // Beta on line 1
      {Key::RightBracket, {{6, 7}, "1-19"}, false},    // Gamma on line 5; line 6's Beta lies past column 78
      {Key::RightBracket, {{8, 21}, "10-28"}, false},  // Alpha on line 28: scrolled to the bottom row
      {Key::RightBracket, {{8, 21}, "10-28"}, true},   // none after: the bell, nothing moves
      {Key::LeftBracket, {{6, 3}, "5-23"}, false},     // back to Gamma, scrolled to the top row
      {Key::LeftBracket, {{18, 3}, "1-19"}, false},   {Key::LeftBracket, {{8, 3}, "1-19"}, false},
      {Key::LeftBracket, {{8, 3}, "1-19"}, true},  // none before
  };
  std::vector<Key> keys;
  for (const Step& s : steps) keys.push_back(s.key);
  // The brackets leave the cursor on a word's first character, where Enter can look it up
  // directly.
  keys.push_back(Key::Enter);  // on Alpha
  keys.push_back(Key::Esc);
  keys.push_back(Key::Esc);
  ScriptedConsole con(keys);
  ShowTopicPage(help.At(1), help.Slot("Links"), 1);
  EXPECT_TRUE(con.backend.Done());
  int bells = 0;
  for (size_t n = 0; n < std::size(steps); n++) {
    SCOPED_TRACE(n);
    bells += steps[n].bell;
    EXPECT_EQ(ViewAt(con.backend, n + 1), steps[n].after);
  }
  EXPECT_EQ(con.backend.Count("bell"), bells);
  EXPECT_EQ(RowText(con.backend.atKey[std::size(steps) + 1], 1, 24, 55), " " + PadTopicName("Alpha") + " ");
}

TEST(ShowTopicPage, F2ColoursTheLinkWordsOnEveryPageUntilF2Again) {
  LinkWordsOff off;
  TempDirectory dir;
  // "Alphabet", "(Beta)" and "Beta-x" contain topic names but are not coloured, while "Beta"
  // before a comma is.
  HelpFixture help("Links", {"##Links", "see Alpha and Beta,", "Alphabet (Beta) Beta-x", "  Gamma", "!#", "##Alpha",
                             "Beta is here", "!#", "##Beta", "b", "!#", "##Gamma", "g", "!#"});
  // F2; ] to Alpha and Enter: the nested page shows its links too; Esc; F2 hides them.
  ScriptedConsole con({Key::F2, Key::RightBracket, Key::Enter, Key::Esc, Key::F2, Key::Esc});
  ShowTopicPage(help.At(1), help.Slot("Links"), 1);
  EXPECT_TRUE(con.backend.Done());

  const ScreenShot& plain = con.backend.atKey[0];
  const ScreenShot& shown = con.backend.atKey[1];
  // (column, row, length) of each link word on the screen.
  const int links[][3] = {{8, 3, 5}, {18, 3, 4}, {6, 5, 5}};
  // Compares the whole screen, so that a colour spilling past a word or a changed character
  // anywhere would show.
  for (int y = 1; y <= 25; y++) {
    for (int x = 1; x <= 80; x++) {
      bool link = false;
      for (const auto& l : links) link |= y == l[1] && x >= l[0] && x < l[0] + l[2];
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      EXPECT_EQ(shown.Char(x, y), plain.Char(x, y));
      EXPECT_EQ(shown.Attr(x, y), link ? LinkWordAttr : plain.Attr(x, y));
    }
  }
  EXPECT_EQ(con.backend.atKey[3].Attr(4, 3), LinkWordAttr) << "Beta on the nested page";
  EXPECT_EQ(con.backend.atKey[3].Attr(9, 3), 0x31);
  // Compares the cells alone, since the cursor has moved to Alpha in the meantime.
  EXPECT_EQ(con.backend.atKey[5].cells, plain.cells) << "F2 again gives the plain page back";
  EXPECT_FALSE(LinkWordsShown);
}

// The page below does not see the F2 pressed on the nested one. It compares LinkWordsShown with
// the choice it was last drawn with, and redraws when they differ.
TEST(ShowTopicPage, F2OnANestedPageHoldsOnThePageBelowOnceItIsBack) {
  LinkWordsOff off;
  TempDirectory dir;
  HelpFixture help("Links", {"##Links", "see Alpha and Beta,", "!#", "##Alpha", "Beta is here", "!#", "##Beta", "b",
                             "!#"});
  // ] to Alpha and Enter; F2 on the nested page; Esc: the page below shows its links; F2 there hides them.
  ScriptedConsole con({Key::RightBracket, Key::Enter, Key::F2, Key::Esc, Key::F2, Key::Esc});
  ShowTopicPage(help.At(1), help.Slot("Links"), 1);
  EXPECT_TRUE(con.backend.Done());
  const ScreenShot& plain = con.backend.atKey[0];
  const ScreenShot& back = con.backend.atKey[4];
  EXPECT_EQ(back.Attr(8, 3), LinkWordAttr) << "Alpha, once the nested page has closed";
  EXPECT_EQ(back.Attr(18, 3), LinkWordAttr) << "Beta";
  EXPECT_EQ(back.Attr(13, 3), plain.Attr(13, 3)) << "the word between them";
  EXPECT_FALSE(LinkWordsShown);
  EXPECT_EQ(con.backend.atKey[5].cells, plain.cells) << "F2 there hides them at once";
}

TEST(ShowTopicPage, F2PassesItsChoiceToTheViewersStartedFromThisOne) {
  LinkWordsOff off;
  // The variable is set beforehand so that the first case, which turns the links off, has
  // something to remove. That leaves none for the second case, which must set it.
  setenv("QUENDRIX_LINKS", "1", 1);
  TempDirectory dir;
  HelpFixture help("Links", {"##Links", "see Alpha", "!#", "##Alpha", "a", "!#"});
  struct Case {
    bool shownBefore;
    const char* environment;  // QUENDRIX_LINKS after F2, as a second viewer gets it; nullptr for none
  };
  for (const Case& c : {Case{true, nullptr}, Case{false, "1"}}) {
    SCOPED_TRACE(c.shownBefore);
    LinkWordsShown = c.shownBefore;
    ScriptedConsole con({Key::F2, Key::Esc});
    ShowTopicPage(help.At(1), help.Slot("Links"), 1);
    const char* now = std::getenv("QUENDRIX_LINKS");
    // getenv gives null for an unset variable, and a std::string must not be built from null, so
    // both sides use "(none)" instead.
    EXPECT_EQ(now == nullptr ? "(none)" : std::string(now), c.environment == nullptr ? "(none)" : c.environment);
  }
}

TEST(ShowTopicPage, AfterASearchTheMatchIsMarkedAndNFindsTheNextOne) {
  LinkWordsOff off;
  TempDirectory dir;
  std::vector<std::string> lines = NumberedLines(30);
  lines[1] = "a Word and a wORD";
  lines[2] = "word";
  lines[24] = "the last word";
  HelpFixture help("Find", TopicOf("Find", lines));
  // ShowTopicPage takes its search text from LastSearchText, cut to the length given in
  // start.match, so the text must be set before the page is shown.
  LastSearchText.Set("word");
  PagePosition start{2, 3, 4, true};
  struct Step {
    Key key;
    View after;
    int marked;  // screen column of the marked text on the cursor's row, 0 for none
    bool bell;
  };
  const Step steps[] = {
      {Key::SmallN, {{17, 4}, "1-19"}, 17, false},   // wORD on line 2
      {Key::SmallN, {{4, 5}, "1-19"}, 4, false},     // line 3
      {Key::SmallN, {{13, 21}, "7-25"}, 13, false},  // line 25, scrolled
      {Key::SmallN, {{13, 21}, "7-25"}, 13, true},   // none after
      {Key::CapitalN, {{4, 3}, "3-21"}, 4, false},   // back on line 3
      {Key::Right, {{5, 3}, "3-21"}, 0, false},      // the cursor moves: no mark
      {Key::CapitalN, {{4, 3}, "3-21"}, 4, false},   // the match the cursor stood inside
      {Key::CapitalN, {{17, 3}, "2-20"}, 17, false}, {Key::CapitalN, {{6, 3}, "2-20"}, 6, false},
      {Key::CapitalN, {{6, 3}, "2-20"}, 6, true},  // none before
  };
  std::vector<Key> keys;
  for (const Step& s : steps) keys.push_back(s.key);
  keys.push_back(Key::Esc);
  ScriptedConsole con(keys);
  ShowTopicPage(help.At(1), help.Slot("Find"), 1, start);
  // Opened on the match: marked, and only it.
  EXPECT_EQ(ViewAt(con.backend, 0), (View{{6, 4}, "1-19"}));
  // Two hex digits a column make 158 digits for columns 1 to 79, leaving out the shadow: 5 plain,
  // 4 marked and 70 plain.
  EXPECT_EQ(con.backend.atKey[0].Attrs(4).substr(0, 158), Repeat("31", 5) + Repeat("4F", 4) + Repeat("31", 70));
  int bells = 0;
  for (size_t n = 0; n < std::size(steps); n++) {
    SCOPED_TRACE(n);
    bells += steps[n].bell;
    const View view = ViewAt(con.backend, n + 1);
    EXPECT_EQ(view, steps[n].after);
    std::string attrs = Repeat("31", 79);
    // Column 17 starts at digit 32, and the 4 marked characters replace 8 digits. The cursor's row
    // is the one to check, as a match found puts the cursor on it.
    if (steps[n].marked) attrs.replace(size_t(steps[n].marked - 1) * 2, 8, Repeat("4F", 4));
    EXPECT_EQ(con.backend.atKey[n + 1].Attrs(view.cursor.second).substr(0, 158), attrs);
  }
  EXPECT_EQ(con.backend.Count("bell"), bells);
}

// The last search text is set and does occur on the page, but the default start has a match length
// of 0. The page then has nothing to search for, and n and N are ignored without a bell.
TEST(ShowTopicPage, NAndNDoNothingOnAPageNoSearchOpened) {
  TempDirectory dir;
  HelpFixture help("Find", {"##Find", "word word", "!#"});
  LastSearchText.Set("word");
  ScriptedConsole con({Key::SmallN, Key::CapitalN, Key::Esc});
  ShowTopicPage(help.At(1), 1, 1);
  EXPECT_TRUE(SameScreen(con.backend.atKey[2], con.backend.atKey[0]));
  EXPECT_EQ(con.backend.Count("bell"), 0);
}
