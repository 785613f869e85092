/*
 * Runs the index builder in process through RunBuilder and checks what it leaves behind: the
 * index, both output streams, the exit code and the presented screens. A test writes a source,
 * sets up a scripted console, calls RunQuenbild and decodes the result with ReadIndex. Screens are
 * compared row by row with a Canvas painted from coordinates, and the sort is compared with
 * ModelSort, which works on plain values. Runs expected to stop with a run-time error go through
 * EXPECT_EXIT, because the builder then ends its process. A watching backend is installed after
 * the scripted console, so that it is the one the builder uses.
 */
#include "indexer/builder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/scripted_backend.h"
#include "shared/file_testing.h"
#include "shared/helpname_testing.h"

namespace {

const std::string Pad(const std::string& s) { return PadTopicName(s); }

// Decodes an index file into name and line number pairs, in file order. A size that is no multiple
// of the record size fails the test but does not stop it: the loop takes whole records only, so it
// never reads past the end.
std::vector<std::pair<std::string, int32_t>> ReadIndex(const std::string& name) {
  std::string bytes = ReadFile(name);
  EXPECT_EQ(bytes.size() % TopicEntryBytes, 0u);
  std::vector<std::pair<std::string, int32_t>> records;
  for (size_t at = 0; at + TopicEntryBytes <= bytes.size(); at += TopicEntryBytes) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    // The first byte of a record is the length of its name, which stays 30 even for a short name
    // because names are filled with blanks.
    EXPECT_EQ(p[0], 30) << "record " << at / TopicEntryBytes;
    TopicEntry e = DecodeTopicEntry(p);
    records.push_back({e.Name.Str(), e.LineNo});
  }
  return records;
}

// Uses lstat, so a symbolic link is described itself and not its target; the link tests depend on
// that. A missing name fails the test and gives back a zeroed struct.
struct stat StatOf(const std::string& name) {
  struct stat st {};
  if (lstat(name.c_str(), &st) != 0) ADD_FAILURE() << "no " << name;
  return st;
}

bool FileExistsHere(const std::string& name) {
  struct stat st;
  // With lstat a dangling link counts as existing too, so a false answer means the name is not
  // taken at all.
  return lstat(name.c_str(), &st) == 0;
}

// Runs the builder with the given parameters after the program name.
int RunQuenbild(std::vector<std::string> params, bool onScreen = true) {
  std::vector<std::string> args = {"quenbild"};
  args.insert(args.end(), params.begin(), params.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not grow or change from here until
  // RunBuilder returns. The null added after them is not part of argc, as in a real main.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return RunBuilder(int(args.size()), argv.data(), onScreen);
}

// Each test runs in a fresh directory of its own, as the builder works in the current one.
struct Builder : TempDirTest {
  // Names in the directory, sorted.
  std::vector<std::string> Files() const { return DirectoryEntries(dir.path); }
};

TEST_F(Builder, IndexesTheTopicStartLines) {
  // 100 characters: two markers, 30 times H and 68 times x. The name is cut after 30, so no x may
  // reach the index.
  const std::string hundred = "##" + std::string(30, 'H') + std::string(68, 'x');
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, int32_t>> index;
  };
  const std::vector<Case> cases = {
      {"Beta, Alpha, Alpha",
       {"##Beta", "b", "!#", "", "##Alpha", "a", "!#", "", "##Alpha"},
       {{Pad("Alpha"), 5}, {Pad("Alpha"), 9}, {Pad("Beta"), 1}}},
      {"three equal names end as the exchange sort leaves them",
       [] {
         std::vector<std::string> v(30, "text");
         v[9] = v[19] = v[29] = "##Same";
         return v;
       }(),
       {{Pad("Same"), 30}, {Pad("Same"), 10}, {Pad("Same"), 20}}},
      {"one marker character", {"#Topic"}, {{Pad("opic"), 1}}},
      {"a header alone, and an empty line after it", {"##", "", "!#"}, {{std::string(30, ' '), 1}}},
      {"a long header", {"intro", hundred}, {{std::string(30, 'H'), 2}}},
      {"case, blanks and bytes as written",
       {"## two  words ", "##Zeta", "##alpha", "##\x80high", "##\x01low"},
       {{Pad("\x01low"), 5}, {Pad(" two  words "), 1}, {Pad("Zeta"), 2}, {Pad("alpha"), 3}, {Pad("\x80high"), 4}}},
      {"a body line starting with # is a topic too",
       {"##Outer", "#!inner", "!#"},
       {{Pad("Outer"), 1}, {Pad("inner"), 2}}},
      {"no topics at all", {"just", "text"}, {}},
  };
  // The cases share one file name, so each run after the first also has to replace the index of
  // the case before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("case.Hlp", CrLfText(c.lines));
    ScriptedConsole con;
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunQuenbild({"case"}), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadIndex("case.Hdx"), c.index);
  }
}

TEST_F(Builder, EmptySourceWritesAnEmptyIndex) {
  WriteFile("empty.Hlp", "");
  // The old index has contents, so an empty file afterwards shows that it was emptied and not just
  // left alone when there was nothing to write.
  WriteFile("empty.Hdx", "an old index of some length");
  ScriptedConsole con;
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunQuenbild({"empty"}), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadFile("empty.Hdx"), "");
  // The full listing also catches a temporary file left beside the index.
  EXPECT_EQ(Files(), (std::vector<std::string>{"empty.Hdx", "empty.Hlp"}));
}

TEST_F(Builder, BackslashInTheStemSeparatesDirectories) {
  ASSERT_EQ(mkdir("sub", 0755), 0);
  WriteFile("sub/help.Hlp", "##Only\r\n!#\r\n");
  ScriptedConsole con;
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunQuenbild({"sub\\help"}), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadIndex("sub/help.Hdx"), (std::vector<std::pair<std::string, int32_t>>{{PadTopicName("Only"), 1}}));
}

// The fixture stems whose index the builder wrote: a time other than the fixture's, or a new file.
std::vector<std::string> IndexesWritten() {
  std::vector<std::string> written;
  for (const ResolutionFile& f : ResolutionFiles()) {
    struct stat st;
    // stat follows links, so an index changed through a link is noticed under the link's name as
    // well.
    if (stat((f.stem + ".Hdx").c_str(), &st) == 0 && st.st_mtime != ResolutionIndexTime) written.push_back(f.stem);
  }
  return written;
}

TEST_F(Builder, FindsTheSourceAsTheResolutionTableSays) {
  for (const ResolutionCase& c : ResolutionCases()) {
    const std::string given = InFixture(c.given, dir.path);
    const std::string stem = InFixture(c.builderStem, dir.path);
    // From the command line; and typed at the prompt when the field can hold the name.
    bool typeable = given.size() <= 8;
    // A name can be typed only if it fits the 8 characters of the field and the field accepts each
    // of them; other names are tried as a parameter only.
    for (char ch : given) typeable = typeable && InCharClass(FileNameChars, uint8_t(ch));
    for (bool typed : {false, true}) {
      if (typed && !typeable) continue;
      SCOPED_TRACE(std::string(c.what) + (typed ? ", typed" : ""));
      // Both ways of giving the name start from the same files with the same times. Without this
      // the index written by the first run would count as written in the second.
      for (const std::string& name : Files()) RemoveTree(name);
      WriteResolutionFiles();
      std::vector<Key> keys;
      for (char ch : given) keys.push_back(CharKey(uint8_t(ch)));
      keys.push_back(Key::Enter);
      ScriptedConsole con(typed ? keys : std::vector<Key>{});
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      // The typed run needs the screen, because only there does the field editor read keys. The
      // other run draws nothing, so the name lookup is covered in both modes.
      const int code = typed ? RunQuenbild({}) : RunQuenbild({given}, false);
      testing::internal::GetCapturedStdout();
      testing::internal::GetCapturedStderr();
      EXPECT_EQ(code, stem.empty() ? 1 : 0);
      // Stems that carry the same tag are expected to change together, so one run may show up
      // under several names.
      const std::string tag = stem.empty() ? "" : ResolutionTag(stem);
      std::vector<std::string> expected;
      for (const ResolutionFile& f : ResolutionFiles()) {
        if (f.tag == tag) expected.push_back(f.stem);
      }
      // Both lists were filled in the order of ResolutionFiles, so they compare without sorting.
      EXPECT_EQ(IndexesWritten(), expected);
    }
  }
}

TEST_F(Builder, AStemEditedToEndInNulBytesEndsAtTheFirstOne) {
  WriteFile("S.Hlp", "##Only\r\n!#\r\n");
  std::vector<Key> keys = {CharKey('S')};
  // The S and seven presses of Right add up to the 8 characters the field can hold. The index must
  // still be S.Hdx, with nothing after the S in its name.
  for (int i = 0; i < 7; i++) keys.push_back(Key::Right);
  keys.push_back(Key::Enter);
  ScriptedConsole con(keys);
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunQuenbild({}), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(con.backend.Done());
  EXPECT_EQ(ReadIndex("S.Hdx"), (std::vector<std::pair<std::string, int32_t>>{{PadTopicName("Only"), 1}}));
  EXPECT_EQ(Files(), (std::vector<std::string>{"S.Hdx", "S.Hlp"}));
}

TEST_F(Builder, HelpFilesAreFoundWithoutRegardToCase) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::string stem;
    std::string index;  // the index written
  };
  const std::vector<Case> cases = {
      {"both in capitals", {"GARDEN.HLP", "GARDEN.HDX"}, "GARDEN", "GARDEN.HDX"},
      {"stem typed in small letters", {"GARDEN.HLP", "GARDEN.HDX"}, "garden", "GARDEN.HDX"},
      {"a new index is spelled as ever", {"GARDEN.HLP"}, "garden", "garden.Hdx"},
      {"in a directory of another case", {"Sub/Garden.hlp"}, "SUB\\garden", "Sub/garden.Hdx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the files of the case before, including its Sub directory; otherwise the mkdir below
    // would fail and an old spelling could be found instead of the new one.
    for (const std::string& name : Files()) RemoveTree(name);
    ASSERT_EQ(mkdir("Sub", 0755), 0);
    // An index listed here starts out with source text as its contents, so decoding the right
    // record from it later proves that it was rewritten.
    for (const std::string& name : c.files) WriteFile(name, "##Only\r\n!#\r\n");
    ScriptedConsole con;
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunQuenbild({c.stem}), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadIndex(c.index), (std::vector<std::pair<std::string, int32_t>>{{PadTopicName("Only"), 1}}));
    // Sub is made for each case, used or not, and so belongs in each expected listing. What lies
    // inside it is not listed at this level.
    std::vector<std::string> expected = {"Sub"};
    for (const std::string& name : c.files) {
      if (name.find('/') == std::string::npos) expected.push_back(name);
    }
    // A new name appears only when the case had no index yet. GARDEN.HLP alone gains garden.Hdx,
    // while GARDEN.HLP with GARDEN.HDX gains nothing, since the existing index is reused.
    if (c.index.find('/') == std::string::npos && c.files.size() == 1) expected.push_back(c.index);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Files(), expected) << "no second index is made";
  }
}

// The screen cells a test expects, painted from the layout's coordinates.
struct Canvas {
  ScreenShot shot;
  // Columns and rows count from 1, and a cell is two bytes, the character and then its attribute.
  // Column 44 of row 12 is cell 11 * 80 + 43 = 923, so its character is at byte 1846 and its
  // attribute at 1847. Nothing is clipped: text past column 80 goes on in the next row.
  void Put(int x, int y, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size(); i++) {
      shot.cells[size_t(((y - 1) * 80 + x - 1 + int(i)) * 2)] = uint8_t(text[i]);
      shot.cells[size_t(((y - 1) * 80 + x - 1 + int(i)) * 2 + 1)] = attr;
    }
  }
  // Both corners belong to the area, so Fill(1, 25, 80, 25, ...) paints exactly one full row.
  void Fill(int x1, int y1, int x2, int y2, uint8_t ch, uint8_t attr) {
    for (int y = y1; y <= y2; y++) Put(x1, y, std::string(size_t(x2 - x1 + 1), char(ch)), attr);
  }
  // A box cleared in attr, with its shadow of 177 on the row below (from x1 + 2) and the column right of it (from y1 +
  // 2).
  void Box(int x1, int y1, int x2, int y2, uint8_t attr, bool border) {
    Fill(x1 + 2, y2 + 1, x2 + 1, y2 + 1, 0xB1, attr);
    Fill(x2 + 1, y1 + 2, x2 + 1, y2 + 1, 0xB1, attr);
    // The inside is cleared before the edges are drawn and the corners come last, because the edge
    // lines run through the corner cells. Another order would wipe the frame or leave straight
    // pieces at its corners.
    Fill(x1, y1, x2, y2, ' ', attr);
    if (!border) return;
    Fill(x1, y1, x2, y1, 0xCD, attr);
    Fill(x1, y2, x2, y2, 0xCD, attr);
    Fill(x1, y1, x1, y2, 0xBA, attr);
    Fill(x2, y1, x2, y2, 0xBA, attr);
    Put(x1, y1, "\xC9", attr);
    Put(x2, y1, "\xBB", attr);
    Put(x1, y2, "\xC8", attr);
    Put(x2, y2, "\xBC", attr);
  }
  // Background, the stem window and the status line, as the builder first shows them.
  void StemScreen(const std::string& stem, const std::string& title) {
    // The background stops at row 24; row 25 belongs to the status line and has its own attribute.
    Fill(1, 1, 80, 24, 0xB1, 0x17);
    Fill(1, 25, 80, 25, ' ', 0x1F);
    Box(10, 11, 70, 13, 0x1F, true);
    Put(15, 12, "Enter Name Of File To Index: ", 0x1F);
    Put(44, 12, stem, 0x1F);
    // Centres the title by half its length, rounded down: 76 characters start at column 40 - 38 =
    // 2.
    Put(40 - int(title.size()) / 2, 25, title, 0x1F);
  }
};

// Compares characters and attributes a row at a time, so that a failure names the row and shows
// whether the text or the colour is wrong.
void ExpectScreen(const ScreenShot& seen, const ScreenShot& expected) {
  for (int y = 1; y <= 25; y++) {
    SCOPED_TRACE("row " + std::to_string(y));
    EXPECT_EQ(seen.Row(y), expected.Row(y));
    EXPECT_EQ(seen.Attrs(y), expected.Attrs(y));
  }
}

// Keeps the screen presented when the builder waits, and can ask for presents at every chance.
struct WatchingBackend : ScriptedBackend {
  using ScriptedBackend::ScriptedBackend;
  // One screen for each Pause, saved before the pause itself. It is the last presented screen, so
  // text written but not yet presented would be missing from it.
  std::vector<ScreenShot> atDelay;
  // While this is false the builder never presents its counters during the scan, and a test sees
  // only their final values.
  bool alwaysDue = false;
  // A plain function pointer takes only a lambda without captures, so a hook has to keep its state
  // in static or namespace variables.
  void (*onPresent)(const ScreenShot&) = nullptr;
  void Pause(unsigned ms) override {
    atDelay.push_back(last);
    ScriptedBackend::Pause(ms);
  }
  bool PresentDue() override { return alwaysDue; }
  void Present(const uint8_t* cells, int column, int row) override {
    // The base class goes first, so that the screen the hook is given is the one being presented
    // and not the one before it.
    ScriptedBackend::Present(cells, column, row);
    if (onPresent) onPresent(last);
  }
};

// The title line, as row 25 shows it.
std::string TitleShown(const ScreenShot& s) {
  // Strips the blanks around the text. A blank row has no first character to find and gives an
  // empty string instead of a bad substr.
  std::string row = s.Row(25);
  size_t a = row.find_first_not_of(' ');
  size_t b = row.find_last_not_of(' ');
  return a == std::string::npos ? "" : row.substr(a, b - a + 1);
}

TEST_F(Builder, ProgressWindowAndFinalLines) {
  std::vector<std::string> lines;
  // Names run down from T999 to T400 while the lines go up, so file order is the reverse of name
  // order and the sort has real work. 600 topics are also more than the 512 the index holds.
  for (int i = 1; i <= 600; i++) {
    lines.push_back("##T" + std::to_string(1000 - i));
    lines.push_back("body");
  }
  WriteFile("demo.Hlp", CrLfText(lines));
  ScriptedConsole con;
  WatchingBackend watch;
  // Replaces the backend con has set up, so the delays, presents and shutdowns of this run are
  // recorded in watch and not in con.backend.
  SetConsoleBackend(&watch);
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunQuenbild({"demo"}), 0);
  std::string out = testing::internal::GetCapturedStdout();

  ASSERT_EQ(watch.atDelay.size(), 1u);
  EXPECT_EQ(watch.events, (std::vector<std::string>{"delay 2000", "nosound"}));
  const ScreenShot& s = watch.atDelay[0];
  // The title is read from the screen and then painted into the expected one, so the comparison
  // below checks its place and colour; its wording is checked by the prefix only.
  std::string title = TitleShown(s);
  EXPECT_EQ(title.rfind("Quendrix Index Builder V3.3", 0), 0u) << title;
  EXPECT_LE(title.size(), 79u);
  Canvas c;
  c.StemScreen("demo", title);
  // Painted over the stem window, in the order the builder draws them, since both boxes have to
  // show in the final picture.
  c.Box(20, 16, 60, 21, 0x1F, true);
  // The builder asks for column 0 here and the text is expected centred: 17 characters start at
  // column 40 - 8 = 32.
  c.Put(32, 16, " Indexing ...... ", 0x1F);
  c.Put(30, 18, "Lines  Read:", 0x1F);
  c.Put(43, 18, "1200", 0x1F);
  c.Put(30, 19, "Topics Read:", 0x1F);
  c.Put(43, 19, "600", 0x1F);
  c.Put(25, 20, "Sorting ...", 0x1F);
  c.Put(40, 20, "Writing....", 0x1F);
  c.Put(54, 20, "Done!", 0x1F);
  ExpectScreen(s, c.shot);
  // The cursor is reported from 0, so the builder's GotoXY(1, 23) reads as column 0 and row 22.
  EXPECT_EQ(s.cursorColumn, 0);
  EXPECT_EQ(s.cursorRow, 22);

  // After the pause: a blue screen with the three lines, then the same lines on the normal screen.
  ScreenShot end = CurrentScreen();
  std::vector<std::string> outLines;
  std::stringstream split(out);
  // The empty third line is counted because it ends in a newline of its own; getline would not
  // yield it otherwise.
  for (std::string l; std::getline(split, l);) outLines.push_back(l);
  ASSERT_EQ(outLines.size(), 3u) << out;
  EXPECT_EQ(outLines[0].rfind("QuenBild V3.3", 0), 0u);
  EXPECT_EQ(outLines[1], "Release Date: 11/01/92 Next Scheduled Release: 07/01/93");
  EXPECT_EQ(outLines[2], "");
  Canvas fin;
  // Clearing takes row 25 as well, so the status line has to be gone from this screen.
  fin.Fill(1, 1, 80, 25, ' ', 0x1F);
  fin.Put(1, 1, outLines[0], 0x1F);
  fin.Put(1, 2, outLines[1], 0x1F);
  ExpectScreen(end, fin.shot);
  // Three lines written from the top leave the cursor in the fourth row, which is 3 when counted
  // from 0.
  EXPECT_EQ(end.cursorRow, 3);
  EXPECT_EQ(watch.shutdowns, 1);

  std::vector<std::pair<std::string, int32_t>> index = ReadIndex("demo.Hdx");
  ASSERT_EQ(index.size(), 512u);
  for (size_t i = 0; i < index.size(); i++) {
    // Topic n (T(1000 - n)) is on line 2n - 1; the first 512 in the file, in name order.
    EXPECT_EQ(index[i].first, Pad("T" + std::to_string(488 + i)));
    EXPECT_EQ(index[i].second, 2 * (1000 - (488 + int32_t(i))) - 1);
  }
}

TEST_F(Builder, MissingSourceWindow) {
  // The index alone is not enough to run, and a run without its source must leave it as it was.
  WriteFile("gone.Hdx", "the old index");
  ScriptedConsole con;
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunQuenbild({"gone"}), 1);
  std::string err = testing::internal::GetCapturedStderr();
  // Compared whole, so no further explanation may follow the three lines for a plain name that
  // matches nothing.
  EXPECT_EQ(err, "Nice Try, But....\nHelp File Does Not Exist In The Current Directory.\nGoodbye!\n");
  EXPECT_EQ(ReadFile("gone.Hdx"), "the old index");
  EXPECT_EQ(Files(), (std::vector<std::string>{"gone.Hdx"}));

  ScreenShot s = CurrentScreen();
  Canvas c;
  c.StemScreen("gone", TitleShown(s));
  // This window has no border and is painted over the stem window, whose own frame it covers.
  c.Box(10, 10, 70, 15, 0x4F, false);
  c.Put(32, 11, "Nice Try, But....", 0x4F);
  c.Put(15, 12, "Help File Does Not Exist In The Current Directory.", 0x4F);
  c.Put(36, 14, "Goodbye!", 0x4F);
  ExpectScreen(s, c.shot);
  EXPECT_EQ(s.cursorColumn, 0);
  EXPECT_EQ(s.cursorRow, 22);
  EXPECT_EQ(con.backend.shutdowns, 1);
  // The refusal does not wait: the console is given back once and at once, and the same message
  // then goes to standard error.
  EXPECT_EQ(con.backend.Count("delay 2000"), 0);
}

TEST_F(Builder, StemFromTheCommandLineOrThePrompt) {
  WriteFile("abcdefghijkl.Hlp", CrLfText({"##Long"}));
  WriteFile("demo.Hlp", CrLfText({"##Typed"}));
  struct Case {
    const char* what;
    std::vector<std::string> params;
    std::string typed;  // keys for the prompt, if it is shown
    std::string index;  // the file written
    std::string shownStem;
  };
  const std::vector<Case> cases = {
      {"15 characters are cut to 12", {"abcdefghijklmno"}, "", "abcdefghijkl.Hdx", "abcdefghijkl"},
      {"no parameter: the prompt", {}, "demo\r", "demo.Hdx", "demo"},
      {"two parameters: the prompt, both ignored", {"abcdefghijkl", "x"}, "demo\r", "demo.Hdx", "demo"},
      {"a blank cannot be typed", {}, "de mo\r", "demo.Hdx", "demo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both indexes are removed, so the one read below was written in this round.
    std::remove("abcdefghijkl.Hdx");
    std::remove("demo.Hdx");
    ScriptedConsole con;
    con.backend.Type(c.typed);
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunQuenbild(c.params), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(con.backend.Done());
    EXPECT_EQ(ReadIndex(c.index).size(), 1u);
    // Only the cases that get a prompt have a first key to look at; with exactly one parameter the
    // field is never edited.
    if (!c.typed.empty()) {
      // The prompt as the first key is read: the stem window with an empty field.
      ASSERT_FALSE(con.backend.atKey.empty());
      const ScreenShot& s = con.backend.atKey[0];
      // The prompt's 29 characters fill columns 15 to 43, which are offsets 14 to 42 in the row
      // string. The field follows at column 44, offset 43, where the cursor must stand too.
      EXPECT_EQ(s.Row(12).substr(14, 29), "Enter Name Of File To Index: ");
      EXPECT_EQ(s.Row(12).substr(43, 8), std::string(8, ' '));
      EXPECT_EQ(s.cursorColumn, 43);
      EXPECT_EQ(s.cursorRow, 11);
    }
  }
}

TEST_F(Builder, WithoutATerminal) {
  WriteFile("demo.Hlp", CrLfText({"##B", "##A"}));
  WriteFile("abcdefgh.Hlp", CrLfText({"##Eight"}));
  struct Case {
    const char* what;
    std::vector<std::string> params;
    std::string input;
    int exitCode;
    std::string index;
    std::string note = "";  // the line after the three of a missing file
  };
  const std::vector<Case> cases = {
      {"stem on the command line", {"demo"}, "", 0, "demo.Hdx"},
      {"stem from standard input", {}, "demo\nother\n", 0, "demo.Hdx"},
      {"CR LF after the stem", {"a", "b"}, "demo\r\n", 0, "demo.Hdx"},
      {"at most 8 characters", {}, "abcdefghij\n", 0, "abcdefgh.Hdx"},
      {"up to the first character outside the class", {}, "demo x\n", 0, "demo.Hdx"},
      {"no input", {}, "", 1, ""},
      {"a missing file", {"none"}, "", 1, ""},
      {"a longer name, cut to 8, that names nothing",
       {},
       "sub/Long Name\n",
       1,
       "",
       "quenbild: of the line read from standard input only sub/Long is taken, as the prompt takes a name (at "
       "most 8 file-name characters); give the whole name as the parameter: quenbild 'sub/Long Name'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove("demo.Hdx");
    std::remove("abcdefgh.Hdx");
    ScriptedConsole con;
    std::istringstream input(c.input);
    // The builder reads std::cin, so its buffer is swapped for the case's input. It must be put
    // back before input goes out of scope, or std::cin would keep a dangling buffer; the check in
    // between is a non-fatal EXPECT, so a mismatch still reaches that line.
    std::streambuf* cin = std::cin.rdbuf(input.rdbuf());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunQuenbild(c.params, false), c.exitCode);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    std::cin.rdbuf(cin);
    if (c.exitCode == 0) {
      EXPECT_EQ(out.substr(0, 13), "QuenBild V3.3");
      EXPECT_NE(out.find("\nRelease Date: 11/01/92 Next Scheduled Release: 07/01/93\n\n"), std::string::npos);
      EXPECT_EQ(err, "");
      EXPECT_FALSE(ReadIndex(c.index).empty());
    } else {
      EXPECT_EQ(out, "");
      // The extra note needs a line from standard input that differs from the stem taken from it.
      // With no input both are empty, and the name none comes from the command line, so neither
      // gets a note.
      EXPECT_EQ(err, "Nice Try, But....\nHelp File Does Not Exist In The Current Directory.\nGoodbye!\n" + c.note);
    }
    // Nothing was drawn, shown or waited for.
    EXPECT_EQ(con.backend.presents, 0);
    EXPECT_TRUE(con.backend.events.empty());
    // Row 12 is where the prompt would stand.
    EXPECT_EQ(CurrentScreen().Row(12), std::string(80, ' '));
  }
}

// After the final lines, standard error says when the index holds less than the source.
TEST_F(Builder, SaysWhatTheIndexLeavesOut) {
  // Source text with n topics T1 to Tn and no body lines, so the number of lines equals the number
  // of topics.
  auto headers = [](int n) {
    std::string s;
    for (int i = 1; i <= n; i++) s += "##T" + std::to_string(i) + "\r\n";
    return s;
  };
  const std::string noTopic =
      ": a topic starts with a header line whose first character is \"#\", such as "
      "\"##Keys\" for the topic Keys\n";
  struct Case {
    const char* what;
    std::string source;
    std::string err;
    size_t records;
  };
  // The cases sit on both sides of each condition: 512 and 513 topics, and no lines against one
  // line without a header. A byte 26 ends the text, so a source starting with it counts 0 lines
  // and gets no note, while "# " before it still counts as one line with one topic.
  const Case cases[] = {
      {"topics", "##A\r\nbody\r\n", "", 1},
      {"an empty source", "", "", 0},
      {"nothing before a byte 26", "\x1a##A\r\n", "", 0},
      {"lines without a header", "text\r\nmore\r\n", "quenbild: t.Hlp has no topic in its 2 lines" + noTopic, 0},
      {"one line", "# \x1a", "", 1},
      {"one line without a header", " ##A", "quenbild: t.Hlp has no topic in its 1 line" + noTopic, 0},
      {"a Linux text file", "##A\n##B\n", "", 2},
      {"512 topics", headers(512), "", 512},
      {"513 topics", headers(513),
       "quenbild: t.Hlp has 513 topics; the index holds the first 512 of them, sorted by name, and 1 is left out\n",
       512},
      {"600 topics", headers(600),
       "quenbild: t.Hlp has 600 topics; the index holds the first 512 of them, sorted by name, and 88 are left out\n",
       512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("t.Hlp", c.source);
    // The message is the same with and without the screen, as it is written after the console has
    // been given back.
    for (bool onScreen : {false, true}) {
      ScriptedConsole con;
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      EXPECT_EQ(RunQuenbild({"t"}, onScreen), 0);
      std::string out = testing::internal::GetCapturedStdout();
      EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
      EXPECT_EQ(out.substr(0, 13), "QuenBild V3.3");
      EXPECT_EQ(ReadIndex("t.Hdx").size(), c.records);
    }
  }
}

// The source's name in those lines comes from the command line: nothing in it acts on the terminal.
TEST_F(Builder, WhatWasLeftOutNamesTheSourceEscaped) {
  // The name holds the control bytes 1B, 07 and 9B. They must come out as a backslash, an x and
  // two digits, while the printable characters between them stay as they are.
  WriteFile("T\x1B]0;X\x07\x9B.Hlp", "text\r\n");
  ScriptedConsole con;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunQuenbild({"T\x1B]0;X\x07\x9B"}, false), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(
      testing::internal::GetCapturedStderr().rfind("quenbild: T\\x1B]0;X\\x07\\x9B.Hlp has no topic in its 1 line", 0),
      0u);
}

// Headers on random lines, and a present at every chance: each screen the user could
// see shows a pair of counts that were true together.
std::vector<int> headersUpTo;  // topic count after each line
TEST_F(Builder, CountersAreTrueWheneverPresented) {
  // The seed is fixed, so the same lines are made in each run and a failure can be repeated.
  std::mt19937 rng(99);
  std::vector<std::string> lines;
  // Starts with the count before the first line, so that headersUpTo[n] is the count after n lines
  // without an offset.
  headersUpTo = {0};
  for (int i = 1; i <= 5000; i++) {
    bool header = rng() % 7 == 0;
    lines.push_back(header ? "##H" + std::to_string(i) : "line");
    headersUpTo.push_back(headersUpTo.back() + header);
  }
  WriteFile("count.Hlp", CrLfText(lines));
  ScriptedConsole con;
  WatchingBackend watch;
  watch.alwaysDue = true;
  // Static, because the hook below cannot capture. It outlives the test body, so it is set to 0
  // separately in case the test runs more than once in a process.
  static int checked;
  checked = 0;
  watch.onPresent = [](const ScreenShot& s) {
    // Offset 42 is column 43, where the builder puts both numbers.
    std::string a = s.Row(18).substr(42, 8), b = s.Row(19).substr(42, 8);
    // Presents made before the window is drawn, or before the first number is written, have no
    // pair of counts to check.
    if (s.Row(18).substr(29, 12) != "Lines  Read:" || a[0] == ' ') return;
    int shownLines = std::atoi(a.c_str()), shownTopics = std::atoi(b.c_str());
    // These two checks guard the index into headersUpTo. They return from the hook only, so the
    // builder carries on after a failure.
    ASSERT_GT(shownLines, 0);
    ASSERT_LE(shownLines, 5000);
    EXPECT_EQ(shownTopics, headersUpTo[size_t(shownLines)]) << "at line " << shownLines;
    checked++;
  };
  SetConsoleBackend(&watch);
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunQuenbild({"count"}), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_GT(checked, 20) << "the scan was presented while it ran";
  ASSERT_EQ(watch.atDelay.size(), 1u);
  // The blank after the number shows that no digit of another value is left behind it.
  EXPECT_EQ(watch.atDelay[0].Row(18).substr(42, 5), "5000 ");
  EXPECT_EQ(std::atoi(watch.atDelay[0].Row(19).substr(42, 5).c_str()), headersUpTo[5000]);
}

// The exchange sort written out on plain values, the way the procedure reads.
using Item = std::pair<std::string, int32_t>;
void ModelSort(std::vector<Item>& a, int first, int last) {
  if (last < first) return;
  int i = first, j = last;
  // A copy, because the first move below overwrites this place.
  Item pivot = a[size_t(first)];
  while (i < j) {
    while (pivot.first < a[size_t(j)].first && i < j) j--;
    // The place just filled needs no second look, so i steps past it; the hole is now at j. When i
    // has met j nothing is moved.
    if (j != i) a[size_t(i++)] = a[size_t(j)];
    while (pivot.first > a[size_t(i)].first && i < j) i++;
    if (j != i) a[size_t(j--)] = a[size_t(i)];
  }
  // Here i equals j and both point at the hole, with no greater name before it and no smaller one
  // after it.
  a[size_t(j)] = pivot;
  // The pivot is in its final place and is left out of both parts, so each call works on a shorter
  // range and the recursion ends.
  if (first < j) ModelSort(a, first, j - 1);
  if (i < last) ModelSort(a, i + 1, last);
}

// Sorts the items with the builder's own SortTopics and returns them as plain values. Sorting
// draws on the console, so the caller needs a ScriptedConsole in place, and the items have to fit
// the table.
std::vector<Item> SortedByBuilder(const std::vector<Item>& items) {
  TopicTable table;
  for (size_t n = 0; n < items.size(); n++) {
    // Slots count from 1. The entries live on the heap until FreeTopicTable releases them, so the
    // results are copied out before that call.
    table.slot[n + 1] = new TopicEntry;
    table.slot[n + 1]->Name.Set(items[n].first);
    table.slot[n + 1]->LineNo = items[n].second;
  }
  ScreenProgress screen;
  SortTopics(table, 1, uint16_t(items.size()), screen);
  std::vector<Item> out;
  for (size_t n = 1; n <= items.size(); n++) out.push_back({table.slot[n]->Name.Str(), table.slot[n]->LineNo});
  FreeTopicTable(table, uint16_t(items.size()));
  return out;
}

TEST_F(Builder, SortAgreesWithTheProcedureOnValues) {
  ScriptedConsole con;
  std::mt19937 rng(2024);
  // Few and close names: capitals before small letters, an all-blank name, and a byte above 7F,
  // which must sort last because std::string compares characters as unsigned bytes.
  const std::vector<std::string> names = {Pad("A"), Pad("B"), Pad("C"), Pad("a"), Pad(""), Pad("\xE0")};
  for (int round = 0; round < 300; round++) {
    // The first ten rounds have 0 to 9 items, so the empty table and the smallest ones are certain
    // to be tried; later rounds take up to 199.
    size_t n = round < 10 ? size_t(round) : rng() % 200;
    size_t distinct = 1 + rng() % names.size();
    std::vector<Item> items;
    // The line number records the original place, so items with equal names can be told apart and
    // their order after the sort is compared too.
    for (size_t k = 0; k < n; k++) items.push_back({names[rng() % distinct], int32_t(k + 1)});
    std::vector<Item> model = items;
    // ModelSort gets its range as 1 to n, like the table's slots, so an unused item fills place 0
    // and is taken off again afterwards.
    model.insert(model.begin(), Item{});
    ModelSort(model, 1, int(n));
    model.erase(model.begin());
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<Item> sorted = SortedByBuilder(items);
    ASSERT_EQ(sorted, model);
    // Checks the order itself as well, without relying on the model.
    for (size_t k = 1; k < sorted.size(); k++) ASSERT_LE(CompareStrings(sorted[k - 1].first, sorted[k].first), 0);
  }
}

TEST_F(Builder, SortNests512Deep) {
  ScriptedConsole con;
  std::vector<Item> ascending, descending;
  for (int k = 1; k <= 512; k++) {
    char name[8];
    std::snprintf(name, sizeof name, "N%03d", k);
    ascending.push_back({Pad(name), k});
    // Inserting at the front turns the order round. Either order is a worst case: each split takes
    // off only the pivot, so ranges of 512, 511 and so on down to 1 nest inside one another.
    descending.insert(descending.begin(), {Pad(name), k});
  }
  EXPECT_EQ(SortedByBuilder(ascending), ascending);
  EXPECT_EQ(SortedByBuilder(descending), ascending);
  // Every call shows the blinking note.
  EXPECT_EQ(CurrentScreen().Row(20).substr(24, 11), "Sorting ...");
  // 0x8F is the 143 that Sorting sets, colour 15 with the blink bit 128. The background is 0, as
  // nothing in this test draws the blue screen first.
  EXPECT_EQ(CurrentScreen().Attr(25, 20), 0x8F);
}

// A source whose index will not fit under the file-size limit, over an older index.
class BuilderFailure : public Builder {
 protected:
  void SetUp() override {
    Builder::SetUp();
    std::vector<std::string> lines;
    // Twenty records of more than 30 bytes each come to over 600 bytes, well past the 100 that
    // RunUnderSizeLimit allows by default.
    for (int i = 0; i < 20; i++) lines.push_back("##Topic" + std::to_string(i));
    WriteFile("big.Hlp", CrLfText(lines));
    WriteFile("big.Hdx", "the previous index");
  }
};

using BuilderFailureDeathTest = BuilderFailure;

// Shows on standard error whether the screen claimed success when the terminal was given back.
struct StopWatchingBackend : ScriptedBackend {
  // Reports before the base class shuts down, while the screen still holds what the user saw last.
  // Standard error carries the answer, because the death tests can match only that and the exit
  // code.
  void Shutdown() override {
    bool done = CurrentScreen().Row(20).find("Done!") != std::string::npos;
    std::fprintf(stderr, done ? "screen said Done\n" : "screen without Done\n");
    ScriptedBackend::Shutdown();
  }
};

// Meant for the child process of a death test only: the file-size limit applies to the whole
// process, and the function never returns.
void RunUnderSizeLimit(bool onScreen, rlim_t bytes = 100) {
  LimitFileSize(bytes);
  ScriptedConsole con;
  StopWatchingBackend watch;
  SetConsoleBackend(&watch);
  RunQuenbild({"big"}, onScreen);
  std::fprintf(stderr, "the builder returned\n");
  // A builder that wrongly comes back ends with code 0, which cannot pass for the expected 101.
  std::exit(0);
}

TEST_F(BuilderFailureDeathTest, FailedWriteStopsAndKeepsTheOldIndex) {
  EXPECT_EXIT(RunUnderSizeLimit(false), testing::ExitedWithCode(101), "Runtime error 101 at write big.Hdx");
  // The files are checked in the parent after the child has ended, so this is what a failed run
  // really leaves on disk, a temporary file included.
  EXPECT_EQ(ReadFile("big.Hdx"), "the previous index");
  EXPECT_EQ(Files(), (std::vector<std::string>{"big.Hdx", "big.Hlp"}));
}

TEST_F(BuilderFailureDeathTest, AFailedRewriteInPlaceKeepsTheOldIndex) {
  // In a directory the user may not write, the index (another user's when the tests run as root) is rewritten in place.
  ASSERT_EQ(chmod("big.Hdx", 0666), 0);
  for (rlim_t limit : {rlim_t(100), rlim_t(0)}) {
    SCOPED_TRACE(limit);
    // A directory without write permission lets no new file be made beside the index, which leaves
    // writing into the existing one as the only way.
    ASSERT_EQ(chmod(".", 0555), 0);
    // The change of user happens in the child and does not touch the test process. At limit 0 the
    // empty pattern matches whatever is written, so only the exit code is checked there.
    EXPECT_EXIT(
        {
          BecomeUser();
          RunUnderSizeLimit(false, limit);
        },
        testing::ExitedWithCode(101), limit ? "Runtime error 101 at write big.Hdx" : "");
    // Made writable again before the next round and before the directory is cleaned up.
    ASSERT_EQ(chmod(".", 0755), 0);
    EXPECT_EQ(ReadFile("big.Hdx"), "the previous index");
    EXPECT_EQ(Files(), (std::vector<std::string>{"big.Hdx", "big.Hlp"}));
  }
}

TEST_F(BuilderFailureDeathTest, FailedWriteOnScreenNeverSaysDone) {
  // The pattern is tied to the start of the output, so the console must be given back before the
  // error is printed and nothing may come ahead of the two.
  EXPECT_EXIT(RunUnderSizeLimit(true), testing::ExitedWithCode(101),
              "^screen without Done\nRuntime error 101 at write big.Hdx");
  EXPECT_EQ(ReadFile("big.Hdx"), "the previous index");
  EXPECT_EQ(Files(), (std::vector<std::string>{"big.Hdx", "big.Hlp"}));
}

TEST_F(BuilderFailureDeathTest, IndexThatCannotBeReplaced) {
  // An index name taken by a directory is no file to write.
  ASSERT_EQ(std::system("mkdir big.Hdx.d && mv big.Hdx big.Hdx.d/keep && mv big.Hdx.d big.Hdx"), 0);
  // Error 5 at open, and not 101 at write, shows that the run stopped before it wrote a byte.
  EXPECT_EXIT(RunQuenbild({"big"}, false), testing::ExitedWithCode(5), "Runtime error 5 at open big.Hdx");
  EXPECT_EQ(ReadFile("big.Hdx/keep"), "the previous index");
  EXPECT_EQ(Files(), (std::vector<std::string>{"big.Hdx", "big.Hlp"}));
}

TEST_F(BuilderFailureDeathTest, HelpFilesThatAreNoRegularFilesAreNeverRead) {
  // The alarm ends a builder that waits on a FIFO or reads a device without end.
  alarm(20);
  ASSERT_EQ(mkfifo("pipe.Hlp", 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", "zero.Hlp"), 0);
  for (const char* stem : {"pipe", "zero"}) {
    SCOPED_TRACE(stem);
    testing::internal::CaptureStderr();
    // A FIFO or device as the source counts as no source at all, so the builder returns 1 in this
    // process and no death test is needed.
    EXPECT_EQ(RunQuenbild({stem}, false), 1) << "the missing-file answer";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Nice Try, But....\nHelp File Does Not Exist In The Current Directory.\nGoodbye!\n");
  }
  ASSERT_EQ(unlink("big.Hdx"), 0);
  // Now the source is fine and the index name is taken by a FIFO, later by a link to a device.
  // Both must be refused at open, and the checks after each run show that neither was replaced by
  // a regular file.
  ASSERT_EQ(mkfifo("big.Hdx", 0600), 0);
  EXPECT_EXIT(RunQuenbild({"big"}, false), testing::ExitedWithCode(5), "Runtime error 5 at open big.Hdx");
  EXPECT_TRUE(S_ISFIFO(StatOf("big.Hdx").st_mode));
  ASSERT_EQ(unlink("big.Hdx"), 0);
  ASSERT_EQ(symlink("/dev/zero", "big.Hdx"), 0);
  EXPECT_EXIT(RunQuenbild({"big"}, false), testing::ExitedWithCode(5), "Runtime error 5 at open big.Hdx");
  EXPECT_TRUE(S_ISLNK(StatOf("big.Hdx").st_mode));
  // Cancels the alarm, which would otherwise end the whole process during a later test.
  alarm(0);
}

TEST_F(BuilderFailureDeathTest, AnIndexThatIsALinkIsWrittenThrough) {
  ASSERT_EQ(mkdir("keep", 0755), 0);
  ASSERT_EQ(rename("big.Hdx", "keep/big.Hdx"), 0);
  ASSERT_EQ(symlink("keep/big.Hdx", "big.Hdx"), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunQuenbild({"big"}, false), 0);
  testing::internal::GetCapturedStdout();
  // The link must survive and its target must hold the new records; replacing the link by a file
  // would leave the target with the old index.
  EXPECT_TRUE(S_ISLNK(StatOf("big.Hdx").st_mode));
  EXPECT_EQ(ReadIndex("keep/big.Hdx").size(), 20u);
  // No helper file may stay behind in the target's directory either.
  EXPECT_EQ(DirectoryEntries("keep"), std::vector<std::string>{"big.Hdx"});

  ASSERT_EQ(unlink("keep/big.Hdx"), 0);
  EXPECT_EXIT(RunQuenbild({"big"}, false), testing::ExitedWithCode(5), "Runtime error 5 at open big.Hdx")
      << "a dangling link's target is not created";
  EXPECT_TRUE(DirectoryEntries("keep").empty());
}

TEST_F(BuilderFailureDeathTest, SourceThatFailsWhileReadIsARunTimeError) {
  // The file test opens it; reading the memory of the reading process at address 0 fails.
  ASSERT_EQ(symlink("/proc/self/mem", "bad.Hlp"), 0);
  // Nothing may precede the message, so the source was accepted as found and the failure came from
  // reading it, not from the missing-file answer.
  EXPECT_EXIT(RunQuenbild({"bad"}, false), testing::ExitedWithCode(101), "^Runtime error 101 at read bad.Hlp");
  // The index is not even started when its source cannot be read to the end.
  EXPECT_FALSE(FileExistsHere("bad.Hdx"));
}

}  // namespace
