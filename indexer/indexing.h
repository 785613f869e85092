// The index builder's core: help source in, sorted topic index out, with its progress told
// to an IndexProgress so that it runs with a screen or without one.
#pragma once

#include <cstdint>
#include <string>

#include "shared/fileerror.h"
#include "shared/topic.h"

// What the core tells while it works; the screen version draws it, the silent one does nothing.
class IndexProgress {
 public:
  virtual ~IndexProgress() = default;
  // Lines the scan may pass over between two calls of Counting.
  virtual long CountEvery() const = 0;
  // Before the help source is opened.
  virtual void ScanStarts() = 0;
  // During the scan: lines read and topic headers found so far.
  virtual void Counting(long lines, long topics) = 0;
  // After the whole source was read, with the final counts (topics before the cut to 512).
  virtual void ScanEnds(long lines, long topics) = 0;
  // At the start of each sorting step.
  virtual void Sorting() = 0;
  // Before the index is written.
  virtual void Writing() = 0;
  // After the index was written.
  virtual void Written() = 0;
};

// Progress that goes nowhere.
class SilentProgress final : public IndexProgress {
 public:
  long CountEvery() const override;
  void ScanStarts() override {}
  void Counting(long, long) override {}
  void ScanEnds(long, long) override {}
  void Sorting() override {}
  void Writing() override {}
  void Written() override {}
};

// What a scan read: the lines of the source and its topic headers (before the cut to 512).
struct ScanCounts {
  long lines = 0;
  long topics = 0;
};

// Reads stem + ".Hlp" and makes an entry of every topic header in slots 1 to count (at most 512);
// counts, when given, gets what was read.
[[nodiscard]] FileError ScanHelpFile(const std::string& helpStem, TopicTable& table, uint16_t& count,
                                     IndexProgress& progress, ScanCounts* counts = nullptr);
// Sorts slots first to last by Name with the recursive exchange sort into the pivot's hole.
void SortTopics(TopicTable& table, uint16_t first, uint16_t last, IndexProgress& progress);
// Writes slots 1 to count to stem + ".Hdx" (through a temporary file) and releases each entry.
[[nodiscard]] FileError WriteIndexFile(const std::string& helpStem, TopicTable& table, uint16_t count,
                                       IndexProgress& progress);
// The three steps: stem + ".Hlp" indexed into stem + ".Hdx"; counts, when given, gets what the scan read.
[[nodiscard]] FileError BuildIndex(const std::string& helpStem, IndexProgress& progress, ScanCounts* counts = nullptr);
