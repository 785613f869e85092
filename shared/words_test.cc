/*
 * Pins down which byte values belong to a word, and which word is cut from a line at a 1-based
 * column. Expected words go through the same padding as topic names before they are compared.
 */
#include "shared/words.h"

#include <gtest/gtest.h>

#include <string>

#include "shared/topic.h"

namespace {

TEST(WordChars, AreLettersDigitsAndEightMarks) {
  std::string members;
  for (int ch = 0; ch < 256; ch++) {
    if (IsWordChar(uint8_t(ch))) members += char(ch);
  }
  // Bytes are collected in ascending order, so one string checks all 256: eight marks, 10 digits
  // and 52 letters, 70 members in all.
  EXPECT_EQ(members, "()-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ[]_abcdefghijklmnopqrstuvwxyz{}");
}

TEST(WordAtPosition, TakesTheCharacterAtTheCursorThenWordChars) {
  struct Case {
    const char* what;
    std::string line;
    int start;
    std::string word;
  };
  const Case cases[] = {
      {"on a word", "go Index now", 4, "Index"},
      {"inside a word", "go Index now", 6, "dex"},
      {"on the last character", "go Index now", 12, "w"},
      {"blank before a word", "go Index now", 3, " Index"},
      {"parenthesis is a word character", "see (notes) here", 5, "(notes)"},
      {"punctuation ends the word", "Index, more", 1, "Index"},
      {"punctuation at the cursor is taken", "a.b c", 2, ".b"},
      {"bytes from 128 end the word",
       "ab\x92"
       "cd",
       1, "ab"},
      {"just past the end", "abc", 4, ""},
      {"beyond the end", "abc", 40, ""},
      {"empty line", "", 1, ""},
      {"35 word characters keep 30", std::string(35, 'x'), 1, std::string(30, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Column 6 of "go Index now" is the d, so the result is "dex", not the whole word.
    EXPECT_EQ(WordAtPosition(c.line, c.start), PadTopicName(c.word));
  }
}

}  // namespace
