/*
 * Exercises ReadTopicLines on small help files, each written into a temporary directory of its
 * own. A TopicEntry gives the line to start from, and the lines that land in PageLines are
 * compared with the expected body. The tables cover where a body ends, how long lines are cut and
 * what happens around MaxPageLines. After a successful read the file is still open, so these cases
 * end with CloseTextFile.
 */
#include "shared/page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/file_testing.h"

namespace {

std::vector<std::string> Numbered(const std::string& prefix, int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; i++) lines.push_back(prefix + std::to_string(i));
  return lines;
}

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Slot 0 of page.lines is unused and the vector can have more slots than were filled, so only 1 to
// count are taken.
std::vector<std::string> Held(const PageLines& page) {
  std::vector<std::string> lines;
  for (int j = 1; j <= page.count; j++) lines.push_back(page.lines[j].Str());
  return lines;
}

TEST(ReadTopicLines, ReadsTheBodyUpToTheTopicEnd) {
  struct Case {
    const char* what;
    std::vector<std::string> file;
    int32_t lineNo;
    std::vector<std::string> expected;
  };
  // lineNo is the number of lines skipped, so the body starts on the line after it: 2 in the first
  // case passes "outside" and "##One". Thirty lines need more than the 25 a page has room for at
  // first, so the page must grow. Skipping past the end gives an empty page, not an error.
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
    WriteCrLfFile("Help.Hlp", c.file);
    std::vector<uint8_t> buffer(HelpTextBufferSize);
    TopicEntry entry;
    // The name matches only some of the headers in the table: the body is found by LineNo alone.
    entry.Name.Set(PadTopicName("T"));
    entry.LineNo = c.lineNo;
    TextFile file;
    PageLines page;
    EXPECT_FALSE(ReadTopicLines("Help", buffer.data(), entry, file, page));
    EXPECT_EQ(Held(page), c.expected);
    EXPECT_FALSE(page.cut);
    EXPECT_GE(file.fd, 0) << "the file stays open for the page view";
    EXPECT_EQ(file.buffer, buffer.data());
    CloseTextFile(file);
  }
}

TEST(ReadTopicLines, ATopicLongerThanAPageIsCut) {
  struct Case {
    int bodyLines;
    bool ended;  // with "!#" after the body
    bool cut;
  };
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
    WriteCrLfFile("Help.Hlp", lines);
    std::vector<uint8_t> buffer(HelpTextBufferSize);
    TopicEntry entry;
    entry.LineNo = 1;
    TextFile file;
    PageLines page;
    EXPECT_FALSE(ReadTopicLines("Help", buffer.data(), entry, file, page));
    EXPECT_EQ(Held(page), Numbered("row ", MaxPageLines));
    EXPECT_EQ(page.cut, c.cut);
    CloseTextFile(file);
  }
}

TEST(ReadTopicLines, MissingHelpFileIsFileNotFound) {
  TempDirectory dir;
  std::vector<uint8_t> buffer(HelpTextBufferSize);
  TopicEntry entry;
  TextFile file;
  PageLines page;
  // The entry keeps its defaults because the open fails before any line is skipped.
  FileError failure = ReadTopicLines("Nowhere", buffer.data(), entry, file, page);
  EXPECT_EQ(failure.number, 2);
  EXPECT_EQ(failure.where, "open Nowhere.Hlp");
}

}  // namespace
