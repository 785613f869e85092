// Test fixtures for the page view and the related-items window: small help source files and
// their topic index, written into a TempDirectory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/scripted_backend.h"
#include "indexer/indexing.h"
#include "shared/file_testing.h"
#include "shared/textfile.h"
#include "shared/topic.h"
#include "viewer/viewedhelp.h"

// Writes stem.Hlp from lines and stem.Hdx from it as the builder does, and loads the index.
struct HelpFixture {
  std::string stem;
  TopicTable table;
  uint16_t count = 0;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(HelpTextBufferSize);

  HelpFixture(const std::string& helpStem, const std::vector<std::string>& lines) : stem(helpStem) {
    WriteCrLfFile(stem + ".Hlp", lines);
    SilentProgress silent;
    if (FileError failure = BuildIndex(stem, silent)) ADD_FAILURE() << failure.where;
    if (FileError failure = LoadTopicIndex(stem, table, count)) ADD_FAILURE() << failure.where;
  }
  ~HelpFixture() { FreeTopicTable(table, count); }

  // This help as the screens are given it, at level.
  ViewedHelp At(uint8_t level) { return ViewedHelp{&table, count, stem, buffer.data(), level}; }
  // The slot of the topic called name, 0 when there is none.
  uint16_t Slot(const std::string& name) const { return FindTopic(table, PadTopicName(name), count); }
};

// Mouse reports for a script: a left press, a left release, a wheel step, a press of another button.
inline KeyEvent Click(int column, int row) { return {Key::Mouse, {MouseButton::Left, true, column, row}}; }
inline KeyEvent Release(int column, int row) { return {Key::Mouse, {MouseButton::Left, false, column, row}}; }
inline KeyEvent Wheel(bool down) {
  return {Key::Mouse, {down ? MouseButton::WheelDown : MouseButton::WheelUp, true, 40, 12}};
}
inline KeyEvent Press(MouseButton button, int column, int row) { return {Key::Mouse, {button, true, column, row}}; }

// Appends keys and mouse reports to backend's script, in order.
inline void AddEvents(ScriptedBackend& backend, const std::vector<KeyEvent>& events) {
  for (const KeyEvent& e : events) {
    if (e.key == Key::Mouse) {
      backend.AddMouse(e.mouse);
    } else {
      backend.Add({e.key});
    }
  }
}

// The screen columns from..to (1-based) of row y as text.
inline std::string RowText(const ScreenShot& shot, int y, int from, int to) {
  return shot.Row(y).substr(size_t(from - 1), size_t(to - from + 1));
}

// True when both shots hold the same cells and cursor.
inline bool SameScreen(const ScreenShot& a, const ScreenShot& b) {
  return a.cells == b.cells && a.cursorColumn == b.cursorColumn && a.cursorRow == b.cursorRow;
}
