#include "console/keydecode.h"

#include <cstring>
#include <string>

#include "text/cp437.h"
#include "text/utf8.h"

namespace {

// The keys that terminals send as sequences, and what each is plain, with Shift,
// with Ctrl and with Alt.
enum SequenceKey {
  Up,
  Down,
  Right,
  Left,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  KeyCount
};

constexpr Key SequenceKeys[KeyCount][4] = {
    {Key::Up, Key::Up, Key::CtrlUp, Key::AltUp},
    {Key::Down, Key::Down, Key::CtrlDown, Key::AltDown},
    {Key::Right, Key::Right, Key::CtrlRight, Key::AltRight},
    {Key::Left, Key::Left, Key::CtrlLeft, Key::AltLeft},
    {Key::Home, Key::Home, Key::CtrlHome, Key::AltHome},
    {Key::End, Key::End, Key::CtrlEnd, Key::AltEnd},
    {Key::PgUp, Key::PgUp, Key::CtrlPgUp, Key::AltPgUp},
    {Key::PgDn, Key::PgDn, Key::CtrlPgDn, Key::AltPgDn},
    {Key::Ins, Key::Ins, Key::CtrlIns, Key::AltIns},
    {Key::Del, Key::Del, Key::CtrlDel, Key::AltDel},
    {Key::F1, Key::ShiftF1, Key::CtrlF1, Key::AltF1},
    {Key::F2, Key::ShiftF2, Key::CtrlF2, Key::AltF2},
    {Key::F3, Key::ShiftF3, Key::CtrlF3, Key::AltF3},
    {Key::F4, Key::ShiftF4, Key::CtrlF4, Key::AltF4},
    {Key::F5, Key::ShiftF5, Key::CtrlF5, Key::AltF5},
    {Key::F6, Key::ShiftF6, Key::CtrlF6, Key::AltF6},
    {Key::F7, Key::ShiftF7, Key::CtrlF7, Key::AltF7},
    {Key::F8, Key::ShiftF8, Key::CtrlF8, Key::AltF8},
    {Key::F9, Key::ShiftF9, Key::CtrlF9, Key::AltF9},
    {Key::F10, Key::ShiftF10, Key::CtrlF10, Key::AltF10},
    {Key::F11, Key::ShiftF11, Key::CtrlF11, Key::AltF11},
    {Key::F12, Key::ShiftF12, Key::CtrlF12, Key::AltF12},
};

// Alt with the letters a to z.
constexpr Key AltLetters[26] = {
    Key::AltA, Key::AltB, Key::AltC, Key::AltD, Key::AltE, Key::AltF, Key::AltG, Key::AltH, Key::AltI,
    Key::AltJ, Key::AltK, Key::AltL, Key::AltM, Key::AltN, Key::AltO, Key::AltP, Key::AltQ, Key::AltR,
    Key::AltS, Key::AltT, Key::AltU, Key::AltV, Key::AltW, Key::AltX, Key::AltY, Key::AltZ,
};
// Alt with the digits 1 to 9 and 0, the order of the keyboard's top row.
constexpr Key AltDigits[10] = {Key::Alt1, Key::Alt2, Key::Alt3, Key::Alt4, Key::Alt5,
                               Key::Alt6, Key::Alt7, Key::Alt8, Key::Alt9, Key::Alt0};
// Linux console F1-F5: ESC [ [ A .. E.
constexpr Key LinuxConsoleF[5] = {Key::F1, Key::F2, Key::F3, Key::F4, Key::F5};

// The xterm modifier parameter m: m - 1 holds Shift (1), Alt (2) and Ctrl (4).
Key WithModifier(SequenceKey key, long m) {
  long bits = m >= 1 ? m - 1 : 0;
  int column = (bits & 2) ? 3 : (bits & 4) ? 2 : (bits & 1) ? 1 : 0;
  return SequenceKeys[key][column];
}

// The numbers of a parameter string "n;m"; false when it holds anything but digits and ';'.
bool SplitParams(const std::string& p, long* values, int& count) {
  count = 0;
  long value = 0;
  bool any = false;
  for (char c : p) {
    if (c >= '0' && c <= '9') {
      if (value < 100000) value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      if (count == 4) return false;
      values[count++] = any ? value : -1;
      value = 0;
      any = false;
    } else {
      return false;
    }
  }
  if (count == 4) return false;
  values[count++] = any ? value : -1;
  return true;
}

bool TildeKey(long n, SequenceKey& key) {
  switch (n) {
    case 1:
    case 7: key = Home; return true;
    case 2: key = Ins; return true;
    case 3: key = Del; return true;
    case 4:
    case 8: key = End; return true;
    case 5: key = PgUp; return true;
    case 6: key = PgDn; return true;
    case 11: key = F1; return true;
    case 12: key = F2; return true;
    case 13: key = F3; return true;
    case 14: key = F4; return true;
    case 15: key = F5; return true;
    case 17: key = F6; return true;
    case 18: key = F7; return true;
    case 19: key = F8; return true;
    case 20: key = F9; return true;
    case 21: key = F10; return true;
    case 23: key = F11; return true;
    case 24: key = F12; return true;
    default: return false;
  }
}

bool LetterKey(uint8_t final, SequenceKey& key) {
  switch (final) {
    case 'A': key = Up; return true;
    case 'B': key = Down; return true;
    case 'C': key = Right; return true;
    case 'D': key = Left; return true;
    case 'H': key = Home; return true;
    case 'F': key = End; return true;
    case 'P': key = F1; return true;
    case 'Q': key = F2; return true;
    case 'R': key = F3; return true;
    case 'S': key = F4; return true;
    default: return false;
  }
}

// The key of a complete CSI (ss3 false) or SS3 sequence; false when it names none.
bool SequenceKeyCode(bool ss3, const std::string& params, uint8_t final, Key& out) {
  long v[4];
  int n = 0;
  if (!SplitParams(params, v, n)) return false;
  SequenceKey key;
  if (!ss3 && final == 'Z') {
    out = Key::ShiftTab;
    return true;
  }
  if (ss3 && final == 'M' && params.empty()) {
    out = Key::Enter;
    return true;
  }
  if (!ss3 && (final == '~' || final == '^' || final == '$' || final == '@')) {
    if (!TildeKey(v[0], key) || n > 2) return false;
    long m = n == 2 ? v[1] : 1;
    if (final == '^') m = 5;
    if (final == '$') m = 2;
    if (final == '@') m = 6;
    out = WithModifier(key, m);
    return true;
  }
  if (final >= 'a' && final <= 'd' && params.empty()) {
    // rxvt: CSI a-d are Shift with an arrow, SS3 a-d Ctrl with one.
    constexpr SequenceKey arrows[4] = {Up, Down, Right, Left};
    out = WithModifier(arrows[final - 'a'], ss3 ? 5 : 2);
    return true;
  }
  if (LetterKey(final, key)) {
    long m = 1;
    if (n == 2) {
      if (v[0] != 1 && v[0] != -1) return false;
      m = v[1];
    } else if (n == 1 && v[0] != -1) {
      m = v[0];
    } else if (n > 2) {
      return false;
    }
    out = WithModifier(key, m);
    return true;
  }
  return false;
}

// An SGR mouse report "<b;x;y" ending in M (press) or m (release); false for motion,
// sideways wheel steps and anything malformed, which are dropped.
bool SgrMouseReport(const std::string& params, bool press, MouseEvent& m) {
  long v[4];
  int n = 0;
  if (!SplitParams(params.substr(1), v, n) || n != 3 || v[0] < 0 || v[1] < 1 || v[2] < 1) return false;
  const long b = v[0];
  if (b & 32) return false;
  if (b & 64) {
    if (!press || (b & 3) > 1) return false;
    m.button = (b & 3) == 0 ? MouseButton::WheelUp : MouseButton::WheelDown;
  } else {
    constexpr MouseButton buttons[3] = {MouseButton::Left, MouseButton::Middle, MouseButton::Right};
    if ((b & 3) == 3) return false;
    m.button = buttons[b & 3];
  }
  m.pressed = press;
  m.column = int(v[1]);
  m.row = int(v[2]);
  return true;
}

// The control bytes that act as keys (Backspace, Tab, Enter, Ctrl-O, Ctrl-Z, Esc) rather than as
// the characters a field takes.
bool IsKeyOfItsOwn(uint8_t c) {
  return c == uint8_t(Key::Backspace) || c == uint8_t(Key::Tab) || c == uint8_t(Key::Enter) ||
         c == uint8_t(Key::CtrlO) || c == uint8_t(Key::CtrlZ) || c == uint8_t(Key::Esc);
}

bool AltChar(uint8_t c, Key& key) {
  if (c >= 'a' && c <= 'z')
    key = AltLetters[c - 'a'];
  else if (c >= 'A' && c <= 'Z')
    key = AltLetters[c - 'A'];
  else if (c >= '1' && c <= '9')
    key = AltDigits[c - '1'];
  else if (c == '0')
    key = Key::Alt0;
  else if (c == '-')
    key = Key::AltMinus;
  else if (c == '=')
    key = Key::AltEquals;
  else
    return false;
  return true;
}

// Parses one key from the front of b[0..n). Returns the bytes it used, or 0 when the bytes are
// the incomplete start of a sequence; with atEnd (no more bytes will come) it never returns 0.
size_t ParseOne(const uint8_t* b, size_t n, bool atEnd, std::vector<KeyEvent>& keys) {
  uint8_t c = b[0];
  if (c == 0x1B) {
    if (n == 1) {
      if (!atEnd) return 0;
      keys.push_back(Key::Esc);
      return 1;
    }
    uint8_t c1 = b[1];
    if (c1 == '[' && n >= 3 && b[2] == '[') {
      // Linux console F1-F5: ESC [ [ A .. E.
      if (n == 3) return atEnd ? 3 : 0;
      if (b[3] >= 'A' && b[3] <= 'E') keys.push_back(LinuxConsoleF[b[3] - 'A']);
      return 4;
    }
    if (c1 == '[' || c1 == 'O') {
      bool ss3 = c1 == 'O';
      std::string params;
      for (size_t i = 2; i < n; i++) {
        uint8_t x = b[i];
        if (x == 'M' && !ss3 && params.empty()) {
          // An old-style mouse report: three raw bytes follow, any values; all dropped.
          if (n < i + 4) return atEnd ? n : 0;
          return i + 4;
        }
        if ((x == 'M' || x == 'm') && !ss3 && !params.empty() && params[0] == '<') {
          MouseEvent m;
          if (SgrMouseReport(params, x == 'M', m)) keys.push_back({Key::Mouse, m});
          return i + 1;
        }
        bool digitsOnly = params.find_first_not_of("0123456789;") == std::string::npos;
        if (x == '$' && !ss3 && !params.empty() && digitsOnly) {
          Key k;
          if (SequenceKeyCode(ss3, params, x, k)) keys.push_back(k);
          return i + 1;
        }
        if (x >= 0x20 && x <= 0x3F) {
          params.push_back(char(x));
        } else if (x >= 0x40 && x <= 0x7E) {
          Key k;
          if (SequenceKeyCode(ss3, params, x, k)) keys.push_back(k);
          return i + 1;
        } else {
          // A control or non-ASCII byte cuts the sequence: drop what came, keep the byte.
          return i;
        }
      }
      if (!atEnd) return 0;
      // ESC O alone is Alt with a capital O; any other cut-off sequence is dropped.
      if (ss3 && n == 2) keys.push_back(Key::AltO);
      return n;
    }
    if (c1 == 0x09) {
      keys.push_back(Key::ShiftTab);
      return 2;
    }
    if (c1 == 0x7F || c1 == 0x08) {
      keys.push_back(Key::AltBackspace);
      return 2;
    }
    if (c1 >= 0x20 && c1 <= 0x7E) {
      Key k;
      if (AltChar(c1, k)) keys.push_back(k);
      return 2;
    }
    // ESC before ESC, another control or a non-ASCII byte: a lone Esc key.
    keys.push_back(Key::Esc);
    return 1;
  }
  if (c == 0x7F || c == 0x08) {
    keys.push_back(Key::Backspace);
    return 1;
  }
  if (c == 0x00) {
    // Ctrl-Space, Ctrl-@ and Ctrl-2 send NUL; the PC gives Ctrl-2 as an extended key.
    keys.push_back(Key::Ctrl2);
    return 1;
  }
  if (c < 0x80) {
    keys.push_back(CharKey(c));
    return 1;
  }
  // UTF-8: a typed character is always a character, its code page 437 byte (never a key with Alt,
  // though "ó" is 73h + 80h, what an 8-bit Alt-S would send).
  const Utf8Char u = DecodeUtf8(std::string_view(reinterpret_cast<const char*>(b), n));
  if (u.status == Utf8Char::Short) return atEnd ? n : 0;
  if (u.status == Utf8Char::Bad) return u.length;
  int ch = Cp437FromCodePoint(u.codePoint);
  // The glyph of a control byte (a typed "§" or "¶") types that byte, unless the byte is a key of
  // its own: a pasted arrow or note must not turn into Esc, Enter or another such key.
  if (ch > 0 && ch <= 0xFE && u.codePoint >= 0x80 && !IsKeyOfItsOwn(uint8_t(ch))) {
    keys.push_back(CharKey(uint8_t(ch)));
  } else {
    // A character code page 437 has no byte for, or one typing never gives (a key's glyph, FFh), is told,
    // so that a field can ring the bell for it.
    keys.push_back(Key::Untypable);
  }
  return u.length;
}

// Decodes buffer from the front; what is left incomplete goes back into d.pending.
void DecodeBuffer(KeyDecoder& d, const uint8_t* buf, size_t n, bool atEnd, std::vector<KeyEvent>& keys) {
  size_t i = 0;
  while (i < n) {
    if (d.swallowing) {
      uint8_t x = buf[i];
      if (x >= 0x20 && x <= 0x3F) {
        i++;
        continue;
      }
      d.swallowing = false;
      if (x >= 0x40 && x <= 0x7E) {
        i++;
        continue;
      }
    }
    size_t used = ParseOne(buf + i, n - i, atEnd, keys);
    if (used == 0) break;
    i += used;
  }
  size_t rest = n - i;
  if (rest > sizeof d.pending) {
    // Only a control sequence grows this long: drop it up to its final byte.
    d.swallowing = true;
    rest = 0;
  }
  for (size_t k = 0; k < rest; k++) d.pending[k] = buf[i + k];
  d.pendingCount = uint8_t(rest);
}

}  // namespace

void DecodeKeyBytes(KeyDecoder& d, const uint8_t* bytes, size_t count, uint64_t nowMs, std::vector<KeyEvent>& keys) {
  if (count == 0) return;
  const bool quietBefore = d.pendingCount == 0 && !d.swallowing && (!d.anyBytes || nowMs >= d.lastByteMs + StreamGapMs);
  uint8_t buf[sizeof d.pending + 512];
  size_t off = 0;
  while (off < count) {
    // Decoded in slices, each behind what is still waiting, so no allocation is needed.
    size_t take = count - off < 512 ? count - off : 512;
    size_t n = d.pendingCount;
    std::memcpy(buf, d.pending, n);
    std::memcpy(buf + n, bytes + off, take);
    d.pendingCount = 0;
    DecodeBuffer(d, buf, n + take, false, keys);
    off += take;
  }
  d.lastByteMs = nowMs;
  d.anyBytes = true;
  const bool loneEsc = d.pendingCount == 1 && d.pending[0] == 0x1B && !d.swallowing;
  d.waitMs = loneEsc && count == 1 && quietBefore ? EscapeWaitMs : SequenceWaitMs;
}

void ExpireKeyBytes(KeyDecoder& d, uint64_t nowMs, std::vector<KeyEvent>& keys) {
  if (KeyWaitRemaining(d, nowMs) != 0) return;
  d.swallowing = false;
  uint8_t buf[sizeof d.pending];
  size_t n = d.pendingCount;
  std::memcpy(buf, d.pending, n);
  d.pendingCount = 0;
  DecodeBuffer(d, buf, n, true, keys);
}

int KeyWaitRemaining(const KeyDecoder& d, uint64_t nowMs) {
  if (d.pendingCount == 0 && !d.swallowing) return -1;
  uint64_t waited = nowMs >= d.lastByteMs ? nowMs - d.lastByteMs : 0;
  return waited >= d.waitMs ? 0 : int(d.waitMs - waited);
}

void ResetKeyDecoder(KeyDecoder& d) { d = KeyDecoder{}; }
