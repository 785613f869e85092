/*
 * Builds indexes from small help sources in fresh temporary directories and checks the bytes
 * written, the progress told and the errors returned. Topics makes three lines a topic, so the
 * expected line counts follow from the number of names, and RecordingProgress turns the callbacks
 * into words that compare as one list. One test also runs the quenbild program on a copy of the
 * same source and compares the two indexes byte for byte.
 */
#include "indexer/indexing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "shared/file_testing.h"

namespace {

// Topics named by names, in that order, each with a line of text and an end.
std::string Topics(const std::vector<std::string>& names) {
  std::vector<std::string> lines;
  for (const std::string& name : names) {
    lines.push_back("##" + name);
    lines.push_back("About " + name + ".");
    lines.push_back("!#");
  }
  return CrLfText(lines);
}

// What the core told, one word an event.
struct RecordingProgress final : IndexProgress {
  std::vector<std::string> events;
  long CountEvery() const override { return 2; }
  void ScanStarts() override { events.push_back("scan"); }
  void Counting(long lines, long topics) override {
    events.push_back("count " + std::to_string(lines) + " " + std::to_string(topics));
  }
  void ScanEnds(long lines, long topics) override {
    events.push_back("end " + std::to_string(lines) + " " + std::to_string(topics));
  }
  void Sorting() override {
    // Calls that follow one another count as one event, so the expected lists do not depend on how
    // often the sort reports.
    if (events.empty() || events.back() != "sort") events.push_back("sort");
  }
  void Writing() override { events.push_back("write"); }
  void Written() override { events.push_back("written"); }
};

TEST(BuildIndex, TheCoreAndQuenbildWriteTheSameBytes) {
  std::vector<std::string> many;
  // 211 is prime, so each run of 211 steps visits every name once, out of order: T0, T37, T74. In
  // 600 steps, 178 names come three times and 33 twice.
  for (int n = 0; n < 600; n++) many.push_back("T" + std::to_string((n * 37) % 211));
  struct Case {
    const char* what;
    std::string source;
  };
  const Case cases[] = {
      {"no topics", CrLfText({"just", "text"})},
      {"empty file", ""},
      {"names out of order", Topics({"Zeta", "alpha", "Beta", "\x80high", " blank"})},
      {"a name three times", Topics({"Same", "Other", "Same", "A", "Same"})},
      {"600 topics of 211 names, past the 512 kept", Topics(many)},
      {"long names cut to 30 that then repeat", Topics({std::string(30, 'x') + "1", std::string(30, 'x') + "2", "y"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    WriteFile("core.Hlp", c.source);
    // A second stem keeps the program's index apart from the one BuildIndex writes.
    WriteFile("prog.Hlp", c.source);
    SilentProgress silent;
    FileError failure = BuildIndex("core", silent);
    EXPECT_FALSE(failure) << failure.where;
    // The macro has to be a string literal, since it is joined to the arguments at compile time.
    // With /dev/null as input the program cannot wait for an answer.
    ASSERT_EQ(std::system(QUENBILD_PROGRAM " prog </dev/null >/dev/null 2>&1"), 0);
    std::string core = ReadFile("core.Hdx");
    // Equal files could still both end in a partial entry, so whole entries are checked on their
    // own.
    EXPECT_EQ(core.size() % TopicEntryBytes, 0u);
    EXPECT_EQ(core, ReadFile("prog.Hdx"));
  }
}

TEST(BuildIndex, TellsEachStepInOrder) {
  TempDirectory dir;
  WriteFile("h.Hlp", CrLfText({"##B", "b", "!#", "##A", "a", "!#", "x"}));
  RecordingProgress progress;
  EXPECT_FALSE(BuildIndex("h", progress));
  // The last line, "x", lies outside both topics: it raises the lines from 6 to 7 and leaves the
  // topics at 2.
  EXPECT_EQ(progress.events, (std::vector<std::string>{"scan", "count 0 0", "count 3 1", "count 6 2", "count 7 2",
                                                       "end 7 2", "sort", "write", "written"}));
  EXPECT_EQ(ReadFile("h.Hdx").size(), 2u * TopicEntryBytes);
}

TEST(BuildIndex, CountsPast512ButKeeps512) {
  TempDirectory dir;
  std::vector<std::string> names;
  for (int n = 0; n < 520; n++) names.push_back("N" + std::to_string(n));
  WriteFile("h.Hlp", Topics(names));
  RecordingProgress progress;
  EXPECT_FALSE(BuildIndex("h", progress));
  // 520 topics of three lines make 1560 lines. The count runs on past the limit, while the index
  // stops at MaxTopics entries.
  EXPECT_NE(std::find(progress.events.begin(), progress.events.end(), "end 1560 520"), progress.events.end());
  EXPECT_EQ(ReadFile("h.Hdx").size(), size_t(MaxTopics) * TopicEntryBytes);
}

TEST(BuildIndex, FailuresAreReturnedAndLeaveTheOldIndex) {
  TempDirectory dir;
  RecordingProgress progress;
  FileError failure = BuildIndex("missing", progress);
  EXPECT_EQ(failure.number, 2);
  EXPECT_EQ(failure.where, "open missing.Hlp");
  // The scan is told before the source is opened, so this one event stands even when the open
  // fails.
  EXPECT_EQ(progress.events, std::vector<std::string>{"scan"});

  // The index cannot be written: a directory stands where it goes.
  WriteFile("d.Hlp", Topics({"One"}));
  ASSERT_EQ(mkdir("d.Hdx", 0755), 0);
  progress.events.clear();
  failure = BuildIndex("d", progress);
  EXPECT_TRUE(failure);
  EXPECT_EQ(failure.where, "open d.Hdx");
  EXPECT_EQ(progress.events.back(), "write");
  // A temporary or half-written file left behind by the failed write would show up in this list.
  EXPECT_EQ(DirectoryEntries(), (std::vector<std::string>{"d.Hdx", "d.Hlp"}));
}

}  // namespace
