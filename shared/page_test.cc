/*
 * Checks both page readers on real help files written into a temporary directory. ReadTopicLines
 * is tested against tables that give the source lines, the entry's line number and the page
 * expected. ReadTopicPages has no expected pages of its own: whatever it hands over is compared
 * with what ReadTopicLines reads for the same entry from the same file, so the first group of
 * tests carries the second. The files go by relative names, so a test makes its TempDirectory
 * before it writes or reads.
 */
#include "shared/page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/file_testing.h"

namespace {

// Counts from 1, so Numbered("row ", 2) is "row 1", "row 2"; the number in the text lets a
// comparison show a line that was lost, doubled or shifted.
std::vector<std::string> Numbered(const std::string& prefix, int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; i++) lines.push_back(prefix + std::to_string(i));
  return lines;
}

// Puts the parts end to end, so single marker lines mix with generated ones: {"##A"},
// Numbered("a", 2), {"!#"} become ##A, a1, a2, !#.
std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Goes by count and from index 1: lines[0] is never filled, and a new page already has 26
// elements, so going by lines.size() would add empty lines to a short page.
std::vector<std::string> Held(const PageLines& page) {
  std::vector<std::string> lines;
  for (int j = 1; j <= page.count; j++) lines.push_back(page.lines[j].Str());
  return lines;
}

// Help.Hlp written with lines, and the page read of the topic whose entry has name (when one is
// given) and line lineNo; the file is closed with it.
struct PageRead {
  // The open file reads through this buffer, so the two must live equally long; the destructor
  // closes the file before either member is destroyed.
  std::vector<uint8_t> buffer = std::vector<uint8_t>(HelpTextBufferSize);
  TextFile file;
  PageLines page;
  PageRead(const std::vector<std::string>& lines, const std::string& name, int32_t lineNo) {
    WriteCrLfFile("Help.Hlp", lines);
    TopicEntry entry;
    // Without a name the entry matches no particular header; the tests that pass "" look only at
    // the lines held and leave headerMatches alone.
    if (!name.empty()) entry.Name.Set(PadTopicName(name));
    entry.LineNo = lineNo;
    // EXPECT and not ASSERT, because a fatal assertion returns from its function, which GoogleTest
    // does not allow in a constructor.
    EXPECT_FALSE(ReadTopicLines("Help", buffer.data(), entry, file, page));
  }
  ~PageRead() { CloseTextFile(file); }
};

TEST(ReadTopicLines, ReadsTheBodyUpToTheTopicEnd) {
  struct Case {
    const char* what;
    std::vector<std::string> file;
    // Counted from 1 and naming the header's own line: with 2, one line is skipped, the second is
    // taken as the header and the third is the first of the body.
    int32_t lineNo;
    std::vector<std::string> expected;
  };
  // Thirty lines are more than the 25 a page has room for at first, so the 26th makes the vector
  // grow. The end marker counts only when it is the whole line, and another header does not end a
  // topic.
  const Case cases[] = {
      {"plain body", {"outside", "##One", "a", "b", "!#", "after"}, 2, {"a", "b"}},
      {"30 body lines are all held", Join({{"##Long"}, Numbered("line ", 30), {"!#", "##Next", "n", "!#"}}), 1,
       Numbered("line ", 30)},
      {"header on the last line", {"##First", "x", "!#", "##Last"}, 4, {}},
      {"line number beyond the end", {"##First", "x", "!#"}, 9, {}},
      {"terminator with blanks does not end", {"##T", "a", "!# ", " !#", "b", "!#", "c"}, 1, {"a", "!# ", " !#", "b"}},
      {"no terminator reads to the end", {"##T", "a", "##U", "b"}, 1, {"a", "##U", "b"}},
      {"body line starting with #", {"##T", "#not a header here", "x", "!#"}, 1, {"#not a header here", "x"}},
      {"empty topic", {"##T", "!#", "y"}, 1, {}},
      {"100-character line keeps 80",
       {"##T", std::string(80, 'a') + std::string(20, 'b'), "z", "!#"},
       1,
       {std::string(80, 'a'), "z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    // The name "T" is given whatever the header says, as in the first case with "##One": the body
    // is read whether or not the header matches.
    const PageRead read(c.file, "T", c.lineNo);
    EXPECT_EQ(Held(read.page), c.expected);
    EXPECT_FALSE(read.page.cut);
    EXPECT_GE(read.file.fd, 0) << "the file stays open for the page view";
    EXPECT_EQ(read.file.buffer, read.buffer.data());
  }
}

TEST(ReadTopicLines, TellsWhetherTheEntrysLineIsItsHeader) {
  struct Case {
    const char* what;
    std::vector<std::string> file;
    int32_t lineNo;
    bool matches;
    std::vector<std::string> page;  // as the line number says, whatever stands there
  };
  const Case cases[] = {
      {"its header", {"x", "##Keys", "a", "!#"}, 2, true, {"a"}},
      {"one marker character", {"x", "#_Keys", "a", "!#"}, 2, true, {"a"}},
      {"a line added above it", {"x", "new", "##Keys", "a", "!#"}, 2, false, {"##Keys", "a"}},
      {"a line taken away above it", {"##Keys", "a", "!#"}, 2, false, {}},
      {"another topic's header", {"x", "##Lists", "b", "!#"}, 2, false, {"b"}},
      {"the name in other case", {"x", "##keys", "a", "!#"}, 2, false, {"a"}},
      {"a body line", {"x", "a", "!#"}, 2, false, {}},
      {"past the end", {"##Keys", "a", "!#"}, 9, false, {}},
      {"line 0", {"a", "!#"}, 0, false, {"a"}},
      {"a header cut at 30 names the 30", {"##Keys" + std::string(26, ' ') + "more", "a", "!#"}, 1, true, {"a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    const PageRead read(c.file, "Keys", c.lineNo);
    EXPECT_EQ(read.page.headerMatches, c.matches);
    EXPECT_EQ(Held(read.page), c.page);
  }
}

TEST(ReadTopicLines, ATopicLongerThanAPageIsCut) {
  struct Case {
    int bodyLines;
    bool ended;  // with "!#" after the body
    bool cut;
  };
  // The limit is met from both sides. After 1000 lines a topic end or the end of the text leaves
  // the page whole; only a further body line, the 1001st, sets cut.
  const Case cases[] = {
      {MaxPageLines, true, false},
      {MaxPageLines, false, false},
      {MaxPageLines + 1, true, true},
      {MaxPageLines + 40, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bodyLines) + (c.ended ? " lines and the topic end" : " lines to the end"));
    TempDirectory dir;
    std::vector<std::string> lines = Join({{"##Huge"}, Numbered("row ", c.bodyLines)});
    if (c.ended) lines.insert(lines.end(), {"!#", "##Next", "n", "!#"});
    const PageRead read(lines, "", 1);
    // The same 1000 rows are expected in all four cases, since the lines past the limit change the
    // flag and not the page.
    EXPECT_EQ(Held(read.page), Numbered("row ", MaxPageLines));
    EXPECT_EQ(read.page.cut, c.cut);
  }
}

TEST(ReadTopicLines, AnOpenPageHoldsNoPartOfALargeFileMapped) {
  TempDirectory dir;
  // Far enough into a file large enough to be mapped that the skip runs over the mapping.
  const PageRead read(Join({Numbered("filler line ", 200000), {"##Far", "far body", "!#"}}), "", 200001);
  EXPECT_EQ(Held(read.page), std::vector<std::string>{"far body"});
  // Guards the check of map below: a file too small to be mapped would have a null map as well and
  // prove nothing.
  EXPECT_GT(read.file.mapLimit, 0u) << "the file is one that is mapped for skipping";
  EXPECT_GE(read.file.fd, 0) << "the file stays open for the page view";
  EXPECT_EQ(read.file.map, nullptr);
}

TEST(ReadTopicLines, MissingHelpFileIsFileNotFound) {
  TempDirectory dir;
  std::vector<uint8_t> buffer(HelpTextBufferSize);
  TopicEntry entry;
  TextFile file;
  PageLines page;
  // The open fails before the entry is looked at, so one with nothing set will do.
  FileError failure = ReadTopicLines("Nowhere", buffer.data(), entry, file, page);
  EXPECT_EQ(failure.number, 2);
  EXPECT_EQ(failure.where, "open Nowhere.Hlp");
}

// Each slot's page as ReadTopicPages hands it over, and as ReadTopicLines reads it alone.
TEST(ReadTopicPages, ReadsEachPageAsReadTopicLinesDoes) {
  struct Case {
    const char* what;
    // The raw text and not a list of lines, so that a case can have LF line ends, a byte 26 inside
    // a line or no text at all.
    std::string text;
    std::vector<int32_t> lineNos;  // the slots' LineNo, in slot order
    const char* name = "A";        // every slot's topic name
  };
  // Starts are sorted by line and then by slot: line numbers 4, 1, 4, 1 are read as slots 2 and 4
  // together, then 1 and 3. Zero and negative numbers begin at the top of the text without a
  // header.
  const Case cases[] = {
      {"topics one after another", CrLfText({"out", "##A", "a1", "!#", "between", "##B", "b1", "b2", "!#"}), {2, 6}},
      {"a topic without an end runs through the next", CrLfText({"##A", "a1", "##B", "b1", "!#", "##C", "c", "!#"}),
       {1, 3, 6}},
      {"slots out of line order, two on one line", CrLfText({"##A", "a", "!#", "##B", "b", "!#"}), {4, 1, 4, 1}},
      {"line numbers beyond the end, zero and negative", CrLfText({"##A", "a", "!#"}), {50, 0, -3, 1, 3}},
      {"a byte 26 ends the text inside a topic", CrLfText({"##A", "a1", "a\x1A" "2", "a3", "!#", "##B", "b", "!#"}),
       {1, 6}},
      {"LF line ends", "##A\na1\n!#\n##B\nb1\n!#\n", {1, 4}},
      {"a long topic is cut, the next one still read",
       CrLfText(Join({{"##A"}, Numbered("a", MaxPageLines + 5), {"!#", "##B", "b", "!#"}})),
       {1, MaxPageLines + 7}},
      {"a page of exactly the limit", CrLfText(Join({{"##A"}, Numbered("a", MaxPageLines), {"!#"}})), {1}},
      {"an empty file", "", {1, 2}},
      {"entries on headers of theirs, of other names and on other lines",
       CrLfText({"##A", "a", "!#", "##B", "b", "!#", "out", "##A", "x"}), {4, 1, 2, 7, 8, 9}},
      {"a header with no name", CrLfText({"##", "a", "!#"}), {1}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    WriteFile("Help.Hlp", c.text);
    // Sized once and never grown, because the table keeps pointers to the elements.
    std::vector<TopicEntry> entries(c.lineNos.size());
    TopicTable table;
    for (size_t i = 0; i < entries.size(); i++) {
      entries[i].LineNo = c.lineNos[i];
      entries[i].Name.Set(PadTopicName(c.name));
      // Slots count from 1 and entries from 0; the callback goes back with slot - 1.
      table.slot[i + 1] = &entries[i];
    }
    const uint16_t count = uint16_t(entries.size());
    std::vector<uint8_t> buffer(HelpTextBufferSize);
    std::vector<int> taken(count + 1);
    std::vector<uint16_t> order;
    FileError failure = ReadTopicPages("Help", buffer.data(), table, count, [&](uint16_t slot, PageLines& page) {
      // The slot is used as an index just below, so a wrong one must stop here; ASSERT leaves only
      // this call of the callback, and the pass goes on.
      ASSERT_GE(slot, 1);
      ASSERT_LE(slot, count);
      taken[slot]++;
      order.push_back(slot);
      // A buffer of its own, since the pass that called is still reading its file through the
      // other one.
      std::vector<uint8_t> own(HelpTextBufferSize);
      TextFile file;
      PageLines alone;
      EXPECT_FALSE(ReadTopicLines("Help", own.data(), entries[slot - 1], file, alone));
      CloseTextFile(file);
      SCOPED_TRACE("slot " + std::to_string(slot));
      EXPECT_EQ(Held(page), Held(alone));
      EXPECT_EQ(page.cut, alone.cut);
      EXPECT_EQ(page.headerMatches, alone.headerMatches);
    });
    EXPECT_FALSE(failure);
    // The comparisons run only for pages handed over, so a slot left out would go unnoticed
    // without this count; 2 would mean a page given twice.
    for (uint16_t s = 1; s <= count; s++) EXPECT_EQ(taken[s], 1) << "slot " << s;
  }
}

TEST(ReadTopicPages, MissingHelpFileIsFileNotFound) {
  TempDirectory dir;
  std::vector<uint8_t> buffer(HelpTextBufferSize);
  TopicEntry entry;
  TopicTable table;
  // The slot must be filled even though the open fails: the start lines are taken from the table
  // before the file is opened.
  table.slot[1] = &entry;
  int taken = 0;
  FileError failure = ReadTopicPages("Nowhere", buffer.data(), table, 1, [&](uint16_t, PageLines&) { taken++; });
  EXPECT_EQ(failure.number, 2);
  EXPECT_EQ(taken, 0);
}

}  // namespace
