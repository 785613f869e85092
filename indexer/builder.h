// quenbild, the index builder: its command line and the indexing window.
#pragma once

#include "indexer/indexing.h"

// The indexing window: its frame, the two counters and the steps, drawn on the console.
class ScreenProgress final : public IndexProgress {
 public:
  long CountEvery() const override;
  void ScanStarts() override;
  void Counting(long lines, long topics) override;
  void ScanEnds(long lines, long topics) override;
  void Sorting() override;
  void Writing() override;
  void Written() override;
};

// Runs the builder with its command line; returns the exit code.
int BuilderMain(int argc, char** argv);
// BuilderMain's work: on the console when onScreen, else without drawing anything
// (the stem then comes from the first line of standard input when not given).
int RunBuilder(int argc, char** argv, bool onScreen);
