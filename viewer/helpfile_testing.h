// Test fixtures for the page view and the related-items window: a fresh temporary
// directory per test, small help source files and their topic index.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/scripted_backend.h"
#include "shared/textfile.h"
#include "shared/topic.h"

// Makes a fresh directory, changes into it, and changes back and removes it at the end.
struct TempDirectory {
  std::filesystem::path previous;
  std::filesystem::path path;

  TempDirectory() {
    previous = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "quendrix-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    std::filesystem::current_path(path);
  }
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(path, ignored);
  }
};

// Writes name with each line ended by CR LF.
inline void WriteCrLfFile(const std::string& name, const std::vector<std::string>& lines) {
  std::ofstream out(name, std::ios::binary);
  for (const std::string& line : lines) out << line << "\r\n";
}

// Writes stem.Hlp from lines and stem.Hdx from its header lines, sorted by name, and loads the index.
struct HelpFixture {
  std::string stem;
  TopicTable table;
  uint16_t count = 0;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(HelpTextBufferSize);

  HelpFixture(const std::string& helpStem, const std::vector<std::string>& lines) : stem(helpStem) {
    WriteCrLfFile(stem + ".Hlp", lines);
    std::vector<TopicEntry> entries;
    for (size_t n = 0; n < lines.size(); n++) {
      if (lines[n].empty() || lines[n][0] != '#') continue;
      TopicEntry entry;
      entry.Name.Set(PadTopicName(lines[n].size() > 2 ? std::string_view(lines[n]).substr(2) : ""));
      entry.LineNo = int32_t(n + 1);
      entries.push_back(entry);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const TopicEntry& a, const TopicEntry& b) {
      return CompareStrings(a.Name.Str(), b.Name.Str()) < 0;
    });
    std::ofstream out(stem + ".Hdx", std::ios::binary);
    for (const TopicEntry& entry : entries) {
      uint8_t record[TopicEntryBytes];
      EncodeTopicEntry(entry, record);
      out.write(reinterpret_cast<const char*>(record), TopicEntryBytes);
    }
    out.close();
    count = LoadTopicIndex(stem, table);
  }
  ~HelpFixture() { FreeTopicTable(table, count); }

  // The slot of the topic called name, 0 when there is none.
  uint16_t Slot(const std::string& name) const { return FindTopic(table, PadTopicName(name), count); }
};

inline KeyCode Key(uint8_t ch) { return ScriptedBackend::Key(ch); }
inline KeyCode Ext(uint8_t scan) { return ScriptedBackend::Ext(scan); }

// The screen columns from..to (1-based) of row y as text.
inline std::string RowText(const ScreenShot& shot, int y, int from, int to) {
  return shot.Row(y).substr(size_t(from - 1), size_t(to - from + 1));
}

// text n times over.
inline std::string Repeat(const std::string& text, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += text;
  return s;
}

// True when both shots hold the same cells and cursor.
inline bool SameScreen(const ScreenShot& a, const ScreenShot& b) {
  return a.cells == b.cells && a.cursorColumn == b.cursorColumn && a.cursorRow == b.cursorRow;
}
