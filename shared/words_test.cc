/*
 * Checks the word lookup and the link word finder against a small fixed table of topics. The link
 * tests share the one table that Topics() builds on first use and leaves unchanged. LinkWordsOf
 * walks a line with NextLinkWord and compares each hit with a direct LookUpWord. The last test
 * works out the neighbours of each position by plain lookup, so that a word start wrongly passed
 * over by the finder's first-character table shows up as a difference.
 */
#include "shared/words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shared/links.h"
#include "shared/page.h"
#include "shared/topic.h"

namespace {

// The members are gathered in rising byte order, so the expected string must stay in ASCII order:
// brackets and hyphen, digits, capitals, and so on.
TEST(WordChars, AreLettersDigitsAndEightMarks) {
  std::string members;
  for (int ch = 0; ch < 256; ch++) {
    if (IsWordChar(uint8_t(ch))) members += char(ch);
  }
  EXPECT_EQ(members, "()-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ[]_abcdefghijklmnopqrstuvwxyz{}");
}

TEST(WordAtPosition, TakesTheCharacterAtTheCursorThenWordChars) {
  struct Case {
    const char* what;
    std::string line;
    int start;
    std::string word;
  };
  // Positions are 1-based: in "go Index now" the blank is position 3, and a lookup there takes it
  // and runs on to give " Index". The literal with \x92 is split in two because a hex escape takes
  // in the hex digits after it, and c and d are hex digits.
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
    EXPECT_EQ(WordAtPosition(c.line, c.start), PadTopicName(c.word));
  }
}

// A topic table of the given names, sorted and filled with spaces as the builder writes them.
struct NamedTable {
  TopicTable table;
  uint16_t count = 0;
  explicit NamedTable(std::vector<std::string> names) {
    // Names are filled up before the sort, so that the order is that of the 30-character names
    // FindTopic compares in its binary search.
    for (std::string& n : names) n = PadTopicName(n);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return CompareStrings(a, b) < 0; });
    for (const std::string& n : names) {
      auto* entry = new TopicEntry;
      entry->Name.Set(n);
      // count is raised before it is used as the slot number, which leaves slot 0 empty. Each
      // LineNo equals its slot.
      entry->LineNo = ++count;
      table.slot[count] = entry;
    }
  }
  // The table owns its entries, so it is handed about by reference: a copy would hold the same
  // pointers and release them too.
  ~NamedTable() { FreeTopicTable(table, count); }
  uint16_t Slot(const std::string& name) const { return FindTopic(table, PadTopicName(name), count); }
};

// Its first 30 characters equal the topic of thirty W's. The lookup finds that topic, while the
// word's length stays 35.
const std::string Word35 = std::string(30, 'W') + "tail5";

NamedTable& Topics() {
  // The names are picked to meet edge cases: dex also ends Index, " Lead" begins with a blank, and
  // "Getting Started" has a blank inside, where a lookup stops.
  static NamedTable topics({"Index", "dex", "(notes)", "_under", "2024", " Lead", "Getting Started", "a-b",
                            std::string(30, 'W'), "Tail", "x"});
  return topics;
}

// The link words of line, as (position, length) pairs, by NextLinkWord from the start.
std::vector<std::pair<int, int>> LinkWordsOf(const std::string& line) {
  std::vector<std::pair<int, int>> found;
  const LinkWordFinder finder = MakeLinkWordFinder(Topics().table, Topics().count);
  // The search resumes one character further on, not behind the word, so a false start inside a
  // word would be reported. Positions rise with each hit, which ends the loop.
  for (LinkWord w = NextLinkWord(line, 1, finder); w.position != 0; w = NextLinkWord(line, w.position + 1, finder)) {
    EXPECT_EQ(w.slot, LookUpWord(line, w.position, Topics().table, Topics().count));
    found.push_back({w.position, w.length});
  }
  return found;
}

TEST(LinkWords, AreTheWordStartsWhoseLookupFindsATopic) {
  struct Case {
    const char* what;
    std::string line;
    std::vector<std::pair<int, int>> links;  // position, length
  };
  // In "x(notes)" the parenthesis follows a word character, so the only word start is x and the
  // lookup takes all eight characters. In " Lead and  Lead" the first blank counts as a word start
  // because it is at position 1; the later blanks start nothing, and Lead without its blank is no
  // topic.
  const Case cases[] = {
      {"word starts only, not the inside of Index", "see Index, then dex", {{5, 5}, {17, 3}}},
      {"a word inside a word is no link", "Indexes reindex", {}},
      {"parenthesis starts its word", "see (notes) and notes", {{5, 7}}},
      {"a word that runs on past a topic name is none", "x(notes)", {}},
      {"underscore and digits are word characters", "_under 2024 a_under x2024", {{1, 6}, {8, 4}}},
      {"hyphen joins", "a-b a - b", {{1, 3}}},
      {"punctuation ends a word and the next starts after it", "Index.Tail;x", {{1, 5}, {7, 4}, {12, 1}}},
      {"a word of 35 is found by its first 30 and runs on", "go " + Word35 + " on", {{4, 35}}},
      {"a topic with a leading blank: only from the line's first character", " Lead and  Lead", {{1, 5}}},
      {"a blank first character that begins no topic", " Index", {{2, 5}}},
      {"a multi-word name no lookup reaches", "Getting Started", {}},
      {"bytes from 128 end a word and start none", "\x92Index \x81x", {{2, 5}, {9, 1}}},
      {"a line of 80 with a link at its end", std::string(75, '.') + " Tail", {{77, 4}}},
      {"an empty line", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LinkWordsOf(c.line), c.links);
  }
}

TEST(LinkWords, AreLinesAsShownWithTheirMarkersTakenOut) {
  PageLines page;
  page.count = 2;
  page.lines[1].Set("read @Index@ and ^Tail^ and @dex@ again");
  page.lines[2].Set("~Index~ x");
  RelatedList related;
  CollectLinks(page, related);
  // Stops the test on a difference, since the positions below count characters of exactly this
  // text.
  ASSERT_EQ(page.lines[1].Str(), "read Index and Tail and @dex@ again");
  // The second pair of a kind keeps its markers, and its word still starts after the marker.
  EXPECT_EQ(LinkWordsOf(page.lines[1].Str()), (std::vector<std::pair<int, int>>{{6, 5}, {16, 4}, {26, 3}}));
  EXPECT_EQ(LinkWordsOf(page.lines[2].Str()), (std::vector<std::pair<int, int>>{{1, 5}, {7, 1}}));
}

// The slot of the link word at q by its definition, a word start whose lookup finds a topic; 0 for none.
uint16_t LinkSlotByLookup(const std::string& line, int q, const NamedTable& t) {
  // Goes without the finder's first-character table, so it can serve as the measure for the
  // finder.
  return IsWordStart(line, q) ? LookUpWord(line, q, t.table, t.count) : 0;
}

TEST(LinkWords, NextAndPreviousFindTheNearestOnEitherSide) {
  const std::string lines[] = {"see Index, then dex (notes)_under", " Lead " + Word35 + " x", "Getting Started",
                               std::string(79, '.') + "x", "lower Index(notes) 2024"};
  const NamedTable& t = Topics();
  const LinkWordFinder finder = MakeLinkWordFinder(t.table, t.count);
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    const int n = int(line.size());
    // Runs past both ends: 0, n + 1 and n + 2 lie outside the line, where the searches must clamp
    // their start and LinkWordAt must return position 0.
    for (int p = 0; p <= n + 2; p++) {
      SCOPED_TRACE(p);
      int next = 0, previous = 0;
      // The next word may start at p itself, the previous one must start before it. In the first
      // line Index is at 5 and dex at 17: p = 5 gives 5 and 0, p = 6 gives 17 and 5.
      for (int q = std::max(p, 1); q <= n && next == 0; q++) next = LinkSlotByLookup(line, q, t) ? q : 0;
      for (int q = std::min(p - 1, n); q >= 1 && previous == 0; q--) previous = LinkSlotByLookup(line, q, t) ? q : 0;
      // The finder passes over no word whose lookup finds a topic, and finds the same topic.
      const LinkWord at = LinkWordAt(line, p, finder);
      const uint16_t slot = p >= 1 && p <= n ? LinkSlotByLookup(line, p, t) : 0;
      EXPECT_EQ(std::make_pair(at.position, at.slot), std::make_pair(slot ? p : 0, slot));
      EXPECT_EQ(NextLinkWord(line, p, finder).position, next);
      EXPECT_EQ(PreviousLinkWord(line, p, finder).position, previous);
    }
  }
}

}  // namespace
