/*
 * Drives the set-up screen with scripted keys and checks the cells drawn, the movement between
 * fields, the edited values and the saved record. The scripted backend keeps a screen shot for
 * each key read, taken at the moment of reading, so the shot with index n shows the effect of the
 * keys before n. SetupScreen returns only on F10, so each script has to contain one. It edits the
 * record it is given without loading the file, which lets a test start from defaults, a loaded
 * record or a value no edit could produce.
 */
#include "viewer/setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted_backend.h"
#include "console/toolkit.h"
#include "shared/file_testing.h"
#include "viewer/settings.h"
#include "viewer/title.h"

namespace {

using enum Key;

// Indexed by field number, which starts at 1, so entry 0 is a filler. The rows must agree with
// SetupFields in setup.cc; row 12 is the gap between the viewer and animator fields.
constexpr int FieldRows[7] = {0, 9, 10, 11, 13, 14, 15};

// Each test that saves runs in a fresh directory of its own.
struct SetupScreenTest : TempDirTest {
  // The record in the settings file.
  static ViewerSettings SavedRecord() {
    std::string bytes = ReadFile(SettingsFileName);
    // EXPECT is used because ASSERT cannot return from a function that yields a value. The resize
    // then makes decoding possible after a mismatch, as a short file is padded with zero bytes and
    // not read past its end.
    EXPECT_EQ(bytes.size(), size_t(SettingsBytes));
    bytes.resize(SettingsBytes);
    return DecodeSettings(reinterpret_cast<const uint8_t*>(bytes.data()));
  }
};

// The six edited fields as text, for comparing records.
std::vector<std::string> SixFields(const ViewerSettings& s) {
  // Same order as the field numbers, so field n is element n - 1.
  return {s.PictureDir.Str(),  s.GifViewer.Str(),     s.GifParam.Str(),
          s.AnimProgram.Str(), s.AnimExtension.Str(), s.AnimParam.Str()};
}

// A row as text with the shade character B1h shown as '#'.
std::string Shown(const ScreenShot& shot, int row) {
  std::string text = shot.Row(row);
  for (char& c : text)
    if (uint8_t(c) == 0xB1) c = '#';
  return text;
}

// Keys that type text.
std::vector<Key> Typed(const std::string& text) {
  std::vector<Key> keys;
  // The cast keeps characters above 7Fh from turning negative where char is signed.
  for (char c : text) keys.push_back(CharKey(uint8_t(c)));
  return keys;
}

// Takes whole key lists so that typed text and single keys such as {Esc} can be written in one
// expression.
std::vector<Key> Join(std::vector<std::vector<Key>> parts) {
  std::vector<Key> keys;
  for (auto& p : parts) keys.insert(keys.end(), p.begin(), p.end());
  return keys;
}

// The field being edited when key n was read, from the row the editor put the cursor on.
int FieldAtKey(const ScriptedBackend& backend, size_t n) {
  // The backend counts rows and columns from 0, so column 40 is the value column 41. It matches
  // only while the cursor is on a field's first cell; after typing or moving right the answer is
  // 0, so ask about the first key read on a field.
  for (int f = 1; f <= 6; f++)
    if (backend.atKey[n].cursorRow == FieldRows[f] - 1 && backend.atKey[n].cursorColumn == 40) return f;
  return 0;
}

TEST_F(SetupScreenTest, DrawsTheScreenInItsColours) {
  ScriptedConsole con({F10});
  ViewerSettings s = DefaultSettings();
  SetupScreen(s);
  // The first shot is taken when F10 is read, after the screen has been drawn and the first field
  // entered.
  const ScreenShot& shot = con.backend.atKey[0];

  auto inBox = [](int col, int row) { return col >= 5 && col <= 75 && row >= 7 && row <= 20; };
  // Columns 5 to 75 of a box row, between the pattern and the shadow column 76.
  auto box = [](std::string inside) {
    // 4 pattern cells, 71 box columns and 5 more pattern cells make up the 80 columns. The fifth
    // cell on the right is column 76, where the shadow changes the colour but not the character.
    inside.resize(71, ' ');
    return "####" + inside + "#####";
  };
  const std::string pattern(80, '#');
  // Indexed by screen row from 1, so entry 0 is a filler. Entry 25 is empty because the status
  // line is compared separately. The underscores are what remains of each label after the value is
  // written over its start.
  const std::string expected[26] = {
      "",
      pattern,
      pattern,
      pattern,
      pattern,
      pattern,
      pattern,
      box(std::string(20, ' ') + "GIF / Animation  Viewer Set-Up"),
      box(""),
      box("       Program / Picture Directory: \\_____________________________"),
      box("        Program Name Of GIF Viewer: VPIC.EXE____"),
      box("         GIF Viewer Optional Param: /R________"),
      box(""),
      box("          Program Name of Animator: GRASPRT.EXE_"),
      box("          Animation Data Extension: .GL__"),
      box("          Animation Optional Param: /_________"),
      box(""),
      box(""),
      box(std::string(25, ' ') + "Press [F10] When Done"),
      box(""),
      box(""),
      pattern,
      pattern,
      pattern,
      pattern,
      "",
  };
  for (int row = 1; row <= 24; row++) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(Shown(shot, row), expected[row]);
  }
  std::string title = ViewerTitle();
  // A centred text starts at column 40 minus half its length, so one blank fewer stands before it.
  // The 30-character heading starts at column 25 by the same rule.
  std::string status = std::string(40 - title.size() / 2 - 1, ' ') + title;
  status.resize(80, ' ');
  EXPECT_EQ(shot.Row(25), status);

  // White on blue in the box and its shadow, blue on light grey elsewhere.
  for (int row = 1; row <= 25; row++) {
    for (int col = 1; col <= 80; col++) {
      // The shadow lies one row below and one column right of the box, and starts two cells in
      // from the box's left and top edges.
      bool shadow = (row == 21 && col >= 7 && col <= 76) || (col == 76 && row >= 9 && row <= 21);
      SCOPED_TRACE("col " + std::to_string(col) + " row " + std::to_string(row));
      EXPECT_EQ(shot.Attr(col, row), inBox(col, row) || shadow ? 0x1F : 0x71);
    }
  }
  // Counted from 0, so this is column 41 of row 9, the first cell of field 1.
  EXPECT_EQ(shot.cursorColumn, 40);
  EXPECT_EQ(shot.cursorRow, 8);
}

TEST_F(SetupScreenTest, KeysMoveBetweenTheFieldsAndEscTabKeepTheEntryText) {
  struct Step {
    const char* name;
    std::vector<Key> keys;
    int fieldAfter;
  };
  // Starts on field 1; each step begins where the one before left.
  const Step steps[] = {
      {"Up on field 1", {Up}, 6},
      {"Down on field 6", {Down}, 1},
      {"Tab on field 1", {Tab}, 2},
      {"Shift-Tab on field 2", {ShiftTab}, 1},
      {"Enter on field 1", {Enter}, 2},
      {"Esc on field 2 after typing", Join({Typed("ZZZ"), {Esc}}), 3},
      {"Tab on field 3 after typing", Join({Typed("QQ"), {Tab}}), 4},
      {"Up on field 4", {Up}, 3},
      {"Down on field 3", {Down}, 4},
      {"Esc on field 4", {Esc}, 5},
      {"Enter on field 5", {Enter}, 6},
      {"Enter on field 6", {Enter}, 1},
      {"Shift-Tab on field 1", {ShiftTab}, 6},
      {"Esc on field 6 after typing", Join({Typed("-k"), {Esc}}), 1},
      {"Ctrl-O on field 1 after typing", Join({Typed("D:\\X"), {CtrlO}}), 6},
      {"Tab on field 6", {Tab}, 1},
  };
  std::vector<Key> keys;
  std::vector<size_t> nextKey;
  for (const Step& st : steps) {
    keys.insert(keys.end(), st.keys.begin(), st.keys.end());
    // The number of keys so far is the index of the next key to be read, whose shot shows where
    // this step ended. The first five steps have one key each and the sixth has four, so its entry
    // is 9, the first key typed on field 3.
    nextKey.push_back(keys.size());
  }
  // The closing F10 also supplies the shot that the last step is judged by.
  keys.push_back(F10);
  ScriptedConsole con(keys);
  ViewerSettings s = DefaultSettings();
  const std::vector<std::string> before = SixFields(s);

  SetupScreen(s);

  EXPECT_TRUE(con.backend.Done());
  EXPECT_EQ(FieldAtKey(con.backend, 0), 1);
  for (size_t i = 0; i < std::size(steps); i++) {
    SCOPED_TRACE(steps[i].name);
    EXPECT_EQ(FieldAtKey(con.backend, nextKey[i]), steps[i].fieldAfter);
  }
  // Text typed before Esc, Tab or Ctrl-O is dropped, and Enter on the first cell changes nothing,
  // so the record must come out as it went in.
  EXPECT_EQ(SixFields(s), before);
  EXPECT_EQ(SixFields(SavedRecord()), before);
  EXPECT_EQ(con.backend.Count("bell"), 0);
}

TEST_F(SetupScreenTest, FileNameFieldsRefuseABlank) {
  struct Case {
    int field;
    std::string value;
    int bells;
  };
  const Case cases[] = {
      {1, "A B", 0}, {2, "AB", 1}, {3, "A B", 0}, {4, "AB", 1}, {5, "AB", 1}, {6, "A B", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("field " + std::to_string(c.field));
    // Field n is reached from field 1 by n - 1 presses of Down, which leave the fields passed on
    // the way unchanged.
    std::vector<Key> keys(size_t(c.field - 1), Down);
    // Enter is needed to end the text at the cursor. Leaving with F10 straight after typing would
    // keep the tail of the default value.
    keys = Join({keys, Typed("A B"), {Enter, F10}});
    ScriptedConsole con(keys);
    ViewerSettings s = DefaultSettings();

    SetupScreen(s);

    // In a file name field the blank rings the bell and is skipped, while the letters around it
    // are taken, so "A B" becomes "AB".
    EXPECT_EQ(SixFields(s)[size_t(c.field - 1)], c.value);
    EXPECT_EQ(con.backend.Count("bell"), c.bells);
  }
}

TEST_F(SetupScreenTest, DirectoryTakesAtMostThirtyCharacters) {
  ScriptedConsole con(Join({Typed(std::string(31, 'x')), {F10}}));
  ViewerSettings s = DefaultSettings();

  SetupScreen(s);

  // The limit comes from the screen's field, not from the record, where the directory may hold 80
  // characters.
  EXPECT_EQ(s.PictureDir.Str(), std::string(30, 'x'));
  EXPECT_EQ(con.backend.Count("bell"), 1);
  // The 31st character ended the edit, unshown; the next key was read on field 2.
  const ScreenShot& last = con.backend.atKey.back();
  EXPECT_EQ(FieldAtKey(con.backend, con.backend.atKey.size() - 1), 2);
  // Columns 41 to 71: the 30 typed characters and the blank after them, where a 31st would have
  // been drawn.
  EXPECT_EQ(last.Row(9).substr(40, 31), std::string(30, 'x') + " ");
}

TEST_F(SetupScreenTest, F10SavesTheEditsWithTheRestOfTheRecordThatWasRead) {
  uint8_t bytes[SettingsBytes];
  for (int i = 0; i < SettingsBytes; i++) bytes[i] = uint8_t(i * 7 + 3);
  ViewerSettings written = DefaultSettings();
  // The values run from A0h to E5h, all different and none zero, so a reserved block that was
  // cleared or shifted by a save would not compare equal.
  for (int i = 0; i < 70; i++) written.Reserved1[i] = uint8_t(0xA0 + i);
  written.Reserved2[0] = 0x5A;
  written.Reserved2[1] = 0xC3;
  written.ReturnDir.Set("C:\\PICTURES\\OLD");
  written.Notice.Set("a notice from elsewhere");
  EncodeSettings(written, bytes);
  WriteFile(SettingsFileName, std::vector<uint8_t>(bytes, bytes + SettingsBytes));
  ViewerSettings s;
  LoadSettings(s);

  // Each Enter accepts a field and moves to the next. The sixth wraps round to field 1, where F10
  // at once leaves "/pics" as it is.
  ScriptedConsole con(Join({Typed("/pics"),
                            {Enter},
                            Typed("ABC.EXE"),
                            {Enter},
                            Typed("-x"),
                            {Enter},
                            Typed("PLAY.EXE"),
                            {Enter},
                            Typed(".FLI"),
                            {Enter},
                            Typed("-q"),
                            {Enter},
                            {F10}}));
  SetupScreen(s);

  const std::vector<std::string> edits = {"/pics", "ABC.EXE", "-x", "PLAY.EXE", ".FLI", "-q"};
  EXPECT_EQ(SixFields(s), edits);
  ViewerSettings saved = SavedRecord();
  EXPECT_EQ(SixFields(saved), edits);
  // The reserved bytes, return directory and notice have no field on the screen, so they can reach
  // the saved file only by staying in the record from load to save.
  EXPECT_TRUE(std::equal(std::begin(saved.Reserved1), std::end(saved.Reserved1), std::begin(written.Reserved1)));
  EXPECT_TRUE(std::equal(std::begin(saved.Reserved2), std::end(saved.Reserved2), std::begin(written.Reserved2)));
  EXPECT_EQ(saved.ReturnDir.Str(), "C:\\PICTURES\\OLD");
  EXPECT_EQ(saved.Notice.Str(), "a notice from elsewhere");
}

TEST_F(SetupScreenTest, F10AtOnceSavesAndGivesTheScreenBack) {
  ScriptedConsole con({F10});
  TextAttr = 0x4E;
  FillWindow('.');
  WriteAt("the topic menu", 0, 12);
  GotoXY(33, 14);
  // Set after the screen was filled, so the current attribute differs from that of the cells and
  // its restoration is checked on its own.
  TextAttr = 0x2B;
  const ScreenShot before = CurrentScreen();
  const uint16_t windMin = WindMin, windMax = WindMax;
  ViewerSettings s = DefaultSettings();
  const std::vector<std::string> fields = SixFields(s);
  // With no file beforehand, the record read at the end must come from this save, even though
  // nothing was edited.
  ASSERT_FALSE(std::filesystem::exists(SettingsFileName));

  SetupScreen(s);

  ScreenShot after = CurrentScreen();
  EXPECT_TRUE(after.cells == before.cells) << "the screen was not given back cell for cell";
  EXPECT_EQ(after.cursorColumn, before.cursorColumn);
  EXPECT_EQ(after.cursorRow, before.cursorRow);
  EXPECT_EQ(WindMin, windMin);
  EXPECT_EQ(WindMax, windMax);
  EXPECT_EQ(TextAttr, 0x2B);
  EXPECT_EQ(SixFields(SavedRecord()), fields);
}

// A directory of 50 characters can only come from a file written by other means.
TEST_F(SetupScreenTest, TooLongDirectoryIsKeptUnlessTheEditChangesIt) {
  const std::string longDir = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmn";
  ASSERT_EQ(longDir.size(), 50u);
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::string value;
  };
  // The editor gets only the first 30 characters. If they come back unchanged, the 50 stay whole.
  // If they were changed and accepted, the value becomes the editor's text, as with "XY" or "AB".
  // If they were changed and left by another key, the 30 cells are laid over the start and the
  // length stays 50, so "XY" is followed by the old text from its third character.
  const Case cases[] = {
      {"F10 at once", {F10}, longDir},
      {"Tab", {Tab, F10}, longDir},
      {"Esc after typing", Join({Typed("XY"), {Esc, F10}}), longDir},
      {"Enter at the first cell", {Enter, F10}, longDir},
      {"Down without typing", {Down, F10}, longDir},
      {"moving past the end without typing", Join({std::vector<Key>(31, Key::Right), {F10}}), longDir},
      {"typing then Enter takes the typed text", Join({Typed("XY"), {Enter, F10}}), "XY"},
      {"typing then Down lays it over the first cells", Join({Typed("XY"), {Down, F10}}), "XY" + longDir.substr(2)},
      {"typing then F10 lays it over the first cells", Join({Typed("XY"), {F10}}), "XY" + longDir.substr(2)},
      {"Right twice then Enter ends the text at the cursor", {Key::Right, Key::Right, Enter, F10}, "AB"},
      {"typing past the end keeps what the field holds", Join({Typed(std::string(31, 'x')), {F10}}),
       std::string(30, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedConsole con(c.keys);
    ViewerSettings s = DefaultSettings();
    // 50 characters fit the record's 80 but exceed the screen's limit of 30, which is the state
    // these cases need.
    s.PictureDir.Set(longDir);

    SetupScreen(s);

    EXPECT_TRUE(con.backend.Done());
    EXPECT_EQ(s.PictureDir.Str(), c.value);
    EXPECT_EQ(SavedRecord().PictureDir.Str(), c.value);
    // Shown in full: it runs from column 41 of row 9 on into row 10.
    const ScreenShot& first = con.backend.atKey[0];
    // Row 9 has 40 cells from column 41 on, and the other 10 characters fall on columns 1 to 10 of
    // row 10. They stay visible because the label of row 10 starts at column 12 and values are
    // written after the labels.
    EXPECT_EQ(first.Row(9).substr(40) + first.Row(10).substr(0, 10), longDir);
  }
}

}  // namespace
