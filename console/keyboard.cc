/*
 * Edits a length-prefixed string in a one-line overwrite field, and steps a field number round a
 * form. EditField keeps one offset, 0 at the first cell, in step with the screen cursor; a
 * character InCharClass takes goes to both screen and string there, and on acceptance the offset
 * gives the text's length. The text is not drawn on entry, so the caller has it on screen first.
 * The key EditField returns can go on to NextField.
 */
#include "console/keyboard.h"

#include <cstring>

#include "console/console.h"

namespace {

struct CodeRange {
  int first, last;
};

template <size_t N>
constexpr CharClass MakeClass(const CodeRange (&ranges)[N]) {
  CharClass c{};
  // n is an int, so a range ending at 255 still ends the loop; code 65 sets bit 1 of byte 8.
  for (const CodeRange& r : ranges)
    for (int n = r.first; n <= r.last; n++) c.bits[n / 8] = uint8_t(c.bits[n / 8] | (1 << (n % 8)));
  return c;
}

constexpr CodeRange SignedIntegerCodes[] = {{45, 45}, {48, 57}};
constexpr CodeRange SignedDecimalCodes[] = {{45, 46}, {48, 57}};
constexpr CodeRange LetterTextCodes[] = {{32, 32}, {44, 44}, {46, 46}, {65, 90}, {97, 122}};
constexpr CodeRange PlainTextCodes[] = {{32, 32}, {44, 46}, {48, 57}, {65, 90}, {97, 122}};
constexpr CodeRange AnyCharCodes[] = {{0, 255}};
constexpr CodeRange FileNameCodes[] = {{33, 33}, {35, 38}, {40, 41},  {45, 58},   {64, 90},
                                       {92, 92}, {94, 95}, {97, 123}, {125, 126}, {128, 255}};
constexpr CodeRange DigitsWithSeparatorsCodes[] = {{45, 57}};
constexpr CodeRange IdentifierCodes[] = {{48, 57}, {65, 90}, {95, 95}, {97, 122}};

}  // namespace

// The order must follow the class constants, because InCharClass uses the class number as the
// index.
const CharClass CharClasses[9] = {
    CharClass{},
    MakeClass(SignedIntegerCodes),
    MakeClass(SignedDecimalCodes),
    MakeClass(LetterTextCodes),
    MakeClass(PlainTextCodes),
    MakeClass(AnyCharCodes),
    MakeClass(FileNameCodes),
    MakeClass(DigitsWithSeparatorsCodes),
    MakeClass(IdentifierCodes),
};

bool InCharClass(int cls, uint8_t ch) {
  if (cls < 1 || cls > 8) return false;
  return (CharClasses[cls].bits[ch / 8] >> (ch % 8)) & 1;
}

Key EditField(uint8_t* s, uint8_t maxLen, uint8_t column, uint8_t row, int cls) {
  GotoXY(column, row);
  // A text longer than the field is taken as cut to it, so no byte past the field is read.
  const int oldLen = s[0] > maxLen ? maxLen : s[0];
  uint8_t old[256];
  std::memcpy(old + 1, s + 1, size_t(oldLen));
  old[0] = uint8_t(oldLen);
  // Like a string assignment: the length and the characters, the storage beyond kept.
  auto restoreOld = [&] { std::memcpy(s, old, size_t(oldLen) + 1); };

  // With maxLen 5 the cursor may rest at offset 5, behind the last cell; one more step, to 6, ends
  // the edit.
  const int endPos = maxLen + 1;
  int pos = 0;
  Key key = Key::None;
  for (;;) {
    key = ReadTypedKey();
    if (key == Key::Untypable) {
      Bell();
    } else if (!IsExtended(key)) {
      const uint8_t ch = KeyCodeOf(key);
      if (key == Key::Backspace) {
        if (pos >= 1) {
          pos--;
          WriteChar(8);
        } else {
          Bell();
        }
      } else if (key == Key::Tab || key == Key::CtrlO || key == Key::Esc) {
        // Tested before the class, since AnyChar holds the codes of these keys too.
        restoreOld();
        return key;
      } else if (key == Key::Enter) {
        // Steps on like a typed character, to balance the decrement after the loop; the 13 stored
        // here is zeroed or overwritten there.
        pos++;
        if (pos <= maxLen) {
          WriteChar(13);
          s[pos] = 13;
        }
        break;
      } else if (InCharClass(cls, ch)) {
        pos++;
        if (pos <= maxLen) {
          WriteChar(ch);
          s[pos] = ch;
        }
      } else {
        Bell();
      }
    } else if (key == Key::Home) {
      GotoXY(WhereX() - pos, WhereY());
      pos = 0;
    } else if (key == Key::End) {
      GotoXY(WhereX() - pos + oldLen, WhereY());
      pos = oldLen;
    } else if (key == Key::Right) {
      if (pos <= maxLen) {
        pos++;
        GotoXY(WhereX() + 1, WhereY());
      }
    } else if (key == Key::Left) {
      if (pos >= 1) {
        pos--;
        GotoXY(WhereX() - 1, WhereY());
      } else {
        Bell();
      }
    } else {
      // Typed characters stay in s, but s[0] is left as it was: XYZ typed over AB, then Down,
      // reads XY.
      return key;
    }
    if (pos == endPos) break;
  }

  const bool byEnter = key == Key::Enter;
  if (pos == endPos && !byEnter) Bell();
  pos--;
  // Accepted at offset 0, an old text comes back whole, even when cells were typed over before
  // Home.
  if (pos == 0 && oldLen > 0) {
    restoreOld();
    return Key::None;
  }
  s[0] = uint8_t(pos);
  for (int i = pos + 1; i <= maxLen; i++) s[i] = 0;
  // A lone space counts as no text: the length becomes 0 while bytes 1 to maxLen - 1 hold blanks.
  if (s[0] == 1 && s[1] == ' ') {
    for (int i = 1; i <= maxLen - 1; i++) s[i] = ' ';
    s[0] = 0;
  }
  return Key::None;
}

void NextField(Key key, uint8_t& field, uint8_t count) {
  // An int, so a step to 0, or to 256 with a count of 255, is seen before the value goes back into
  // a byte.
  int f = field;
  if (key == Key::Up || key == Key::ShiftTab || key == Key::CtrlO) {
    f--;
    if (f < 1) f = count;
  } else {
    f++;
    if (f > count) f = 1;
  }
  field = uint8_t(f);
}
