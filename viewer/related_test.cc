/*
 * Drives the related-items window through a scripted console and checks what it draws, which key
 * or click moves or opens the selection, and which program it starts where. A case builds a list,
 * queues its keys and calls ShowRelatedItems, which returns once the script has closed the window.
 * The tests then look back at the screens saved at the key reads, the recorded program starts and
 * the lines left on the normal screen. Settings, SettingsFileTrust, the current directory and
 * runningOn are shared by the whole process, so tests set them before the call and restore the
 * trust after it.
 */
#include "viewer/related.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "console/console.h"
#include "console/process.h"
#include "console/platform.h"
#include "console/toolkit.h"
#include "tests/support/helpfile_testing.h"
#include "viewer/pageview.h"
#include "viewer/settings.h"

namespace {

// Items are counted from 1, as the window reads them: the count goes up before the slot is filled,
// so the first pair lands in items[1] and items[0] stays as it was. Words are padded here because
// the window writes them just as they are stored.
RelatedList MakeList(const std::vector<std::pair<std::string, uint8_t>>& items) {
  RelatedList list;
  for (const auto& [word, kind] : items) {
    list.count++;
    list.items[list.count].word.Set(PadTopicName(word));
    list.items[list.count].kind = kind;
  }
  return list;
}

// Columns 20 to 60 of window row i + 9 as drawn for item (word, kind), markers when selected.
std::string WindowRow(const std::string& word, uint8_t kind, bool selected) {
  // Index 0 stands for column 20, so an index is the column less 20; 41 characters reach column
  // 60.
  std::string row(41, ' ');
  // A padded name is 30 characters wide, so it fills columns 25 to 54, the middle of an 80-column
  // row.
  row.replace(5, 30, PadTopicName(word));
  // The tag goes in after the name and covers its tail, as in the window: index 25 is column 45,
  // and ten characters end at column 54, where the name ends too.
  if (kind == Picture) row.replace(25, 10, "-[Picture]");
  if (kind == ExternalHelp) row.replace(25, 10, "-[Related]");
  // Two characters longer than the other tags, so it starts two columns earlier, at 43, to end at
  // the same column 54.
  if (kind == Animation) row.replace(23, 12, "-[Animation]");
  if (selected) {
    // The left marker takes columns 21 and 22, the right one columns 58 and 59, which leaves a
    // blank at either edge of the window.
    row.replace(1, 2, "-\xAF");
    row.replace(38, 2, "\xAE-");
  }
  return row;
}

// Fills the screen with a character and colours the window does not use, attribute 0x31, so that a
// cell the window touched and did not give back shows up in a comparison.
void DrawBackground() {
  TextColor(1);
  TextBackground(3);
  FillWindow(0xB1);
}

// Starts from default settings, so nothing an earlier case set is left, the picture directory and
// the recorded return directory included. The values given here are the ones the expected command
// lines are built from.
void Reset(ViewerSettings& s) {
  s = ViewerSettings{};
  s.GifViewer.Set("VPIC.EXE");
  s.GifParam.Set("/x");
  s.AnimProgram.Set("GRASPRT.EXE");
  s.AnimExtension.Set(".GL");
  s.AnimParam.Set("-q");
}

std::string Cwd() { return std::filesystem::current_path().string(); }

// Makes "pics" in the current directory the picture directory of fresh settings; returns its path.
std::string UsePictureDir() {
  // The path is relative, so the caller must already be in its temporary directory. A "pics" that
  // is there already is no error, which lets a case put files in it first.
  std::filesystem::create_directory("pics");
  const std::string pics = Cwd() + "/pics";
  // This discards all earlier settings, so a case has to make its own changes after calling
  // UsePictureDir.
  Reset(Settings);
  Settings.PictureDir.Set(pics);
  return pics;
}

// Enter on the item, the key a picture waits for when it waits, and Esc.
std::vector<Key> EnterThenEsc(bool waits, Key waitKey) {
  // The waiting key must stand between the two: without it a picture would swallow the Esc and the
  // window would find no key to close on.
  std::vector<Key> keys = {Key::Enter};
  if (waits) keys.push_back(waitKey);
  keys.push_back(Key::Esc);
  return keys;
}

// One item, one of each tagged kind, and ten items, whose last row is 19, just inside the frame's
// bottom row 20. The 25-letter picture name is long enough to run under its tag.
TEST(ShowRelatedItems, DrawsTheWindowForOneThreeAndTenItems) {
  const std::vector<std::vector<std::pair<std::string, uint8_t>>> lists = {
      {{"Overview", RelatedTopic}},
      {{"Sunset", Picture}, {"Other", ExternalHelp}, {"Spin", Animation}},
      {{"One", RelatedTopic},
       {"ABCDEFGHIJKLMNOPQRSTUVWXY", Picture},
       {"Helpfile", ExternalHelp},
       {"Anim", Animation},
       {"Five", RelatedTopic},
       {"Six", RelatedTopic},
       {"Seven", Picture},
       {"Eight", Animation},
       {"Nine", ExternalHelp},
       {"Ten", RelatedTopic}},
  };
  for (const auto& items : lists) {
    SCOPED_TRACE(std::to_string(items.size()) + " items");
    ScriptedConsole con({Key::Esc});
    DrawBackground();
    // Taken before the window opens, to compare both with the cells around it while it is up and
    // with the whole screen after it has closed.
    ScreenShot before = CurrentScreen();
    RelatedList list = MakeList(items);
    // An empty table will do, since Esc is the only key and no topic is looked up.
    TopicTable table;
    ShowRelatedItems(ViewedHelp{&table, 0, "None", nullptr, 1}, list);

    // The screen as it stood when the window first asked for a key, so fully drawn and with the
    // first item marked.
    const ScreenShot& shot = con.backend.atKey[0];
    for (int y = 9; y <= 20; y++) {
      SCOPED_TRACE("row " + std::to_string(y));
      int i = y - 9;
      // Rows 9 and 20 and the rows past the last item are expected blank; with one item just row
      // 10 has text.
      std::string expected = std::string(41, ' ');
      if (i >= 1 && i <= int(items.size())) {
        expected = WindowRow(items[size_t(i - 1)].first, items[size_t(i - 1)].second, i == 1);
      }
      EXPECT_EQ(RowText(shot, y, 20, 60), expected);
      // Attributes come as two hex digits a column: column 20 starts at (20 - 1) * 2 = 38, and 41
      // columns take 82 digits. 1F is colour 15 on 1.
      EXPECT_EQ(shot.Attrs(y).substr(38, 82), Repeat("1F", 41));
      EXPECT_EQ(RowText(shot, y, 1, 19), RowText(before, y, 1, 19));
    }
    // The shadow below and to the right keeps the characters of the background and changes their
    // colours, so the fill character must still be there.
    EXPECT_EQ(RowText(shot, 21, 22, 61), std::string(40, '\xB1'));
    for (int y = 11; y <= 21; y++) EXPECT_EQ(shot.Char(61, y), 0xB1) << "row " << y;
    for (int y = 11; y <= 21; y++) EXPECT_EQ(shot.Attr(61, y), 0x1F) << "row " << y;
    // The shadow is set off from the window's corner: column 21 under the window and row 10 beside
    // it keep the colours they had.
    EXPECT_EQ(shot.Attr(21, 21), before.Attr(21, 21));
    EXPECT_EQ(shot.Attr(61, 10), before.Attr(61, 10));
    EXPECT_TRUE(SameScreen(CurrentScreen(), before));
  }
}

// The window steps first and wraps afterwards, so the steps past either end are the ones to watch:
// with three items, Up takes 1 to 0 and then 3, and Down takes 3 to 4 and then 1.
TEST(ShowRelatedItems, SelectionWrapsAtBothEnds) {
  struct Case {
    const char* what;
    int items;
    std::vector<Key> keys;
    std::vector<int> selected;  // the marked row's item before each key after the first
  };
  // With one item both steps wrap back to it, Up by way of 0 and Down by way of 2. The letter x
  // does nothing, so the mark must stay.
  const Case cases[] = {
      {"one item stays", 1, {Key::Up, Key::Down, CharKey('x')}, {1, 1, 1}},
      {"Up on the first selects the last", 3, {Key::Up, Key::Down, Key::Down, Key::Down}, {3, 1, 2, 3}},
      {"Down on the last selects the first", 3, {Key::Down, Key::Down, Key::Down}, {2, 3, 1}},
      {"ten items", 10, {Key::Up, Key::Up, Key::Down}, {10, 9, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::string, uint8_t>> items;
    for (int i = 1; i <= c.items; i++) items.push_back({"Item" + std::to_string(i), RelatedTopic});
    std::vector<Key> keys = c.keys;
    // Closes the window, and its read also saves the screen that shows the effect of the last key
    // in the case.
    keys.push_back(Key::Esc);
    ScriptedConsole con(keys);
    RelatedList list = MakeList(items);
    TopicTable table;
    ShowRelatedItems(ViewedHelp{&table, 0, "None", nullptr, 1}, list);
    // Screen 0 is the one before any key, so the effect of key n is on screen n + 1.
    for (size_t n = 0; n < c.selected.size(); n++) {
      SCOPED_TRACE("before key " + std::to_string(n + 1));
      // All rows are compared, not just the marked one, so a marker left behind on the old row
      // fails as well.
      for (int i = 1; i <= c.items; i++) {
        EXPECT_EQ(RowText(con.backend.atKey[n + 1], i + 9, 20, 60),
                  WindowRow("Item" + std::to_string(i), RelatedTopic, i == c.selected[n]))
            << "item " << i;
      }
    }
  }
}

TEST(ShowRelatedItems, TheMouseSelectsAndAClickOnTheSelectionOpens) {
  struct Case {
    const char* what;
    std::vector<KeyEvent> events;
    int selected;  // at the end
    bool opened;
  };
  // Item i is on row i + 9, so a click on row 12 selects item 3. Columns 21 and 59 are the last
  // ones inside the window's edges. Where a click opens a topic, the Esc in the list closes that
  // page and not the window.
  const Case cases[] = {
      {"a click selects", {Click(40, 12)}, 3, false},
      {"a click on the selection opens", {Click(40, 11), Click(21, 11), Key::Esc}, 2, true},
      {"the first item is selected to begin with", {Click(59, 10), Key::Esc}, 1, true},
      {"below the items, beside the window, releases: nothing",
       {Click(40, 13), Click(40, 19), Click(19, 11), Click(61, 11), Release(40, 11), Click(40, 9)},
       1,
       false},
      {"the wheel moves the selection, wrapping", {Wheel(false), Wheel(true), Wheel(true)}, 2, false},
  };
  // Wheel(false) goes up and Wheel(true) down: from item 1 the three turns give 3, 1 and 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    // Real topics are needed here, as a click on the selection looks its word up and shows the
    // page.
    HelpFixture help("Rel", {"##One", "one", "!#", "##Two", "two", "!#", "##Three", "three", "!#"});
    ScriptedConsole con;
    AddEvents(con.backend, c.events);
    // Closes the window itself; kept out of the cases so that the screen at index events.size() is
    // the window's last one in all of them.
    con.backend.Add({Key::Esc});
    DrawBackground();
    RelatedList list = MakeList({{"One", RelatedTopic}, {"Two", RelatedTopic}, {"Three", RelatedTopic}});
    ShowRelatedItems(help.At(1), list);
    EXPECT_TRUE(con.backend.Done());
    const ScreenShot& end = con.backend.atKey[c.events.size()];
    for (int i = 1; i <= 3; i++) {
      EXPECT_EQ(RowText(end, i + 9, 20, 60), WindowRow(list.items[i].word.Str(), RelatedTopic, i == c.selected));
    }
    bool opened = false;
    // A topic page has the corner of its double frame in the top left cell, which the
    // related-items window never reaches, so that one character tells whether a page was shown.
    for (const ScreenShot& shot : con.backend.atKey) opened = opened || RowText(shot, 1, 1, 1) == "\xC9";
    EXPECT_EQ(opened, c.opened);
    if (c.opened) {
      // The page is on screen when its Esc, the last event of the case, is read. The list holds
      // the padded word, so a short piece of it is padded anew; with a blank on both sides the
      // title is 32 columns, 24 to 55.
      EXPECT_EQ(RowText(con.backend.atKey[c.events.size() - 1], 1, 24, 55),
                " " + PadTopicName(list.items[c.selected].word.Str().substr(0, 5)) + " ");
    }
  }
}

TEST(ShowRelatedItems, TheRightButtonClosesTheWindowLikeEsc) {
  ScriptedConsole con;
  // The press is at the screen's corner, outside the window, and closes it all the same. The
  // second Down is there to be left over.
  AddEvents(con.backend, {Key::Down, Press(MouseButton::Right, 1, 1), Key::Down});
  DrawBackground();
  ScreenShot before = CurrentScreen();
  RelatedList list = MakeList({{"One", RelatedTopic}, {"Two", RelatedTopic}});
  TopicTable table;
  ShowRelatedItems(ViewedHelp{&table, 0, "None", nullptr, 1}, list);
  // Two reads, the first Down and the button; a third would mean that the window was still open.
  EXPECT_EQ(con.backend.keysRead, 2u);
  EXPECT_TRUE(SameScreen(CurrentScreen(), before));
}

// Goes in through the topic page: Space opens the window from the page's own links, the first Esc
// closes the window and the second the page.
TEST(ShowRelatedItems, EscAtOnceGivesThePageBack) {
  TempDirectory dir;
  HelpFixture help("Linked", {"##Linked", "See ^Sunset^ and @Other@.", "!#", "##Other", "o", "!#"});
  ScriptedConsole con({Key::Space, Key::Esc, Key::Esc});
  ShowTopicPage(help.At(1), help.Slot("Linked"), 1);
  EXPECT_TRUE(con.backend.Done());
  // The window puts Other above Sunset although the text names Sunset first.
  EXPECT_EQ(RowText(con.backend.atKey[1], 10, 20, 60), WindowRow("Other", RelatedTopic, true));
  EXPECT_EQ(RowText(con.backend.atKey[1], 11, 20, 60), WindowRow("Sunset", Picture, false));
  // Screen 0 is the page before Space and screen 2 the page after the window closed; they must
  // match cell for cell.
  EXPECT_TRUE(SameScreen(con.backend.atKey[2], con.backend.atKey[0]));
  EXPECT_EQ(con.backend.Count("bell"), 0);
}

// A topic opens while the current level is below the highest: from level 7 the page is shown at
// level 8, and from level 8 there is a bell and no page. A word that is no topic ends in the same
// bell.
TEST(ShowRelatedItems, RelatedTopicOpensOneLevelDeeperBelowLevelEight) {
  struct Case {
    const char* what;
    std::string word;
    uint8_t level;
    bool opens;
  };
  const Case cases[] = {
      {"topic name at level 1", "Other", 1, true},  {"topic name at level 7", "Other", 7, true},
      {"topic name at level 8", "Other", 8, false}, {"name with a blank, reached only this way", "Two words", 1, true},
      {"no such topic", "Missing", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    HelpFixture help("Rel", {"##Other", "other page", "!#", "##Two words", "two", "!#"});
    std::vector<Key> keys = {Key::Enter};
    // An opened page needs an Esc of its own. After a bell the window is still in front, and a
    // second Esc would be left unread and fail the Done check.
    if (c.opens) keys.push_back(Key::Esc);
    keys.push_back(Key::Esc);
    ScriptedConsole con(keys);
    DrawBackground();
    RelatedList list = MakeList({{c.word, RelatedTopic}});
    ShowRelatedItems(help.At(c.level), list);
    EXPECT_TRUE(con.backend.Done());
    EXPECT_EQ(con.backend.Count("bell"), c.opens ? 0 : 1);
    if (c.opens) {
      EXPECT_EQ(RowText(con.backend.atKey[1], 1, 24, 55), " " + PadTopicName(c.word) + " ");
      // Screen 1 is the opened page and screen 2 the window again, which must look as it did
      // before Enter.
      EXPECT_TRUE(SameScreen(con.backend.atKey[2], con.backend.atKey[0]));
    }
  }
}

// The presents counted when the scripted program ran.
ScriptedBackend* runningOn = nullptr;
int presentsAtRun = -1;
// The callback is given just the program start, so it reaches the console through runningOn, which
// has to be pointed at the console of the current case before the window runs.
void CountPresentsAtRun(const ProgramStart&) { presentsAtRun = runningOn->presents; }

TEST(ShowRelatedItems, StartsTheExternalProgramsWithTheirCommandLines) {
  struct Case {
    const char* what;
    std::string word;
    uint8_t kind;
    std::string gifParam;
    std::string animParam;
    std::string program;  // empty for the viewer's own executable
    std::vector<std::string> args;
  };
  // The data file comes first and the parameter after it; an empty parameter adds no argument at
  // all. A picture word ends at a blank or after eight letters, while the word for another help
  // file is split at blanks into separate arguments.
  const Case cases[] = {
      {"picture of 12 letters uses 8", "Panoramaview", Picture, "/x", "-q", "VPIC.EXE", {"Panorama.GIF", "/x"}},
      {"picture word with a blank", "Sun set", Picture, "/x", "-q", "VPIC.EXE", {"Sun.GIF", "/x"}},
      {"empty picture word", "", Picture, "/x", "-q", "VPIC.EXE", {".GIF", "/x"}},
      {"empty picture parameter", "Sunset", Picture, "", "-q", "VPIC.EXE", {"Sunset.GIF"}},
      {"animation", "Spinning", Animation, "/x", "-q", "GRASPRT.EXE", {"Spinning.GL", "-q"}},
      {"empty animation parameter", "Spin", Animation, "/x", "", "GRASPRT.EXE", {"Spin.GL"}},
      {"other help file", "Other", ExternalHelp, "/x", "-q", "", {"Other"}},
      {"other help file word with a blank", "Two Files", ExternalHelp, "/x", "-q", "", {"Two", "Files"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    // A PATH without any programs keeps a picture viewer installed on the machine from being
    // chosen in place of the name in the settings.
    ScopedEnvironment path("PATH", dir.path + "/no-bin");
    // Taken before the window runs, as both the way back and the recorded return directory are
    // compared with it.
    const std::string home = Cwd();
    const std::string pics = UsePictureDir();
    Settings.GifParam.Set(c.gifParam);
    Settings.AnimParam.Set(c.animParam);
    bool waits = c.kind == Picture;
    std::vector<Key> keys = EnterThenEsc(waits, Key::F1);  // F1 read whole and thrown away
    ScriptedConsole con(keys);
    runningOn = &con.backend;
    con.backend.onRun = CountPresentsAtRun;
    DrawBackground();
    RelatedList list = MakeList({{c.word, c.kind}});
    TopicTable table;
    ShowRelatedItems(ViewedHelp{&table, 0, "None", nullptr, 1}, list);

    EXPECT_TRUE(con.backend.Done());
    ASSERT_EQ(con.backend.programs.size(), 1u);
    const ProgramStart& start = con.backend.programs[0];
    EXPECT_EQ(start.program, c.program.empty() ? SelfExecutable() : c.program);
    EXPECT_EQ(start.args, c.args);
    // The second viewer starts where this one is; pictures and animations start in the picture
    // directory.
    EXPECT_EQ(start.directory, c.kind == ExternalHelp ? home : pics);
    EXPECT_EQ(Cwd(), home);
    // Only the way through the picture directory records where to return, so for another help file
    // the field stays empty, as Reset left it.
    EXPECT_EQ(Settings.ReturnDir.Str(), c.kind == ExternalHelp ? "" : home);
    EXPECT_TRUE(SameScreen(con.backend.atKey[keys.size() - 1], con.backend.atKey[0]))
        << "the window comes back as it was";
    EXPECT_EQ(con.backend.Count("bell"), 0);
    // The picture stays in view: nothing is presented until the window reads its next key.
    EXPECT_EQ(con.backend.presents, presentsAtRun + 1);
  }
}

// Runs the recorded start for real, so a stand-in program can log its command line, and hands its
// start error back as the back end's.
void RunForReal(const ProgramStart& start) { runningOn->startError = RunChildProgram(start.program, start.args); }

// The start rule on real files: the stand-in program "show" logs its name, directory and arguments.
// pics/ is the picture directory, bin1/ and bin2/ the PATH, the help file is in the current
// directory, where the picture files of "^Sunset^" may be too.
TEST(ShowRelatedItems, StartsTheProgramFromThePictureDirectoryThenPath) {
  struct Case {
    const char* what;
    std::vector<std::string> programs;  // stand-ins, under the test's directory
    std::vector<std::string> pictures;  // empty files
    std::string gifViewer;
    SettingsTrust trust;
    std::string logged;  // "program|directory|arguments", with DIR for the test's directory; empty: nothing ran
    std::string line;    // the line on the normal screen, with DIR; empty for none
    const char* term = "xterm-256color";
  };
  const std::string setUp = ". Alt-S in the topic menu sets it up.";
  // A program from the picture directory is started by its bare name and one from PATH by its full
  // path, so the logged name shows which was taken. The terminal viewer steps in for the default
  // name alone and gets its own arguments: the -p of the settings is not in its log line.
  const Case cases[] = {
      {"the picture directory first", {"pics/show", "bin1/show"}, {"pics/Sunset.GIF"}, "show", SettingsTrust::Own,
       "show|DIR/pics|Sunset.GIF -p", ""},
      {"then PATH", {"bin2/show"}, {"pics/Sunset.GIF"}, "show", SettingsTrust::Own,
       "DIR/bin2/show|DIR/pics|Sunset.GIF -p", ""},
      {"a name with a directory is never looked for on PATH", {"bin1/sub/show"}, {}, "sub\\show", SettingsTrust::Own,
       "", "quendrix: cannot start the GIF viewer DIR/pics/sub/show: No such file or directory" + setUp},
      {"a name found nowhere", {}, {}, "show", SettingsTrust::Own, "",
       "quendrix: cannot start the GIF viewer DIR/pics/show: No such file or directory, nor is it on PATH" + setUp},
      {"the default name with a terminal viewer on PATH", {"bin2/chafa"}, {"Sunset.png"}, "VPIC.EXE",
       SettingsTrust::Own, "DIR/bin2/chafa|DIR/pics|--size=80x24 --animate=off DIR/Sunset.png", ""},
      {"on the Linux console, in the blocks its font has", {"bin2/chafa"}, {"Sunset.png"}, "VPIC.EXE",
       SettingsTrust::Own,
       "DIR/bin2/chafa|DIR/pics|--size=80x24 --animate=off --symbols=space+solid+half DIR/Sunset.png", "", "linux"},
      {"the default name and no terminal viewer", {}, {"Sunset.png"}, "VPIC.EXE", SettingsTrust::Own, "",
       "quendrix: cannot start the GIF viewer DIR/pics/VPIC.EXE: No such file or directory, and neither it nor a "
       "terminal picture viewer (chafa, timg or img2txt) is on PATH" + setUp},
      {"a picture in the help file's directory", {"pics/show"}, {"sunset.JPG"}, "show", SettingsTrust::Own,
       "show|DIR/pics|DIR/sunset.JPG -p", ""},
      {"settings others may write start nothing", {"bin1/chafa", "pics/show"}, {"pics/Sunset.GIF"}, "VPIC.EXE",
       SettingsTrust::OthersMayWrite, "",
       "quendrix: the GIF viewer is not started: other users may write Quendrix.QX. To make the file your own, "
       "save it: Alt-S in the topic menu, then F10."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    // Repeats until no DIR is left, as a text may hold several: "DIR/bin1:DIR/bin2" needs two
    // replacements.
    auto withDir = [&](std::string s) {
      for (size_t at; (at = s.find("DIR")) != std::string::npos;) s.replace(at, 3, dir.path);
      return s;
    };
    // Just these two directories, so that what is installed on the machine cannot change which
    // program is found.
    ScopedEnvironment path("PATH", withDir("DIR/bin1:DIR/bin2"));
    ScopedEnvironment term("TERM", c.term);
    const std::string log = dir.path + "/log";
    for (const std::string& p : c.programs) {
      std::filesystem::create_directories(std::filesystem::path(p).parent_path());
      // The script makes do with the shell's own echo and pwd, since PATH leads to no other tools.
      // The log has an absolute path because the script runs in the picture directory, and it is
      // appended to, so a second start would show as a second line.
      WriteFile(p, "#!/bin/sh\necho \"$0|$(pwd)|$*\" >> '" + log + "'\n");
      // Without the execute permission the start would fail and nothing would be logged.
      std::filesystem::permissions(p, std::filesystem::perms(0755));
    }
    const std::string pics = UsePictureDir();
    for (const std::string& p : c.pictures) WriteFile(p, "");
    // After UsePictureDir, which resets the settings and would put VPIC.EXE and /x back.
    Settings.GifViewer.Set(c.gifViewer);
    Settings.GifParam.Set("-p");
    SettingsFileTrust = c.trust;
    std::vector<Key> keys = EnterThenEsc(true, Key::Down);
    ScriptedConsole con(keys);
    runningOn = &con.backend;
    con.backend.onRun = RunForReal;
    RelatedList list = MakeList({{"Sunset", Picture}});
    TopicTable table;
    ShowRelatedItems(ViewedHelp{&table, 0, "Help", nullptr, 1}, list);
    // The trust is no part of Settings, so Reset does not restore it; left as it was, later tests
    // would start no programs.
    SettingsFileTrust = SettingsTrust::Own;

    EXPECT_TRUE(con.backend.Done()) << "the key wait follows every picture";
    std::string logged = ReadFile(log);
    EXPECT_EQ(logged, c.logged.empty() ? "" : withDir(c.logged) + "\n");
    std::vector<std::string> lines;
    for (const std::string& e : con.backend.events) {
      // The console records a line on the normal screen as an event that begins with "line ", five
      // characters, which are cut off to leave the text.
      if (e.rfind("line ", 0) == 0) lines.push_back(e.substr(5));
    }
    EXPECT_EQ(lines, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{withDir(c.line)});
  }
}

TEST(ShowRelatedItems, ProgramsAndDataFilesAreDosNames) {
  struct Case {
    const char* what;
    std::string word;
    uint8_t kind;
    std::string program;  // as the settings give it
    std::string started;
    std::vector<std::string> args;
  };
  // Where a file matches, the name on disk wins: "sub\SHOW.SH" becomes "Sub/show.sh" and
  // Sunset.GIF becomes SUNSET.gif. Where none does, the name keeps its spelling and only the
  // backslash turns, as in "none/PLAY".
  const Case cases[] = {
      {"backslash and case in the program", "Sunset", Picture, "sub\\SHOW.SH", "Sub/show.sh", {"SUNSET.gif", "/x"}},
      {"program and data file as spelled", "Sunset", Picture, "Sub/show.sh", "Sub/show.sh", {"SUNSET.gif", "/x"}},
      {"backslash in the picture word", "sub\\pic", Picture, "VPIC.EXE", "vpic.exe", {"Sub/Pic.GIF", "/x"}},
      {"animation", "spin", Animation, "grasprt.exe", "GraspRT.exe", {"Spin.gl", "-q"}},
      {"nothing of that name", "Other", Animation, "none\\PLAY", "none/PLAY", {"Other.GL", "-q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    const std::string home = Cwd();
    std::filesystem::create_directories("Pics/Sub");
    for (const char* name : {"Pics/Sub/show.sh", "Pics/SUNSET.gif", "Pics/vpic.exe", "Pics/Sub/Pic.GIF",
                             "Pics/GraspRT.exe", "Pics/Spin.gl"}) {
      // Empty files are enough, as the scripted console records the start without running
      // anything; only the names matter.
      WriteFile(name, "");
    }
    Reset(Settings);
    // The directory on disk is "Pics", so the setting itself has to be matched without regard to
    // case before any file in it can be.
    Settings.PictureDir.Set("PICS");
    if (c.kind == Picture) {
      Settings.GifViewer.Set(c.program);
    } else {
      Settings.AnimProgram.Set(c.program);
    }
    std::vector<Key> keys = {Key::Enter};
    if (c.kind == Picture) keys.push_back(Key::F1);
    keys.push_back(Key::Esc);
    ScriptedConsole con(keys);
    RelatedList list = MakeList({{c.word, c.kind}});
    TopicTable table;
    ShowRelatedItems(ViewedHelp{&table, 0, "None", nullptr, 1}, list);
    ASSERT_EQ(con.backend.programs.size(), 1u);
    EXPECT_EQ(con.backend.programs[0].program, c.started);
    EXPECT_EQ(con.backend.programs[0].args, c.args);
    EXPECT_EQ(con.backend.programs[0].directory, home + "/Pics");
    EXPECT_EQ(Cwd(), home);
  }
}

// A program that cannot start, or that a settings file not the reader's own may not start,
// leaves one line on the normal screen instead of its picture; a picture still waits for its key.
TEST(ShowRelatedItems, ProgramsThatCannotOrMayNotStartLeaveALine) {
  struct Case {
    const char* what;
    uint8_t kind;
    SettingsTrust trust;
    int startError;
    std::string program;  // as set up; relative to the picture directory unless absolute
    std::string line;     // with PICS for the picture directory; empty for no line
    std::string pictureDir = "";  // as set up; empty for a directory of the test's
  };
  const std::string cannot = "quendrix: cannot start the ";
  const std::string setUp = ". Alt-S in the topic menu sets it up.";
  const std::string ownIt = ". To make the file your own, save it: Alt-S in the topic menu, then F10.";
  // Only a program that was not found gets the remark about PATH; a denied permission gets none,
  // nor does an absolute name, which is not looked for elsewhere. In the root directory the path
  // must come out as /VPIC.EXE with a single slash. The advice for another user's file depends on
  // who runs the test, since root's save would not change the owner.
  const Case cases[] = {
      {"picture program missing", Picture, SettingsTrust::Own, ENOENT, "VPIC.EXE",
       cannot + "GIF viewer PICS/VPIC.EXE: No such file or directory, and neither it nor a terminal picture viewer "
                "(chafa, timg or img2txt) is on PATH" + setUp},
      {"animation program not executable", Animation, SettingsTrust::Own, EACCES, "GRASPRT.EXE",
       cannot + "animation program PICS/GRASPRT.EXE: Permission denied" + setUp},
      {"absolute program name", Picture, SettingsTrust::Own, ENOENT, "/no/view",
       cannot + "GIF viewer /no/view: No such file or directory" + setUp},
      {"the default picture directory, the root: one slash", Picture, SettingsTrust::Own, ENOENT, "VPIC.EXE",
       cannot + "GIF viewer /VPIC.EXE: No such file or directory, and neither it nor a terminal picture viewer "
                "(chafa, timg or img2txt) is on PATH" + setUp,
       "\\"},
      {"program started", Picture, SettingsTrust::Own, 0, "VPIC.EXE", ""},
      {"settings of another user", Picture, SettingsTrust::OtherOwner, 0, "VPIC.EXE",
       "quendrix: the GIF viewer is not started: Quendrix.QX belongs to another user" +
           (getuid() == 0 ? std::string(". A save by root keeps its owner: run quendrix as that user.") : ownIt)},
      {"settings others may write", Animation, SettingsTrust::OthersMayWrite, 0, "GRASPRT.EXE",
       "quendrix: the animation program is not started: other users may write Quendrix.QX" + ownIt},
      {"settings a group of others may write", Picture, SettingsTrust::GroupMayWrite, 0, "VPIC.EXE",
       "quendrix: the GIF viewer is not started: other users in its group may write Quendrix.QX" + ownIt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    ScopedEnvironment path("PATH", dir.path + "/no-bin");
    const std::string home = Cwd();
    const std::string pics = UsePictureDir();
    // Replaces the test's directory in the one case that names its own, the root.
    if (!c.pictureDir.empty()) Settings.PictureDir.Set(c.pictureDir);
    Settings.GifViewer.Set(c.program);
    Settings.AnimProgram.Set(c.program);
    SettingsFileTrust = c.trust;
    // Down is taken by the key wait, or it would move the selection.
    std::vector<Key> keys = EnterThenEsc(c.kind == Picture, Key::Down);
    ScriptedConsole con(keys);
    // The scripted start reports this error number as its result; 0 counts as started and leaves
    // no line.
    con.backend.startError = c.startError;
    DrawBackground();
    RelatedList list = MakeList({{"Sunset", c.kind}, {"Other", RelatedTopic}});
    TopicTable table;
    ShowRelatedItems(ViewedHelp{&table, 0, "None", nullptr, 1}, list);
    SettingsFileTrust = SettingsTrust::Own;

    EXPECT_TRUE(con.backend.Done());
    // Without trust in the settings file the start must not even be tried, so nothing is recorded.
    EXPECT_EQ(con.backend.programs.size(), c.trust == SettingsTrust::Own ? 1u : 0u);
    std::vector<std::string> lines;
    for (const std::string& e : con.backend.events) {
      if (e.rfind("line ", 0) == 0) lines.push_back(e.substr(5));
    }
    std::string expected = c.line;
    // Filled in here because the path is not known until the case has its directory; lines without
    // PICS are compared as they are.
    if (size_t at = expected.find("PICS"); at != std::string::npos) expected.replace(at, 4, pics);
    EXPECT_EQ(lines, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
    EXPECT_EQ(Cwd(), home);
    // The line on the normal screen must leave no trace: the window at its last key looks as it
    // did at its first.
    EXPECT_TRUE(SameScreen(con.backend.atKey[keys.size() - 1], con.backend.atKey[0]));
  }
}

TEST(ShowRelatedItems, ComesBackToADirectoryLongerThanTheReturnDirectory) {
  TempDirectory dir;
  std::filesystem::create_directory("pics");
  const std::string pics = Cwd() + "/pics";
  std::filesystem::path deep = std::filesystem::current_path();
  // Six names of 20 letters, each with its slash, add 126 characters, well over the 80 that the
  // return directory can hold.
  for (int i = 0; i < 6; i++) deep /= std::string(20, char('a' + i));
  std::filesystem::create_directories(deep);
  std::filesystem::current_path(deep);
  const std::string home = Cwd();
  // Checked first, since with a shorter path the test would pass without showing anything.
  ASSERT_GT(home.size(), 80u);

  Reset(Settings);
  Settings.PictureDir.Set(pics);
  ScriptedConsole con({Key::Enter, Key::Esc});
  RelatedList list = MakeList({{"Spin", Animation}});
  TopicTable table;
  ShowRelatedItems(ViewedHelp{&table, 0, "None", nullptr, 1}, list);
  ASSERT_EQ(con.backend.programs.size(), 1u);
  EXPECT_EQ(con.backend.programs[0].directory, pics);
  // The way back does not go through the recorded text, which is cut to 80 characters and names no
  // full path here; the directory handle opened before the change leads home.
  EXPECT_EQ(Cwd(), home);
  EXPECT_EQ(Settings.ReturnDir.Str(), home.substr(0, 80));
}

TEST(ShowRelatedItems, AHelpFileElsewhereLeavesTheDirectoriesToTheCurrentOne) {
  // The help file in docs/: a relative picture directory is still the current directory's, both
  // in it and beside the help file; the second viewer starts here, with the word as it is.
  const std::pair<std::string, uint8_t> items[] = {{"Sunset", Picture}, {"Other#Keys", ExternalHelp}};
  for (const auto& [word, kind] : items) {
    SCOPED_TRACE(word);
    TempDirectory dir;
    const std::string home = Cwd();
    std::filesystem::create_directories("pics");
    // A decoy beside the help file: were the picture directory taken from there, the recorded
    // start would show docs/pics.
    std::filesystem::create_directories("docs/pics");
    Reset(Settings);
    Settings.PictureDir.Set("pics");
    ScriptedConsole con(EnterThenEsc(kind == Picture, Key::F1));
    RelatedList list = MakeList({{word, kind}});
    TopicTable table;
    ShowRelatedItems(ViewedHelp{&table, 0, "docs/Help", nullptr, 1}, list);
    ASSERT_EQ(con.backend.programs.size(), 1u);
    const ProgramStart& start = con.backend.programs[0];
    EXPECT_EQ(start.directory, kind == Picture ? home + "/pics" : home);
    if (kind == ExternalHelp) {
      // The word reaches the second viewer whole, as a # does not split it the way a blank would.
      EXPECT_EQ(start.args, std::vector<std::string>{"Other#Keys"});
    }
    EXPECT_EQ(Cwd(), home);
  }
}

TEST(ShowRelatedItems, EmptyPictureDirectoryStaysInTheViewersDirectory) {
  TempDirectory dir;
  const std::string home = Cwd();
  // No picture directory is set after this, so the change of directory has nowhere to go and the
  // program starts in the viewer's own.
  Reset(Settings);
  ScriptedConsole con({Key::Enter, CharKey('k'), Key::Esc});
  RelatedList list = MakeList({{"Sunset", Picture}});
  TopicTable table;
  ShowRelatedItems(ViewedHelp{&table, 0, "None", nullptr, 1}, list);
  ASSERT_EQ(con.backend.programs.size(), 1u);
  EXPECT_EQ(con.backend.programs[0].directory, home);
  EXPECT_EQ(Cwd(), home);
}

// The viewer stops at the change into the picture directory, before a program is chosen, with the
// error number both as its exit code and in its message.
TEST(ShowRelatedItemsDeathTest, PictureDirectoryThatDoesNotExistStopsTheViewer) {
  struct Case {
    const char* what;
    std::string dir;
    int error;
  };
  const Case cases[] = {
      {"missing directory", "no/such/dir", 3},
      {"drive letter", "D:\\PICS", 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    Reset(Settings);
    Settings.PictureDir.Set(c.dir);
    RelatedList list = MakeList({{"Sunset", Picture}});
    TopicTable table;
    // The statement runs in a child process, so its exit does not end the test run. The console is
    // made inside it for that reason, and its keys after Enter would be read only if the viewer
    // went on.
    EXPECT_EXIT(
        {
          ScriptedConsole con({Key::Enter, CharKey('k'), Key::Esc});
          ShowRelatedItems(ViewedHelp{&table, 0, "None", nullptr, 1}, list);
        },
        testing::ExitedWithCode(c.error), "Runtime error " + std::to_string(c.error));
  }
}

}  // namespace
