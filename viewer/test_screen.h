// For tests: an expected screen built cell by cell and compared as text rows plus attributes.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "console/scripted_backend.h"

struct ExpectedScreen {
  uint8_t ch[26][82] = {};
  uint8_t at[26][82] = {};

  void Fill(int x1, int y1, int x2, int y2, uint8_t c, uint8_t a) {
    for (int y = y1; y <= y2; y++) {
      for (int x = x1; x <= x2; x++) {
        ch[y][x] = c;
        at[y][x] = a;
      }
    }
  }
  void Put(int x, int y, const std::string& text, uint8_t a) {
    for (size_t i = 0; i < text.size(); i++) {
      ch[y][x + i] = uint8_t(text[i]);
      at[y][x + i] = a;
    }
  }
  // Text centred on the full screen: it starts at column 40 - length div 2.
  void PutCentred(int y, const std::string& text, uint8_t a) { Put(40 - int(text.size()) / 2, y, text, a); }
  // A box drawn with shadow and clearing and no border, all in attribute a.
  void Box(int x1, int y1, int x2, int y2, uint8_t a) {
    for (int x = x1 + 2; x <= x2 + 1; x++) Put(x, y2 + 1, "\xB1", a);
    for (int y = y1 + 2; y <= y2 + 1; y++) Put(x2 + 1, y, "\xB1", a);
    Fill(x1, y1, x2, y2, ' ', a);
  }
  std::string Row(int y) const { return std::string(reinterpret_cast<const char*>(&ch[y][1]), 80); }
  std::string Attrs(int y) const {
    static const char hex[] = "0123456789ABCDEF";
    std::string s;
    for (int x = 1; x <= 80; x++) {
      s += hex[at[y][x] >> 4];
      s += hex[at[y][x] & 15];
    }
    return s;
  }
};

inline void ExpectScreen(const ScreenShot& shot, const ExpectedScreen& e) {
  for (int y = 1; y <= 25; y++) {
    SCOPED_TRACE("row " + std::to_string(y));
    EXPECT_EQ(shot.Row(y), e.Row(y));
    EXPECT_EQ(shot.Attrs(y), e.Attrs(y));
  }
}
