// The keys of the keyboard by name. A key with a character code has that code as
// its value (0 to 255); a key with only a scan code has ExtendedKeyBit plus the scan code.
// Mouse stands for a mouse report, which comes with a MouseEvent.
#pragma once

#include <cstdint>

constexpr uint16_t ExtendedKeyBit = 0x100;

enum class Key : uint16_t {
  // Accepted edit (EditField's result when no key ended it).
  None = 0,

  // Keys with a character code.
  Backspace = 8,
  Tab = 9,
  Enter = 13,
  CtrlO = 15,
  CtrlZ = 26,
  Esc = 27,
  Space = 32,
  Slash = 47,
  Question = 63,
  CapitalN = 78,
  LeftBracket = 91,
  RightBracket = 93,
  SmallN = 110,

  // Keys with only a scan code.
  Ctrl2 = ExtendedKeyBit | 3,
  AltBackspace = ExtendedKeyBit | 14,
  ShiftTab = ExtendedKeyBit | 15,
  AltQ = ExtendedKeyBit | 16,
  AltW,
  AltE,
  AltR,
  AltT,
  AltY,
  AltU,
  AltI,
  AltO,
  AltP,
  AltA = ExtendedKeyBit | 30,
  AltS,
  AltD,
  AltF,
  AltG,
  AltH,
  AltJ,
  AltK,
  AltL,
  AltZ = ExtendedKeyBit | 44,
  AltX,
  AltC,
  AltV,
  AltB,
  AltN,
  AltM,
  F1 = ExtendedKeyBit | 59,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  Home = ExtendedKeyBit | 71,
  Up = ExtendedKeyBit | 72,
  PgUp = ExtendedKeyBit | 73,
  Left = ExtendedKeyBit | 75,
  Right = ExtendedKeyBit | 77,
  End = ExtendedKeyBit | 79,
  Down = ExtendedKeyBit | 80,
  PgDn = ExtendedKeyBit | 81,
  Ins = ExtendedKeyBit | 82,
  Del = ExtendedKeyBit | 83,
  ShiftF1 = ExtendedKeyBit | 84,
  ShiftF2,
  ShiftF3,
  ShiftF4,
  ShiftF5,
  ShiftF6,
  ShiftF7,
  ShiftF8,
  ShiftF9,
  ShiftF10,
  CtrlF1 = ExtendedKeyBit | 94,
  CtrlF2,
  CtrlF3,
  CtrlF4,
  CtrlF5,
  CtrlF6,
  CtrlF7,
  CtrlF8,
  CtrlF9,
  CtrlF10,
  AltF1 = ExtendedKeyBit | 104,
  AltF2,
  AltF3,
  AltF4,
  AltF5,
  AltF6,
  AltF7,
  AltF8,
  AltF9,
  AltF10,
  CtrlLeft = ExtendedKeyBit | 115,
  CtrlRight = ExtendedKeyBit | 116,
  CtrlEnd = ExtendedKeyBit | 117,
  CtrlPgDn = ExtendedKeyBit | 118,
  CtrlHome = ExtendedKeyBit | 119,
  Alt1 = ExtendedKeyBit | 120,
  Alt2,
  Alt3,
  Alt4,
  Alt5,
  Alt6,
  Alt7,
  Alt8,
  Alt9,
  Alt0,
  AltMinus = ExtendedKeyBit | 130,
  AltEquals = ExtendedKeyBit | 131,
  CtrlPgUp = ExtendedKeyBit | 132,
  F11 = ExtendedKeyBit | 133,
  F12,
  ShiftF11 = ExtendedKeyBit | 135,
  ShiftF12,
  CtrlF11 = ExtendedKeyBit | 137,
  CtrlF12,
  AltF11 = ExtendedKeyBit | 139,
  AltF12,
  CtrlUp = ExtendedKeyBit | 141,
  CtrlDown = ExtendedKeyBit | 145,
  CtrlIns = ExtendedKeyBit | 146,
  CtrlDel = ExtendedKeyBit | 147,
  AltHome = ExtendedKeyBit | 151,
  AltUp = ExtendedKeyBit | 152,
  AltPgUp = ExtendedKeyBit | 153,
  AltLeft = ExtendedKeyBit | 155,
  AltRight = ExtendedKeyBit | 157,
  AltEnd = ExtendedKeyBit | 159,
  AltDown = ExtendedKeyBit | 160,
  AltPgDn = ExtendedKeyBit | 161,
  AltIns = ExtendedKeyBit | 162,
  AltDel = ExtendedKeyBit | 163,

  // A mouse report (neither a character nor a scan code).
  Mouse = 0x200,
  // A character typed that has no code page 437 byte to give (neither a character nor a scan code).
  Untypable = 0x201,
};

enum class MouseButton : uint8_t { Left, Middle, Right, WheelUp, WheelDown };

// One mouse report: a button pressed or let go, or a wheel step, at a terminal cell.
struct MouseEvent {
  MouseButton button = MouseButton::Left;
  bool pressed = true;  // false: the button was let go (a wheel step is always a press)
  int column = 0;       // 1-based terminal cell, which is the screen cell; may lie beyond 80 x 25
  int row = 0;

  bool operator==(const MouseEvent&) const = default;
};

// A decoded key, with its report when it is Key::Mouse.
struct KeyEvent {
  constexpr KeyEvent(Key k = Key::None, MouseEvent m = {}) : key(k), mouse(m) {}
  Key key;
  MouseEvent mouse;

  bool operator==(const KeyEvent&) const = default;
};

// The key whose character code is ch.
constexpr Key CharKey(uint8_t ch) { return Key(ch); }
// The key that has only the scan code scan.
constexpr Key ExtKey(uint8_t scan) { return Key(ExtendedKeyBit | scan); }
// True for a key with only a scan code.
constexpr bool IsExtended(Key k) { return (uint16_t(k) & ExtendedKeyBit) != 0; }
// A key's character code, or its scan code for an extended key.
constexpr uint8_t KeyCodeOf(Key k) { return uint8_t(uint16_t(k) & 0xFF); }
