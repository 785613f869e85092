// Test helpers for the reading of help text: a temporary directory to write files in, whole
// files read line by line, and the vector widths forced in turn.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "shared/file_testing.h"
#include "shared/textfile.h"
#include "shared/textscan.h"

// A fresh directory for the files of a test; the current directory stays as it is.
struct TempDir : TempDirectory {
  TempDir() : TempDirectory(DirUse::Stay) {}
  // Writes name in the directory and returns its full name.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string full = path + "/" + name;
    WriteFile(full, bytes);
    return full;
  }
};

inline std::vector<std::string> ReadAll(const std::string& name, size_t bufferSize, long skip = 0) {
  std::vector<uint8_t> buffer(bufferSize);
  TextFile file;
  EXPECT_FALSE(OpenTextFile(file, name, buffer.data(), buffer.size()));
  SkipTextLines(file, skip);
  std::vector<std::string> lines;
  std::string line;
  while (!AtEndOfText(file)) {
    EXPECT_TRUE(ReadTextLine(file, line));
    lines.push_back(line);
  }
  EXPECT_FALSE(ReadTextLine(file, line));
  EXPECT_EQ(line, "");
  CloseTextFile(file);
  return lines;
}

// The reading rules applied byte by byte: the reference the buffered reader must agree with.

// Reads the next line into line, with either reader as rng chooses.
inline void ReadEitherWay(TextFile& file, std::mt19937& rng, TextLineView& view, std::string& line) {
  if (rng() % 2) {
    ASSERT_TRUE(ReadTextLineView(file, view));
    line = view.text;
  } else {
    ASSERT_TRUE(ReadTextLine(file, line));
  }
}

// Puts the mapping sizes back to their defaults when it goes, for a test that makes them small.
struct DefaultMapSizesAfter {
  ~DefaultMapSizesAfter() { SetTextMapSizes(DefaultTextMapSizes); }
};

// Runs check once with each vector width the machine has, forced in turn.
template <typename Check>
void ForEachScanWidth(Check check) {
  const std::pair<TextScanWidth, const char*> widths[] = {
      {TextScanWidth::Plain, "plain"}, {TextScanWidth::Sse2, "SSE2"}, {TextScanWidth::Avx2, "AVX2"}};
  for (auto [width, label] : widths) {
    if (!UseTextScanWidth(width)) continue;
    SCOPED_TRACE(std::string("searches ") + label);
    check();
  }
  const TextScanWidth widest[] = {TextScanWidth::Avx2, TextScanWidth::Sse2, TextScanWidth::Plain};
  for (TextScanWidth width : widest) {
    if (UseTextScanWidth(width)) break;
  }
}

// The lines of "x<n>" from first to last, each with a CR LF.
inline std::string NumberedLines(int first, int last) {
  std::string s;
  for (int n = first; n <= last; n++) s += "x" + std::to_string(n) + "\r\n";
  return s;
}

// Opens name, written by NumberedLines from 1 and large enough to be mapped, and reads its first line.
inline void OpenMappedAndReadTheFirstLine(TextFile& file, const std::string& name, std::vector<uint8_t>& buffer) {
  ASSERT_FALSE(OpenTextFile(file, name, buffer.data(), buffer.size()));
  ASSERT_GT(file.mapLimit, 0u);
  std::string line;
  ASSERT_TRUE(ReadTextLine(file, line));
  EXPECT_EQ(line, "x1");
}

// Writes name with NumberedLines(1, lines), opens it mapped, reads its first line, and cuts the file
// to cut bytes, as if another program shrank it while it is read.
inline void OpenMappedAndShrink(TextFile& file, const std::string& name, int lines, long cut,
                                std::vector<uint8_t>& buffer) {
  WriteFile(name, NumberedLines(1, lines));
  ASSERT_NO_FATAL_FAILURE(OpenMappedAndReadTheFirstLine(file, name, buffer));
  ASSERT_EQ(truncate(name.c_str(), off_t(cut)), 0);
}
