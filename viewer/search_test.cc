/*
 * Drives the topic search and its window from small help sources written to a temporary directory.
 * The search cases go through the Search helper, which turns hits into Found values that compare
 * whole. The window cases queue keys and mouse events, run the window until the script closes it,
 * then look at the screens recorded in atKey. atKey[n] is the screen just before event n, counted
 * from 0, and each typed character is one event. LastSearchText outlives a window, so the window
 * cases set it before they start and clear it when they end.
 */
#include "viewer/search.h"

#include <gtest/gtest.h>

#include <memory>

#include "console/console.h"
#include "console/toolkit.h"
#include "shared/links.h"
#include "tests/support/helpfile_testing.h"
#include "viewer/menu.h"
#include "viewer/pageview.h"
#include "viewer/test_screen.h"

namespace {

// A found topic as the tests write it: name, page line, position and the line's text.
struct Found {
  std::string name;
  int line;
  int column;
  std::string text;
  // Compares all four members, so one EXPECT_EQ on two vectors checks the number of hits, their
  // order, and each position and text.
  bool operator==(const Found&) const = default;
};

// GoogleTest prints a Found with this operator when a comparison fails; without it the message
// would show raw object bytes.
std::ostream& operator<<(std::ostream& out, const Found& f) {
  return out << "{" << f.name << ", " << f.line << ", " << f.column << ", \"" << f.text << "\"}";
}

// Cuts the blanks that pad a stored topic name. A name of blanks alone gives an empty string:
// find_last_not_of returns npos, and npos + 1 wraps to 0.
std::string Trimmed(const std::string& name) { return name.substr(0, name.find_last_not_of(' ') + 1); }

// Searches at level 0, which has no effect on what is found. A file error marks the test as failed
// but does not stop it, so the hits gathered so far are still returned and compared.
std::vector<Found> Search(const HelpFixture& help, const std::string& text) {
  // Holds MaxTopics hits, each with room for a line of 80 characters, so it is kept on the heap
  // and not on the stack.
  auto results = std::make_unique<SearchResults>();
  // The search reads the help source through this buffer, so it has to live until SearchTopics
  // returns.
  std::vector<uint8_t> buffer(HelpTextBufferSize);
  if (FileError failure =
          SearchTopics(ViewedHelp{&help.table, help.count, help.stem, buffer.data(), 0}, text, *results)) {
    ADD_FAILURE() << failure.where;
  }
  std::vector<Found> found;
  for (int i = 0; i < results->count; i++) {
    const SearchHit& hit = results->hits[i];
    // A hit carries a slot number and no name; the name comes from the help's table, where it is
    // padded.
    found.push_back({Trimmed(help.table.slot[hit.slot]->Name.Str()), hit.line, hit.column, hit.text.Str()});
  }
  return found;
}

// Hits come in slot order, which follows the names and not the file: Zeta stands first in the
// source, yet Alpha is expected before it. Columns count characters of the line as shown. In "See
// @Needle@s" the N is the 7th stored character less one marker pair's opening sign, so it is
// expected at 5, right after "See ".
TEST(SearchTopics, FindsTheTextInNamesAndPageLines) {
  TempDirectory dir;
  const std::string thirty(30, 'x');
  HelpFixture help("Find", {
                               "Outside text: needle here belongs to no topic",
                               "##Zeta",
                               "first line",
                               "the Needle in the second line",
                               "a needle again",
                               "!#",
                               "needle between topics",
                               "##Alpha",
                               "See @Needle@s and ^NEEDLE^ too",
                               "!#",
                               "##Keyboard",
                               "nothing here",
                               "!#",
                               "##Cedilla",
                               "fa\x80"
                               "ade and " +
                                   thirty,
                               "!#",
                               "##Open",
                               "runs on without an end",
                               "##Closed",
                               "keys: boards",
                               "!#",
                           });
  struct Case {
    const char* what;
    std::string text;
    std::vector<Found> expected;
  };
  const Case cases[] = {
      {"case is ignored; each topic once, first line, index order",
       "NEEDLE",
       {{"Alpha", 1, 5, "See Needles and NEEDLE too"}, {"Zeta", 2, 5, "the Needle in the second line"}}},
      {"a match across link markers", "needles and needle", {{"Alpha", 1, 5, "See Needles and NEEDLE too"}}},
      {"markers are not part of the text", "@needle", {}},
      {"in a topic's name only", "keyb", {{"Keyboard", 0, 0, ""}}},
      {"a name, and a header line inside a page", "closed", {{"Closed", 0, 0, ""}, {"Open", 2, 3, "##Closed"}}},
      {"a topic without an end runs on into the next",
       "boards",
       {{"Closed", 1, 7, "keys: boards"}, {"Open", 3, 7, "keys: boards"}}},
      {"code page 437 letters fold",
       "FA\x87"
       "ADE",
       {{"Cedilla", 1, 1,
         "fa\x80"
         "ade and " +
             thirty}}},
      {"a 30-character text",
       std::string(30, 'X'),
       {{"Cedilla", 1, 12,
         "fa\x80"
         "ade and " +
             thirty}}},
      {"a line outside every topic", "between", {}},
      {"text before the first topic", "outside", {}},
      {"an empty text finds nothing", "", {}},
      {"a text in no topic", "zebra", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Search(help, c.text), c.expected);
  }
}

// Text past the last line a page can hold must not be found, since the page could not show it.
TEST(SearchTopics, OnlyTheLinesAPageHolds) {
  TempDirectory dir;
  std::vector<std::string> lines = {"##Long"};
  // Line MaxPageLines + 1, the first one past the page, holds "late word", so a limit that is one
  // too high would give a hit in Long.
  for (int n = 1; n <= MaxPageLines + 5; n++) lines.push_back(n == MaxPageLines + 1 ? "late word" : "filler");
  lines.push_back("held word");  // past the page too
  lines.push_back("!#");
  lines.insert(lines.end(), {"##Short", "x", "x", "the last held word", "!#"});
  HelpFixture help("Long", lines);
  // Short follows the overlong topic, so finding it shows that the lines passed over in Long do
  // not upset the line count of the next topic.
  EXPECT_EQ(Search(help, "word"), (std::vector<Found>{{"Short", 3, 15, "the last held word"}}));
  // The page is full of "filler" lines, but a topic gives one hit, at its first match.
  EXPECT_EQ(Search(help, "filler"), (std::vector<Found>{{"Long", 1, 1, "filler"}}));
}

TEST(SearchTopics, ALinuxTextFileIsSearchedAsItsPagesRead) {
  TempDirectory dir;
  // The topic table is made from this first version of the file. The file is then overwritten, and
  // the table still fits because the header and the end mark stay on the same lines.
  HelpFixture help("Lf", {"##Cafe", "x", "!#"});
  // The same line numbers with LF line ends and UTF-8 text: c cedilla is byte 87h of code page 437.
  WriteFile("Lf.Hlp",
            "##Cafe\nthe Fa\xC3\xA7"
            "ade in UTF-8\n!#\n");
  // The text is typed with byte 80h, the capital, and matches the small letter 87h that the two
  // UTF-8 bytes are read as. The hit's text keeps 87h, the form the page shows.
  EXPECT_EQ(Search(help,
                   "FA\x80"
                   "ADE"),
            (std::vector<Found>{{"Cafe", 1, 5,
                                 "the Fa\x87"
                                 "ade in UTF-8"}}));
}

// Lines without the text's rarest character are passed over unread: these are the lines where
// the stored bytes and the line as read differ.
TEST(SearchTopics, LinesPassedUnreadNeverHoldTheText) {
  TempDirectory dir;
  HelpFixture dos("Dos", {"##Links", "see @Topic0333@ here", "!#", "##Cedilla",
                          "FA\x80"
                          "ADE",
                          "!#"});
  // The same line numbers with LF line ends and UTF-8 text, where stand-ins and code page 437
  // letters come from bytes that are not theirs.
  HelpFixture lf("Lf", {"##Marks", "x", "x", "x", "!#"});
  // Overwrites the fixture's source but keeps its five lines, so the topic table made from the
  // placeholder lines still points at the right ones.
  WriteFile("Lf.Hlp",
            "##Marks\nCopyright \xC2\xA9 1992\nwell\xE2\x80\x94known\nthe Fa\xC3\xA7"
            "ade\n!#\n");
  struct Case {
    const char* what;
    const HelpFixture& help;
    std::string text;
    std::vector<Found> expected;
  };
  const Case cases[] = {
      {"across a link's start", dos, "see topic0333", {{"Links", 1, 1, "see Topic0333 here"}}},
      {"across a link's end", dos, "0333 h", {{"Links", 1, 10, "see Topic0333 here"}}},
      {"a code page 437 capital for a small letter",
       dos,
       "fa\x87"
       "ade",
       {{"Cedilla", 1, 1,
         "FA\x80"
         "ADE"}}},
      {"a stand-in of three characters", lf, "(c) 1992", {{"Marks", 1, 11, "Copyright (c) 1992"}}},
      {"a dash that is a stand-in", lf, "l-k", {{"Marks", 2, 4, "well-known"}}},
      {"a letter read from UTF-8, in its other case",
       lf,
       "FA\x80"
       "ADE",
       {{"Marks", 3, 5,
         "the Fa\x87"
         "ade"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Search(c.help, c.text), c.expected);
  }
}

// A help source large enough to be read through its mapping: each topic's match lies at another
// offset from the blocks read, among lines that hold the text's rarest character but not the text.
TEST(SearchTopics, MatchesAtEveryOffsetOfTheBlocksRead) {
  TempDirectory dir;
  constexpr int Topics = 120;
  constexpr int Lines = 700;
  std::vector<std::string> lines;
  std::vector<Found> expected;
  for (int t = 0; t < Topics; t++) {
    // The names T1000 to T1119 all have four digits, so name order equals file order and expected
    // can be compared in the order it is built.
    std::string name = "T" + std::to_string(1000 + t);
    lines.push_back("##" + name);
    const int at = 1 + (t * 97) % Lines;
    for (int n = 1; n <= Lines; n++) {
      // Line lengths run from 10 to 69 and differ from topic to topic, which keeps the line starts
      // from falling into step with the blocks. Each third line holds a j without the text.
      std::string line = n % 3 ? std::string(size_t(10 + (n * 7 + t) % 60), 'w') : "a jam jar";
      // Replaces the filler, so the line count stays the same. The indent of up to 49 blanks moves
      // the match along the line: for topic 53 it is 3 blanks, and after "the " the match is at
      // column 8. The longest such line has 62 characters, so the hit's 80-character text holds it
      // whole.
      if (n == at) line = std::string(size_t(t % 50), ' ') + "the JAZZ jars";
      lines.push_back(line);
    }
    lines.push_back("!#");
    expected.push_back({name, at, t % 50 + 5, std::string(size_t(t % 50), ' ') + "the JAZZ jars"});
  }
  HelpFixture help("Big", lines);
  ASSERT_EQ(help.count, Topics);
  EXPECT_EQ(Search(help, "jazz"), expected);
  // The same lines with a single byte at each end lie at other offsets in the file, so the second
  // search meets the block borders at other places and must still give the same hits.
  std::string lf;
  for (const std::string& line : lines) lf += line + "\n";
  WriteFile("Big.Hlp", lf);
  EXPECT_EQ(Search(help, "jazz"), expected);
}

// With three topics more than the index takes, the ones left out must give no hits, and a text in
// all the others fills the results to their last place.
TEST(SearchTopics, TopicsPastTheIndexAreNotFound) {
  TempDirectory dir;
  std::vector<std::string> lines;
  // File order is not name order: the last topics in the file are the ones the index drops.
  for (int n = MaxTopics + 3; n >= 1; n--) {
    lines.push_back("##T" + std::to_string(1000 + n));
    // The loop counts down, so 3, 2 and 1 are the last topics written and the ones without a slot.
    // They alone hold "marked".
    lines.push_back(n <= 3 ? "a marked line" : "plain");
    lines.push_back("!#");
  }
  HelpFixture help("Many", lines);
  ASSERT_EQ(help.count, MaxTopics);
  EXPECT_EQ(Search(help, "marked"), std::vector<Found>{});
  EXPECT_EQ(Search(help, "plain").size(), size_t(MaxTopics));
}

// The screen under the window: the patterned background with the cursor elsewhere.
void DrawBackground() {
  // Yellow on blue is attribute 1Eh (1 * 16 + 14), the value the drawing test expects back in
  // TextAttr. The cursor is put away from the window's field so that a cursor left there would
  // show.
  TextColor(14);
  TextBackground(1);
  FillWindow(0xB1);
  GotoXY(33, 12);
}

struct SearchWindowTest : ::testing::Test {
  // Declared before help because members are built in this order: the directory has to exist when
  // the fixture writes its source, and has to outlast it.
  TempDirectory dir;
  // "word" is in Beta and Alpha but not in Gamma. Beta comes first in the file and Alpha first in
  // the list, so the expected rows also show the order.
  HelpFixture help{"Win",
                   {"##Beta", "one", "two words here", "!#", "##Alpha", "some Words", "!#", "##Gamma", "none", "!#"}};
  // Other window tests in this program use the same global text, so it is cleared both before and
  // after a test.
  void SetUp() override { LastSearchText.Set(""); }
  void TearDown() override { LastSearchText.Set(""); }
  void Show(uint8_t level) { ShowSearchWindow(help.At(level)); }
};

// The window as it stands before the first key: frame, title, label, field, hint.
ExpectedScreen EmptyWindow(const ScreenShot& under, const std::string& field) {
  // Starts as a copy of the screen below, so a comparison also shows whether the window drew
  // outside its own area. Coordinates are 1-based.
  ExpectedScreen e;
  for (int y = 1; y <= 25; y++) {
    for (int x = 1; x <= 80; x++) {
      e.ch[y][x] = under.Char(x, y);
      e.at[y][x] = under.Attr(x, y);
    }
  }
  e.Box(6, 4, 74, 21, 0x1F);
  // One corner, 67 bars and one corner make 69 characters, columns 6 to 74. The title is put over
  // this border, so it has to come later.
  e.Put(6, 4, "\xC9" + std::string(67, '\xCD') + "\xBB", 0x1F);
  for (int y = 5; y <= 20; y++) {
    e.Put(6, y, "\xBA", 0x1F);
    e.Put(74, y, "\xBA", 0x1F);
  }
  e.Put(6, 21, "\xC8" + std::string(67, '\xCD') + "\xBC", 0x1F);
  e.PutCentred(4, " Search ", 0x1F);
  e.Put(9, 6, "Find:", 0x1F);
  // The field is filled with blanks to its full 30 cells. field may hold at most 30 characters,
  // since the subtraction is unsigned and would wrap.
  e.Put(15, 6, field + std::string(30 - field.size(), ' '), 0x70);
  e.Put(9, 20, "Enter: find   Down: the topics found   Esc: close", 0x1F);
  return e;
}

TEST_F(SearchWindowTest, DrawsTheWindowAndEscGivesTheScreenBack) {
  // Made before the background is drawn, so that the drawing and the first screenshot use the
  // scripted screen.
  ScriptedConsole con({Key::Esc});
  DrawBackground();
  ScreenShot before = CurrentScreen();
  LastSearchText.Set("word");

  Show(0);

  ExpectScreen(con.backend.atKey[0], EmptyWindow(before, "word"));
  // The recorded cursor is 0-based and the expected places are 1-based, hence the + 1. With a
  // remembered text in the field the cursor waits on its first cell, not behind the text.
  EXPECT_EQ(con.backend.atKey[0].cursorColumn + 1, 15);
  EXPECT_EQ(con.backend.atKey[0].cursorRow + 1, 6);
  EXPECT_TRUE(SameScreen(CurrentScreen(), before));
  EXPECT_EQ(TextAttr, 0x1E);
}

TEST_F(SearchWindowTest, ListsTheTopicsFoundAndEscClosesFromTheList) {
  ScriptedConsole con;
  con.backend.Type("WORD");
  con.backend.Add({Key::Enter, Key::Esc});
  DrawBackground();
  ScreenShot before = CurrentScreen();

  Show(0);

  ExpectedScreen e = EmptyWindow(before, "WORD");
  e.Put(48, 6, "2 topics found", 0x1F);
  // The mark takes columns 8 and 9, the name 30 columns from 11, and the page line starts at 42.
  // "some " moves the match to 47 and "two " moves it to 46, which is where the yellow goes; the s
  // of "words" is not part of the text and stays white.
  e.Put(8, 8, "-\xAF " + PadTopicName("Alpha") + " some Words", 0x1F);
  e.Put(71, 8, "\xAE-", 0x1F);
  e.Put(11, 9, PadTopicName("Beta") + " two words here", 0x1F);
  e.Put(47, 8, "Word", 0x1E);  // the text found, in yellow
  e.Put(46, 9, "word", 0x1E);
  // The three blanks at the end matter: this hint has 47 characters and the one it replaces has
  // 49, so its last two would stay on the screen.
  e.Put(9, 20, "Enter: open the page   /: new text   Esc: close   ", 0x1F);
  // Four letters and Enter are events 0 to 4, so screen 5 is the list as Esc finds it.
  ExpectScreen(con.backend.atKey[5], e);
  EXPECT_EQ(con.backend.Count("bell"), 0);
  EXPECT_TRUE(SameScreen(CurrentScreen(), before));
  EXPECT_EQ(LastSearchText.Str(), "WORD");
}

TEST_F(SearchWindowTest, TheRightButtonClosesFromTheListAsEscDoes) {
  ScriptedConsole con;
  con.backend.Type("WORD");
  AddEvents(con.backend, {Key::Enter, Press(MouseButton::Right, 40, 9)});
  DrawBackground();
  ScreenShot before = CurrentScreen();
  Show(0);
  // The press is the last event of the script; a finished script shows that the window took it. It
  // lies on the row of the second result and still closes the window.
  EXPECT_TRUE(con.backend.Done());
  EXPECT_TRUE(SameScreen(CurrentScreen(), before));
}

TEST(SearchWindow, TheListShowsEachLineFromALittleBeforeItsMatch) {
  struct Case {
    const char* what;
    std::string name, line;
    std::string shown;  // columns 42 to 69
    int marked;         // the match's first column, 0 for none
  };
  // The text shown starts at column 42. "short " puts the first match at 48; with eight characters
  // kept before it, a match lands at 50. The topic names are in alphabetical order, so case i is
  // list row 8 + i.
  const Case cases[] = {
      {"near the start: from the first non-blank", "A", "   short match line", "short match line", 48},
      {"further on: eight characters before it", "B", std::string(50, '.') + " the far match is here",
       "the far match is here", 50},
      {"at the end of a line of 80", "C", std::string(75, 'x') + "match", "xxxxxxxxmatch", 50},
      {"a topic found by its name alone: no line", "Match", "  nothing here", "", 0},
  };
  TempDirectory dir;
  std::vector<std::string> file;
  for (const Case& c : cases) {
    for (const std::string& l : {"##" + c.name, c.line, std::string("!#")}) file.push_back(l);
  }
  HelpFixture help("List", file);
  LastSearchText.Set("");
  ScriptedConsole con;
  con.backend.Type("match");
  con.backend.Add({Key::Enter, Key::Esc});
  ShowSearchWindow(help.At(0));
  const ScreenShot& shot = con.backend.atKey[6];
  for (size_t i = 0; i < std::size(cases); i++) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const int y = 8 + int(i);
    std::string shown = c.shown;
    shown.resize(28, ' ');
    EXPECT_EQ(RowText(shot, y, 42, 69), shown);
    std::string attrs = Repeat("1F", 28);
    // An attribute string has two hex digits for a column. A match at 48 starts at digit 12, and
    // its five columns take 10 digits.
    if (c.marked) attrs.replace(size_t(c.marked - 42) * 2, 10, Repeat("1E", 5));
    EXPECT_EQ(shot.Attrs(y).substr(41 * 2, 56), attrs);
  }
  LastSearchText.Set("");
}

TEST_F(SearchWindowTest, ACharacterWithoutACodePageByteRingsAndIsNotTyped) {
  ScriptedConsole con;
  con.backend.Type("wo");
  con.backend.Add({Key::Untypable});
  con.backend.Type("rd");
  con.backend.Add({Key::Enter, Key::Esc});
  Show(0);
  // The search itself finds two topics and does not ring, so the one bell belongs to the key that
  // could not be typed.
  EXPECT_EQ(con.backend.Count("bell"), 1);
  EXPECT_EQ(LastSearchText.Str(), "word");
}

TEST_F(SearchWindowTest, NothingFoundRingsAndSaysSo) {
  ScriptedConsole con;
  con.backend.Type("zebra");
  con.backend.Add({Key::Enter, Key::Esc});
  DrawBackground();

  Show(0);

  // After a search without hits the keys still go to the field, as there is no list to move to.
  const ScreenShot& shot = con.backend.atKey[6];
  EXPECT_EQ(RowText(shot, 8, 11, 38), "No topic contains this text.");
  EXPECT_EQ(RowText(shot, 6, 48, 61), "0 topics found");
  EXPECT_EQ(con.backend.Count("bell"), 1);
  // Still in the field: the cursor waits at its first cell.
  EXPECT_EQ(shot.cursorColumn + 1, 15);
  EXPECT_EQ(shot.cursorRow + 1, 6);
}

TEST_F(SearchWindowTest, EnterOpensThePageOnTheMatchAndComesBackToTheSelection) {
  ScriptedConsole con;
  con.backend.Type("words");
  con.backend.Add({Key::Enter, Key::Down, Key::Enter, Key::Esc, Key::Esc});
  DrawBackground();
  ScreenShot before = CurrentScreen();

  Show(0);

  // Five letters, Enter, Down and Enter are events 0 to 7, so screen 8 is the opened page. Its
  // text starts at column 4 and the match is the line's fifth character, so the cursor is at 8.
  const ScreenShot& page = con.backend.atKey[8];
  EXPECT_EQ(RowText(page, 1, 24, 55), " " + PadTopicName("Beta") + " ");
  EXPECT_EQ(RowText(page, 4, 4, 17), "two words here");
  EXPECT_EQ(page.cursorColumn + 1, 8);
  EXPECT_EQ(page.cursorRow + 1, 4);
  // Back from the page: the same window, the second topic still selected.
  const ScreenShot& back = con.backend.atKey[9];
  EXPECT_TRUE(SameScreen(back, con.backend.atKey[7]));
  EXPECT_EQ(RowText(back, 9, 8, 9), "-\xAF");
  EXPECT_TRUE(SameScreen(CurrentScreen(), before));
}

TEST(SearchWindow, EnterOnAMatchFarDownALongPageScrollsItIntoView) {
  TempDirectory dir;
  std::vector<std::string> lines = {"##Long"};
  for (int n = 1; n <= 60; n++) lines.push_back(n == 45 ? "    the hidden Treasure lies here" : "filler");
  lines.push_back("!#");
  HelpFixture help("Deep", lines);
  LastSearchText.Set("treasure");
  ScriptedConsole con({Key::Enter, Key::Enter, Key::Esc, Key::Esc});

  ShowSearchWindow(help.At(0));

  const ScreenShot& page = con.backend.atKey[2];
  std::string under;
  // Reads the eight characters from the cursor on, wherever the page has scrolled to, so the test
  // does not fix the row.
  for (int i = 0; i < 8; i++) under += char(page.Char(page.cursorColumn + 1 + i, page.cursorRow + 1));
  EXPECT_EQ(under, "Treasure");
  LastSearchText.Set("");
}

TEST_F(SearchWindowTest, AtLevelEightEnterRingsAndOpensNothing) {
  ScriptedConsole con;
  con.backend.Type("words");
  con.backend.Add({Key::Enter, Key::Enter, Key::Esc});
  DrawBackground();

  Show(MaxViewLevel);

  EXPECT_EQ(con.backend.Count("bell"), 1);
  // Screens 6 and 7 stand before and after the second Enter: apart from the bell, nothing may
  // change.
  EXPECT_TRUE(SameScreen(con.backend.atKey[6], con.backend.atKey[7]));
  // At level 7 the page opens, at level 8.
  con.backend.Add({Key::Enter, Key::Enter, Key::Esc, Key::Esc});
  Show(MaxViewLevel - 1);
  // The event count goes on over both windows. The first used 0 to 7; the second starts with the
  // remembered text, searches at 8, opens the page at 9, and screen 10 shows it.
  EXPECT_EQ(RowText(con.backend.atKey[10], 1, 25, 29), "Alpha");
}

TEST(SearchWindow, ResultKeysAndTheMouseMoveTheSelectionAndScrollTheList) {
  TempDirectory dir;
  std::vector<std::string> lines;
  for (int n = 1; n <= 30; n++) lines.insert(lines.end(), {"##T" + std::to_string(100 + n), "hit", "!#"});
  HelpFixture help("Keys", lines);
  struct Case {
    const char* what;
    std::vector<KeyEvent> keys;
    const char* first;     // topic in the first list row
    const char* selected;  // topic in the marked row
  };
  // The list has 12 rows, 8 to 19. Twelve times Down goes from T101 to T113 and scrolls by one, so
  // T102 is on top; PgDn gets there in one step. From the end, PgUp goes back 12, from T130 to
  // T118. A click on row 10 takes the third topic. The two clicks in one case hit different rows,
  // since a click on the selected row would open its page.
  const Case cases[] = {
      {"start", {}, "T101", "T101"},
      {"Up at the first", {Key::Up}, "T101", "T101"},
      {"Down twice", {Key::Down, Key::Down}, "T101", "T103"},
      {"Down past the last row scrolls by one", std::vector<KeyEvent>(12, Key::Down), "T102", "T113"},
      {"PgDn", {Key::PgDn}, "T102", "T113"},
      {"PgDn twice", {Key::PgDn, Key::PgDn}, "T114", "T125"},
      {"End", {Key::End}, "T119", "T130"},
      {"Down at the last", {Key::End, Key::Down}, "T119", "T130"},
      {"Home after End", {Key::End, Key::Home}, "T101", "T101"},
      {"PgUp after End", {Key::End, Key::PgUp}, "T118", "T118"},
      {"other keys", {CharKey('x'), Key::F1, Key::Left}, "T101", "T101"},
      {"a click selects", {Click(40, 10)}, "T101", "T103"},
      {"across the window's inside", {Click(7, 11), Click(73, 12)}, "T101", "T105"},
      {"a click on the frame or off the list",
       {Click(6, 10), Click(74, 10), Click(40, 7), Click(40, 20)},
       "T101",
       "T101"},
      {"a click in a scrolled list", {Key::PgDn, Click(40, 8)}, "T102", "T102"},
      {"the wheel", {Wheel(true), Wheel(true), Wheel(false)}, "T101", "T102"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LastSearchText.Set("HIT");
    // This Enter runs the search for the text set above; the case's keys then go to the list.
    ScriptedConsole con({Key::Enter});
    AddEvents(con.backend, c.keys);
    con.backend.Add({Key::Esc});
    ShowSearchWindow(help.At(0));
    // The last screen recorded is the one before the closing Esc, whatever the number of keys in
    // the case.
    const ScreenShot& shot = con.backend.atKey.back();
    EXPECT_EQ(RowText(shot, 8, 11, 14), c.first);
    int markedRow = 0;
    for (int y = 8; y <= 19; y++) {
      if (RowText(shot, y, 8, 9) == "-\xAF") markedRow = y;
    }
    // Row 0 means that no row carries the mark; the checks below need a real row.
    ASSERT_NE(markedRow, 0);
    EXPECT_EQ(RowText(shot, markedRow, 11, 14), c.selected);
    EXPECT_EQ(RowText(shot, markedRow, 71, 72), "\xAE-");
  }
  LastSearchText.Set("");
}

TEST_F(SearchWindowTest, AClickOnTheSelectedResultOpensItsPage) {
  ScriptedConsole con;
  con.backend.Type("words");
  AddEvents(con.backend, {Key::Enter, Click(40, 9), Click(12, 9), Key::Esc, Key::Esc});
  Show(0);
  EXPECT_TRUE(con.backend.Done());
  // Events 6 and 7 are the clicks. The second is at another column of the same row, so what counts
  // is the row that is already selected.
  EXPECT_EQ(RowText(con.backend.atKey[7], 9, 8, 9), "-\xAF") << "the first click selects";
  const ScreenShot& page = con.backend.atKey[8];
  EXPECT_EQ(RowText(page, 1, 24, 55), " " + PadTopicName("Beta") + " ");
  EXPECT_EQ(page.cursorColumn + 1, 8);
  EXPECT_EQ(page.cursorRow + 1, 4);
}

TEST_F(SearchWindowTest, SlashOpensItFromTheMenuAndFromAPage) {
  // Slash and Esc are tried over the menu first, then Enter opens a page and both are tried there.
  // Screens 0 and 3 are the menu and the page before the window, 2 and 5 the same after it; the
  // last two Escs leave the page and the menu.
  ScriptedConsole con({Key::Slash, Key::Esc, Key::Enter, Key::Slash, Key::Esc, Key::Esc, Key::Esc});
  RunTopicMenu(help.At(0));
  EXPECT_EQ(RowText(con.backend.atKey[1], 4, 36, 43), " Search ");
  EXPECT_TRUE(SameScreen(con.backend.atKey[2], con.backend.atKey[0]));
  EXPECT_EQ(RowText(con.backend.atKey[4], 4, 36, 43), " Search ");
  EXPECT_TRUE(SameScreen(con.backend.atKey[5], con.backend.atKey[3]));
}

}  // namespace
