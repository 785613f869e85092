/*
 * Drives the field editor with scripted keys and compares the returned key, the string's bytes,
 * the bell count, the cursor and the screen with tables of expected values. The character classes
 * are checked first, by themselves, because the editor's cases rely on them. One test starts
 * further back, from UTF-8 bytes, and passes them through the key decoder before the editor sees
 * them. A ScriptedConsole has to exist before any console function is called, since those
 * functions take no console argument.
 */
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/keydecode.h"
#include "console/scripted_backend.h"
#include "console/toolkit.h"
#include "shared/pstring.h"

namespace {

using enum Key;

// The cast keeps bytes from 80h up as codes 128 to 255 where char is signed.
std::vector<Key> Typed(const std::string& text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(CharKey(uint8_t(c)));
  return keys;
}

// Takes a by value, so the caller's list is untouched and a temporary from Typed can be passed
// straight in.
std::vector<Key> Then(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(KeyboardTest, CharClassTablesHoldTheirMembers) {
  struct Case {
    int cls;
    // The size of the whole class, summed from its ranges: PlainText has 1 + 3 + 10 + 26 + 26 =
    // 66.
    int members;
    // Codes the class must take and codes it must refuse, many of them just beyond the end of a
    // range. The AnyChar sample gives its length, 6, because its first byte is NUL and would
    // otherwise end the string at once.
    std::string in, out;
  } cases[] = {
      {SignedInteger, 11, "-0123456789", "+.a "},
      {SignedDecimal, 12, "-.09", "+,a/"},
      {LetterText, 55, " ,.AZaz", "-09_@["},
      {PlainText, 66, " ,-.09AZaz", "_/@!"},
      {AnyChar, 256, std::string("\x00\x07\x1B \x7F\xFF", 6), ""},
      {FileNameChars, 208, "!#$%&()-./09:@AZ\\^_az{}~\x80\xFF", " \"'*+,;<=>?[]`|\x7F\x1F"},
      {DigitsWithSeparators, 13, "-./09", ",:a"},
      {IdentifierChars, 63, "09AZ_az", "-. $"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cls);
    int count = 0;
    // Going through all 256 codes catches a stray member that the samples do not name.
    for (int n = 0; n < 256; n++) count += InCharClass(c.cls, uint8_t(n));
    EXPECT_EQ(count, c.members);
    for (char ch : c.in) EXPECT_TRUE(InCharClass(c.cls, uint8_t(ch))) << int(uint8_t(ch));
    for (char ch : c.out) EXPECT_FALSE(InCharClass(c.cls, uint8_t(ch))) << int(uint8_t(ch));
  }
  // Numbers just outside 1 to 8 must give false without the table being indexed; 9 would be past
  // its end.
  EXPECT_FALSE(InCharClass(0, 'a'));
  EXPECT_FALSE(InCharClass(9, 'a'));
}

TEST(KeyboardTest, CharClassBitLayout) {
  // SignedInteger: 45 is bit 5 of byte 5; 48-55 fill byte 6; 56, 57 are bits 0, 1 of byte 7.
  const CharClass& c = CharClasses[SignedInteger];
  EXPECT_EQ(c.bits[5], 0x20);
  EXPECT_EQ(c.bits[6], 0xFF);
  EXPECT_EQ(c.bits[7], 0x03);
  // Bytes next to the filled ones and at both ends of the set, where a range running too far or a
  // wrong byte index would show.
  for (int i : {0, 1, 2, 3, 4, 8, 31}) EXPECT_EQ(c.bits[i], 0) << i;
  for (int i = 0; i < 32; i++) EXPECT_EQ(CharClasses[0].bits[i], 0);
}

TEST(KeyboardTest, ReadKeyExtended) {
  // The second F1 is for the half-read case below; the Enter after it shows that no part of that
  // F1 is left over.
  ScriptedConsole con({Key::F1, Enter, CtrlO, ShiftTab, Key::F1, Enter});
  EXPECT_EQ(ReadKeyExtended(), Key::F1);
  EXPECT_EQ(ReadKeyExtended(), Enter);
  EXPECT_EQ(ReadKeyExtended(), CtrlO);
  EXPECT_EQ(ReadKeyExtended(), ShiftTab);
  // After ReadKey gave the 0 of an extended key, the next key read is that key whole.
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKeyExtended(), Key::F1);
  EXPECT_EQ(ReadKeyExtended(), Enter);
}

// A field at column 10 of row 5, its text written once before the edit as the callers do.
TEST(KeyboardTest, EditField) {
  // One zero byte, given by count because a string made from the literal "\0" would be empty. It
  // ends the expected storage of the lone-space cases: in a field of 6, bytes 1 to 5 are blanks
  // and byte 6 is zero.
  const std::string z1(1, '\0');
  struct Case {
    const char* name;
    std::string initial;
    int maxLen;
    int cls;
    std::vector<Key> keys;
    Key result;
    std::string text;
    std::string storage;  // bytes 1 to maxLen afterwards; empty: not checked
    // Counts refusals and the bell at a full field, and also a character 7 that is echoed: the
    // last case expects one bell though AnyChar takes the 7.
    int bells;
    // Enter echoes a carriage return, which leaves column 1. In a full field of five the final key
    // echoes nothing, so the cursor stays at 10 + 5 = 15.
    int cursorX;         // WhereX afterwards; 0: not checked
    std::string screen;  // screen columns 10 to 9 + maxLen afterwards; empty: not checked
  } cases[] = {
      {"Enter at once keeps the text",
       "HELLO",
       10,
       PlainText,
       {Enter},
       Key::None,
       "HELLO",
       std::string("HELLO") + std::string(5, '\0'),
       0,
       1,
       "HELLO     "},
      {"End, Enter keeps the text",
       "HELLO",
       10,
       PlainText,
       {End, Enter},
       Key::None,
       "HELLO",
       std::string("HELLO") + std::string(5, '\0'),
       0,
       1,
       ""},
      {"the text ends at the cursor; the field is not redrawn",
       "HELLO",
       10,
       PlainText,
       {Right, Right, Enter},
       Key::None,
       "HE",
       std::string("HE") + std::string(8, '\0'),
       0,
       1,
       "HELLO     "},
      {"empty field, Enter", "", 10, PlainText, {Enter}, Key::None, "", std::string(10, '\0'), 0, 1, ""},
      {"typing over replaces cell by cell", "HELLO", 10, PlainText, Then(Typed("J"), {End, Enter}), Key::None, "JELLO",
       std::string("JELLO") + std::string(5, '\0'), 0, 1, "JELLO     "},
      {"a sixth character ends a field of five", "", 5, PlainText, Typed("abcdef"), Key::None, "abcde", "abcde", 1, 15,
       "abcde"},
      {"Enter after the last cell: no bell", "", 5, PlainText, Then(Typed("abcde"), {Enter}), Key::None, "abcde",
       "abcde", 0, 15, ""},
      {"Right at offset 5 ends a field of five", "", 5, PlainText, Then(Typed("abcde"), {Right}), Key::None, "abcde",
       "abcde", 1, 0, ""},
      {"Tab gives the entry text back", "AB", 5, PlainText, Then(Typed("XYZ"), {Tab}), Tab, "AB", "", 0, 0, "XYZ  "},
      {"Down keeps the entry length over what was typed", "AB", 5, PlainText, Then(Typed("XYZ"), {Down}), Down, "XY",
       "XYZ" + std::string(2, '\0'), 0, 13, ""},
      {"Up", "ABCDE", 10, PlainText, Then(Typed("XY"), {Up}), Up, "XYCDE", "", 0, 0, ""},
      {"Esc gives the entry text back", "AB", 5, AnyChar, Then(Typed("X"), {Esc}), Esc, "AB", "", 0, 0, ""},
      {"Ctrl+O gives the entry text back", "AB", 5, AnyChar, Then(Typed("X"), {CtrlO}), CtrlO, "AB", "", 0, 0, ""},
      {"Shift+Tab keeps what was typed", "AB", 5, AnyChar, Then(Typed("X"), {ShiftTab}), ShiftTab, "XB", "", 0, 0, ""},
      {"F10 returns its scan code", "AB", 5, PlainText, {F10}, F10, "AB", "", 0, 0, ""},
      {"a single space empties the field",
       "",
       6,
       PlainText,
       {CharKey(' '), Enter},
       Key::None,
       "",
       std::string(5, ' ') + z1,
       0,
       0,
       ""},
      {"a space over a text also empties it",
       "HELLO",
       6,
       PlainText,
       {CharKey(' '), Enter},
       Key::None,
       "",
       std::string(5, ' ') + z1,
       0,
       0,
       ""},
      {"a character outside the class rings", "", 5, SignedInteger, Then(Typed("1a2"), {Enter}), Key::None, "12", "", 1,
       0, "12   "},
      {"Backspace moves back, erases nothing",
       "AB",
       5,
       AnyChar,
       {CharKey('X'), Backspace, CharKey('Y'), Enter},
       Key::None,
       "Y",
       std::string("Y") + std::string(4, '\0'),
       0,
       0,
       "YB   "},
      {"Backspace and Left at the first cell ring",
       "AB",
       5,
       PlainText,
       {Backspace, Left, End, Enter},
       Key::None,
       "AB",
       "",
       2,
       0,
       ""},
      {"Home goes back to the first cell", "HELLO", 10, PlainText, Then(Typed("XY"), {Home, CharKey('Z'), Enter}),
       Key::None, "Z", std::string("Z") + std::string(9, '\0'), 0, 0, "ZYLLO     "},
      {"Left moves back a cell",
       "HELLO",
       10,
       PlainText,
       {Right, Right, Right, Left, Enter},
       Key::None,
       "HE",
       "",
       0,
       0,
       ""},
      {"a control character in an AnyChar field acts on the console",
       "",
       5,
       AnyChar,
       {CharKey(7), Enter},
       Key::None,
       "\x07",
       "",
       1,
       0,
       "     "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedConsole con(c.keys);
    // Has room for the largest maxLen in the table, 10; the editor may write every byte up to
    // maxLen, whatever the text's length.
    PString<20> s;
    s.Set(c.initial);
    WriteAt(s.Str(), 10, 5);
    Key result = EditField(s.b, uint8_t(c.maxLen), 10, 5, c.cls);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(s.Str(), c.text);
    if (!c.storage.empty()) {
      // Reads by maxLen and not by the string's length, so what lies behind the text is compared
      // too: after Down the length is 2, yet the bytes are XYZ and two zeros.
      EXPECT_EQ(std::string(reinterpret_cast<char*>(s.b + 1), size_t(c.maxLen)), c.storage);
    }
    EXPECT_EQ(con.backend.Count("bell"), c.bells);
    // Columns count from 1, so 0 is free to mean not checked.
    if (c.cursorX) {
      EXPECT_EQ(WhereX(), c.cursorX);
    }
    if (!c.screen.empty()) {
      // Column 10 is index 9 of the row. The screen can differ from the text: HELLO cut to HE
      // still shows HELLO.
      EXPECT_EQ(CurrentScreen().Row(5).substr(9, size_t(c.maxLen)), c.screen);
    }
    // A key left in the script would mean the edit ended too early; for abcdef in a field of five,
    // the f must be read, though it is not stored.
    EXPECT_TRUE(con.backend.Done());
  }
}

// Characters typed at a UTF-8 terminal, as the terminal's bytes come decoded, then Enter: a field
// gets every character its class takes, the glyph of a control byte among them, and a glyph never
// acts as the key its byte would be.
TEST(KeyboardTest, TypedCharactersReachTheFieldsWhoseClassTakesThem) {
  struct Case {
    const char* typed;
    int cls;
    std::string text;
    // A bell comes about in two ways. The section sign arrives as character 15h and is refused by
    // the class, so AnyChar takes it and PlainText rings; the euro sign arrives as Key::Untypable
    // and rings in every class.
    int bells;
  } cases[] = {
      {"\u00a7\u00b6", AnyChar, "\x15\x14", 0},  // section and pilcrow: 15h and 14h
      {"\u00a7\u00b6", FileNameChars, "", 2},
      {"\u00a7\u00b6", PlainText, "", 2},
      {"a\u263ab\u2302", AnyChar,
       "a\x01"
       "b\x7f",
       0},
      {"\u00f3", AnyChar, "\xa2", 0},  // o acute is A2h, not Alt-S (which would end the edit)
      {"\u00f3", FileNameChars, "\xa2", 0},
      {"\u00f3", LetterText, "", 1},
      // The glyphs of 0Dh 1Bh 08h 09h 0Fh 1Ah, bytes that are keys of their own: not stored, the bell for each.
      {"x\u266a\u2190\u25d8\u25cb\u263c\u2192y", AnyChar, "xy", 6},
      {"\u00e9t\u00e9", FileNameChars, "\x82t\x82", 0},
      // Characters code page 437 has no byte for ring the bell and are not stored.
      {"a\u20acb\u4e2d", AnyChar, "ab", 2},  // the euro sign, a CJK character
      {"\u20ac", FileNameChars, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.typed << " in class " << c.cls);
    KeyDecoder d;
    std::vector<KeyEvent> events;
    const std::string bytes = c.typed;
    // All bytes come in one call at time 1000, so each multi-byte character is complete when it is
    // decoded.
    DecodeKeyBytes(d, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 1000, events);
    // Does nothing after whole characters, since none of their bytes are pending. Had a sample
    // ended in the middle of a character, this is the moment its wait would run out and the rest
    // be dropped.
    ExpireKeyBytes(d, 1000 + SequenceWaitMs, events);
    std::vector<Key> keys;
    for (const KeyEvent& e : events) keys.push_back(e.key);
    // Added after decoding, so it is the one Enter in the script; one made from a glyph would end
    // the edit early and leave keys unread.
    keys.push_back(Enter);
    ScriptedConsole con(keys);
    PString<20> s;
    EXPECT_EQ(EditField(s.b, 10, 10, 5, c.cls), Key::None);
    EXPECT_EQ(s.Str(), c.text);
    EXPECT_EQ(con.backend.Count("bell"), c.bells);
    EXPECT_TRUE(con.backend.Done());
  }
}

TEST(KeyboardTest, EditFieldCursorFollowsTheOffset) {
  // The offsets before each key are 0, 1, 2, 3, 2, 0 and 3. End goes to the length on entry, 3,
  // and not to the field's width of 10; Esc then ends the edit, so there are seven snapshots.
  ScriptedConsole con({CharKey('a'), Right, Right, Left, Home, End, Esc});
  PString<10> s;
  s.Set("abc");
  EditField(s.b, 10, 20, 3, PlainText);
  // The screen before each key: the cursor at column 20 + offset of row 3 (0-based 19 + offset, 2).
  const int expected[] = {19, 20, 21, 22, 21, 19, 22};
  // An ASSERT, because the loop below indexes seven entries and must not run when there are fewer.
  ASSERT_EQ(con.backend.atKey.size(), 7u);
  for (int i = 0; i < 7; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(con.backend.atKey[i].cursorColumn, expected[i]);
    EXPECT_EQ(con.backend.atKey[i].cursorRow, 2);
  }
}

// With six fields, going back from 1 gives 6 and going on from 6 gives 1. Key::None, which
// EditField returns for an accepted text, moves on. So does Esc, so a caller that wants to leave
// the form on Esc must test for it before calling NextField.
TEST(KeyboardTest, NextField) {
  struct Case {
    Key key;
    uint8_t field, expected;
  } cases[] = {
      {Up, 1, 6},   {Up, 4, 3},  {CtrlO, 1, 6},     {CtrlO, 4, 3}, {ShiftTab, 1, 6}, {ShiftTab, 4, 3},
      {Down, 6, 1}, {Tab, 6, 1}, {Key::None, 3, 4}, {Esc, 3, 4},   {F10, 2, 3},      {Down, 1, 2},
  };
  for (const Case& c : cases) {
    // The casts print numbers; a uint8_t would be streamed as a character.
    SCOPED_TRACE(testing::Message() << "key " << int(c.key) << " field " << int(c.field));
    // NextField writes through its reference, so it gets a copy and the const case keeps its
    // starting field.
    uint8_t field = c.field;
    NextField(c.key, field, 6);
    EXPECT_EQ(field, c.expected);
  }
}

}  // namespace
