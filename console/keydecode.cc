#include "console/keydecode.h"

#include <string>

#include "console/cp437.h"

namespace {

// The keys that terminals send as sequences, with their PC scan codes
// plain, with Shift, with Ctrl and with Alt.
enum SequenceKey { Up, Down, Right, Left, Home, End, PgUp, PgDn, Ins, Del,
                   F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, KeyCount };

constexpr uint8_t ScanCodes[KeyCount][4] = {
    {72, 72, 141, 152},   {80, 80, 145, 160},   {77, 77, 116, 157},   {75, 75, 115, 155},
    {71, 71, 119, 151},   {79, 79, 117, 159},   {73, 73, 132, 153},   {81, 81, 118, 161},
    {82, 82, 146, 162},   {83, 83, 147, 163},   {59, 84, 94, 104},    {60, 85, 95, 105},
    {61, 86, 96, 106},    {62, 87, 97, 107},    {63, 88, 98, 108},    {64, 89, 99, 109},
    {65, 90, 100, 110},   {66, 91, 101, 111},   {67, 92, 102, 112},   {68, 93, 103, 113},
    {133, 135, 137, 139}, {134, 136, 138, 140},
};

// Scan codes of the letter keys a to z, for Alt with a letter.
constexpr uint8_t LetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

constexpr uint8_t AltSScan = 31;
constexpr uint8_t ShiftTabScan = 15;
constexpr uint8_t AltBackspaceScan = 14;

KeyCode Char(uint8_t c) { return {c, false}; }
KeyCode Ext(uint8_t scan) { return {scan, true}; }

// The xterm modifier parameter m: m - 1 holds Shift (1), Alt (2) and Ctrl (4).
KeyCode WithModifier(SequenceKey key, long m) {
  long bits = m >= 1 ? m - 1 : 0;
  int column = (bits & 2) ? 3 : (bits & 4) ? 2 : (bits & 1) ? 1 : 0;
  return Ext(ScanCodes[key][column]);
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
    case 1: case 7: key = Home; return true;
    case 2: key = Ins; return true;
    case 3: key = Del; return true;
    case 4: case 8: key = End; return true;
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
bool SequenceKeyCode(bool ss3, const std::string& params, uint8_t final, KeyCode& out) {
  long v[4];
  int n = 0;
  if (!SplitParams(params, v, n)) return false;
  SequenceKey key;
  if (!ss3 && final == 'Z') {
    out = Ext(ShiftTabScan);
    return true;
  }
  if (ss3 && final == 'M' && params.empty()) {
    out = Char(13);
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

KeyCode AltChar(uint8_t c, bool& known) {
  known = true;
  if (c >= 'a' && c <= 'z') return Ext(LetterScan[c - 'a']);
  if (c >= 'A' && c <= 'Z') return Ext(LetterScan[c - 'A']);
  if (c >= '1' && c <= '9') return Ext(uint8_t(120 + (c - '1')));
  if (c == '0') return Ext(129);
  if (c == '-') return Ext(130);
  if (c == '=') return Ext(131);
  known = false;
  return {};
}

// Parses one key from the front of b[0..n). Returns the bytes it used, or 0 when the bytes are
// the incomplete start of a sequence; with atEnd (no more bytes will come) it never returns 0.
size_t ParseOne(const uint8_t* b, size_t n, bool atEnd, std::vector<KeyCode>& keys) {
  uint8_t c = b[0];
  if (c == 0x1B) {
    if (n == 1) {
      if (!atEnd) return 0;
      keys.push_back(Char(27));
      return 1;
    }
    uint8_t c1 = b[1];
    if (c1 == '[' && n >= 3 && b[2] == '[') {
      // Linux console F1-F5: ESC [ [ A .. E.
      if (n == 3) return atEnd ? 3 : 0;
      if (b[3] >= 'A' && b[3] <= 'E') keys.push_back(Ext(uint8_t(ScanCodes[F1][0] + (b[3] - 'A'))));
      return 4;
    }
    if (c1 == '[' || c1 == 'O') {
      bool ss3 = c1 == 'O';
      std::string params;
      for (size_t i = 2; i < n; i++) {
        uint8_t x = b[i];
        bool digitsOnly = params.find_first_not_of("0123456789;") == std::string::npos;
        if (x == '$' && !ss3 && !params.empty() && digitsOnly) {
          KeyCode k;
          if (SequenceKeyCode(ss3, params, x, k)) keys.push_back(k);
          return i + 1;
        }
        if (x >= 0x20 && x <= 0x3F) {
          params.push_back(char(x));
        } else if (x >= 0x40 && x <= 0x7E) {
          KeyCode k;
          if (SequenceKeyCode(ss3, params, x, k)) keys.push_back(k);
          return i + 1;
        } else {
          // A control or non-ASCII byte cuts the sequence: drop what came, keep the byte.
          return i;
        }
      }
      if (!atEnd) return 0;
      // ESC O alone is Alt with a capital O; any other cut-off sequence is dropped.
      if (ss3 && n == 2) keys.push_back(Ext(LetterScan['o' - 'a']));
      return n;
    }
    if (c1 == 0x09) {
      keys.push_back(Ext(ShiftTabScan));
      return 2;
    }
    if (c1 == 0x7F || c1 == 0x08) {
      keys.push_back(Ext(AltBackspaceScan));
      return 2;
    }
    if (c1 >= 0x20 && c1 <= 0x7E) {
      bool known;
      KeyCode k = AltChar(c1, known);
      if (known) keys.push_back(k);
      return 2;
    }
    // ESC before ESC, another control or a non-ASCII byte: a lone Esc key.
    keys.push_back(Char(27));
    return 1;
  }
  if (c == 0x7F || c == 0x08) {
    keys.push_back(Char(8));
    return 1;
  }
  if (c < 0x80) {
    keys.push_back(Char(c));
    return 1;
  }
  // UTF-8: a typed character maps back to its code page 437 byte; the 8-bit Alt-S
  // (73h + 80h, sent as C3 B3) is Alt-S.
  size_t len = 0;
  char32_t cp = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  } else {
    return 1;
  }
  for (size_t i = 1; i < len; i++) {
    if (i >= n) return atEnd ? n : 0;
    if ((b[i] & 0xC0) != 0x80) return i;
    cp = (cp << 6) | (b[i] & 0x3F);
  }
  if (cp == 0xF3) {
    keys.push_back(Ext(AltSScan));
  } else {
    int ch = Cp437FromCodePoint(cp);
    if (ch > 0 && cp >= 0x80) keys.push_back(Char(uint8_t(ch)));
  }
  return len;
}

// Decodes buffer from the front; what is left incomplete goes back into d.pending.
void DecodeBuffer(KeyDecoder& d, const uint8_t* buf, size_t n, bool atEnd, std::vector<KeyCode>& keys) {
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

void DecodeKeyBytes(KeyDecoder& d, const uint8_t* bytes, size_t count, uint64_t nowMs, std::vector<KeyCode>& keys) {
  if (count == 0) return;
  ExpireKeyBytes(d, nowMs, keys);
  std::vector<uint8_t> buf(d.pending, d.pending + d.pendingCount);
  buf.insert(buf.end(), bytes, bytes + count);
  d.pendingCount = 0;
  DecodeBuffer(d, buf.data(), buf.size(), false, keys);
  d.lastByteMs = nowMs;
}

void ExpireKeyBytes(KeyDecoder& d, uint64_t nowMs, std::vector<KeyCode>& keys) {
  if (KeyWaitRemaining(d, nowMs) != 0) return;
  d.swallowing = false;
  uint8_t buf[sizeof d.pending];
  size_t n = d.pendingCount;
  for (size_t k = 0; k < n; k++) buf[k] = d.pending[k];
  d.pendingCount = 0;
  DecodeBuffer(d, buf, n, true, keys);
}

int KeyWaitRemaining(const KeyDecoder& d, uint64_t nowMs) {
  if (d.pendingCount == 0 && !d.swallowing) return -1;
  uint64_t waited = nowMs >= d.lastByteMs ? nowMs - d.lastByteMs : 0;
  return waited >= EscapeWaitMs ? 0 : int(EscapeWaitMs - waited);
}

void ResetKeyDecoder(KeyDecoder& d) { d = KeyDecoder{}; }
