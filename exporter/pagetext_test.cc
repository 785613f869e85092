/*
 * Checks the text of single lines against a table, then the joining of lines into a page.
 */
#include "exporter/pagetext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AppendShownText, ShowsALineAsThePageViewDoes) {
  struct Case {
    const char* what;
    std::string line;   // code page 437
    std::string shown;  // UTF-8
  };
  // Strings holding byte 0 are given a length, as a plain literal would end at the first zero. The
  // acting bytes are split over several literals because the letter after each is a hex digit:
  // "\x07b" would read as one escape.
  const Case cases[] = {
      {"plain text", "Keys and Menu", "Keys and Menu"},
      {"trailing blanks dropped, leading ones kept", "  two  ", "  two"},
      {"only blanks", "     ", ""},
      {"code page 437 letters and box glyphs", "\x82t\x82 \xC9\xCD\xBB \xB1", "été ╔═╗ ▒"},
      {"the control range shows its glyphs", std::string("\x01\x09\x0B\x1A\x1B\x7F", 6), "☺○♂→←⌂"},
      {"bytes 7, 8, 10 and 13 are left out",
       "a\x07"
       "b\x08"
       "c\x0A"
       "d\x0D"
       "e",
       "abcde"},
      {"an acting byte at the end does not keep blanks", "end  \x07 ", "end"},
      {"byte 0 and FFh show as blanks, dropped at the end", std::string("a\0b\xFF\0", 5), "a b"},
      {"markup characters stay as they are", "<b>&amp;\"'", "<b>&amp;\"'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    AppendShownText(out, c.line);
    EXPECT_EQ(out, c.shown);
  }
}

// An empty line must still give its "\n", and a line of 80 characters, the most a PString<80>
// holds, must come out uncut.
TEST(AppendPageText, WritesEachLineWithALineEnd) {
  PageLines page;
  page.count = 3;
  page.lines[1].Set("first   ");
  page.lines[2].Set("");
  page.lines[3].Set(std::string(80, 'x'));
  std::string out;
  AppendPageText(out, page);
  EXPECT_EQ(out, "first\n\n" + std::string(80, 'x') + "\n");
}

}  // namespace
