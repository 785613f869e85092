/*
 * Checks the escaping of text for the terminal with a table of inputs and then with each single
 * byte value. Every table row gives the expected output for both kinds of text, and the same row
 * drives Visible, IsVisible and AppendVisible, so the three functions are held to one answer.
 */
#include "console/visible.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* what;
  // A std::string rather than a C string, so that a text can contain a NUL; such a row has to pass
  // its length.
  std::string text;
  std::string name;      // shown as a Name
  std::string helpText;  // shown as HelpText
};

// The UTF-8 rows sit on the limits of what is valid: C2 9F is 9Fh, the last C1 control, while C2
// A0 is A0h and is shown, and E0 9F BF would decode to 7FFh, below the 800h where three-byte forms
// begin.
TEST(VisibleTest, EscapesWhatCouldActOnATerminal) {
  const Case cases[] = {
      {"plain ASCII", "Demo.Hlp", "Demo.Hlp", "Demo.Hlp"},
      {"empty", "", "", ""},
      {"ESC, BEL and a title sequence", "\x1B]0;X\x07nodir", "\\x1B]0;X\\x07nodir", "\\x1B]0;X\\x07nodir"},
      {"NUL, TAB, LF, CR and DEL", std::string("a\0b\tc\nd\re\x7F", 10), "a\\x00b\\x09c\\x0Ad\\x0De\\x7F",
       "a\\x00b\\x09c\\x0Ad\\x0De\\x7F"},
      {"a raw C1 CSI",
       "x\x9B"
       "31m",
       "x\\x9B31m", "x\\x9B31m"},
      {"a UTF-8-encoded C1 CSI",
       "x\xC2\x9B"
       "31m",
       "x\\xC2\\x9B31m", "x\\xC2\\x9B31m"},
      {"the last C1 control and the first character after", "\xC2\x9F\xC2\xA0", "\\xC2\\x9F\xC2\xA0",
       "\\xC2\\x9F\\xC2\\xA0"},
      {"valid UTF-8 of 2, 3 and 4 bytes", "caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x98\x80",
       "caf\xC3\xA9 \xE2\x80\x93 \xF0\x9F\x98\x80", "caf\\xC3\\xA9 \\xE2\\x80\\x93 \\xF0\\x9F\\x98\\x80"},
      {"a code page 437 byte alone", "\x92Intro\x92", "\\x92Intro\\x92", "\\x92Intro\\x92"},
      {"a sequence cut by the end", "ab\xE2\x80", "ab\\xE2\\x80", "ab\\xE2\\x80"},
      {"a sequence broken by ASCII", "\xC3(", "\\xC3(", "\\xC3("},
      {"an overlong slash and NUL", "\xC0\xAF\xE0\x80\x80", "\\xC0\\xAF\\xE0\\x80\\x80", "\\xC0\\xAF\\xE0\\x80\\x80"},
      {"an overlong three-byte form", "\xE0\x9F\xBF", "\\xE0\\x9F\\xBF", "\\xE0\\x9F\\xBF"},
      {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80", "\\xF4\\x90\\x80\\x80"},
      {"FE and FF", "\xFE\xFF", "\\xFE\\xFF", "\\xFE\\xFF"},
      {"a backslash", "C:\\PICS", "C:\\PICS", "C:\\x5CPICS"},
      {"text that looks like an escape", "\\x1B", "\\x1B", "\\x5Cx1B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Visible(c.text), c.name);
    EXPECT_EQ(Visible(c.text, TextBytes::HelpText), c.helpText);
    // A text counts as visible exactly when its expected form equals the input, so this needs no
    // column of its own in the table.
    EXPECT_EQ(IsVisible(c.text), c.name == c.text);
    EXPECT_EQ(IsVisible(c.text, TextBytes::HelpText), c.helpText == c.text);
    // Starts with some content to show that AppendVisible adds to the string and does not replace
    // it.
    std::string appended = "at ";
    AppendVisible(appended, c.text);
    EXPECT_EQ(appended, "at " + c.name);
  }
}

TEST(VisibleTest, NoByteValueReachesTheOutputAsAControl) {
  for (int b = 0; b < 256; b++) {
    SCOPED_TRACE(b);
    for (TextBytes bytes : {TextBytes::Name, TextBytes::HelpText}) {
      // A byte from 80h up is never a whole UTF-8 character by itself, so it is escaped for both
      // kinds and the output stays within printable ASCII.
      std::string shown = Visible(std::string(1, char(b)), bytes);
      for (char c : shown) EXPECT_TRUE(uint8_t(c) >= 0x20 && uint8_t(c) < 0x7F) << shown;
    }
  }
}

}  // namespace
