#include "shared/helpname.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/file_testing.h"
#include "shared/helpname_testing.h"

namespace {

using HelpNameTest = TempDirTest;

TEST_F(HelpNameTest, ResolvesEachWayInOrder) {
  WriteResolutionFiles();
  const HelpFilesNeeded needs[2] = {HelpFilesNeeded::SourceAndIndex, HelpFilesNeeded::SourceOnly};
  for (const ResolutionCase& c : ResolutionCases()) {
    for (HelpFilesNeeded needed : needs) {
      SCOPED_TRACE(std::string(c.what) + (needed == HelpFilesNeeded::SourceOnly ? ", source alone" : ""));
      const std::string expected = InFixture(needed == HelpFilesNeeded::SourceOnly ? c.builderStem : c.stem, dir.path);
      HelpFileName name = ResolveHelpFile(InFixture(c.given, dir.path), needed);
      EXPECT_EQ(name.found, !expected.empty());
      if (!name.found) continue;
      EXPECT_EQ(name.stem, expected);
      EXPECT_EQ(name.directory, StemDirectory(expected));
      ASSERT_FALSE(name.looked.empty());
      EXPECT_EQ(name.looked.back(), expected);
      EXPECT_EQ(name.hasTopic, c.topic != nullptr);
      EXPECT_EQ(name.topic, c.topic ? c.topic : "");
    }
  }
}

TEST_F(HelpNameTest, TellsWhatWasLookedForAndWhetherTheNameWasCut) {
  WriteResolutionFiles();
  struct Case {
    std::string given;
    std::vector<std::string> looked;
    bool cut;
  };
  const Case cases[] = {
      {"Nope", {"Nope"}, false},
      {"MyApplicationHelp", {"MyApplicatio"}, true},
      {"MyApplicationHelp.Hlp", {"MyApplicatio"}, true},
      {"nowhere/Demo", {"nowhere/Demo"}, false},
      {"nowhere/Demo/Deeper", {"nowhere/Demo", "nowhere/Demo/Deeper"}, false},
      {"Gone.hlp", {"Gone.hlp", "Gone"}, false},
      {"Gone#Keys", {"Gone#Keys", "Gone"}, false},
      // With a topic, the cut that counts is the help file's, before the "#".
      {"Gone#KeysAndMore", {"Gone#KeysAnd", "Gone"}, false},
      {"MyApplicationHelp#Keys", {"MyApplicatio"}, true},
      {"a\\b/Gone.Hdx#K", {"a/b/Gone.Hdx", "a/b/Gone.Hdx#K", "a/b/Gone"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    HelpFileName name = ResolveHelpFile(c.given, HelpFilesNeeded::SourceAndIndex);
    EXPECT_FALSE(name.found);
    EXPECT_EQ(name.looked, c.looked);
    EXPECT_EQ(name.cut, c.cut);
  }
}

TEST(StemDirectory, IsThePartBeforeTheLastSlash) {
  const std::pair<const char*, const char*> cases[] = {
      {"Demo", "."},
      {"sub/Demo", "sub"},
      {"../docs/Garden", "../docs"},
      {"/Demo", "/"},
      {"/usr/share/a/B", "/usr/share/a"},
  };
  for (const auto& [stem, directory] : cases) {
    SCOPED_TRACE(stem);
    EXPECT_EQ(StemDirectory(stem), directory);
  }
}

// A table of the given names, in the order the builder writes them.
struct TopicTableFixture {
  TopicTable table;
  uint16_t count = 0;
  explicit TopicTableFixture(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      TopicEntry* entry = new TopicEntry;
      entry->Name.Set(PadTopicName(name));
      table.slot[++count] = entry;
    }
  }
  ~TopicTableFixture() { FreeTopicTable(table, count); }
};

TEST(MatchTopicText, ExactThenPrefixThenWhereItSorts) {
  TopicTableFixture topics({"Colours", "Keys", "Keystrokes", "Links", "keys", "menu", "Ümlaut"});
  struct Case {
    const char* text;
    uint16_t slot;
    bool found;
  };
  const Case cases[] = {
      {"Keys", 2, true},  // byte-exact
      {"keys", 5, true},  // byte-exact before a match in other case
      {"KEYS", 2, true},  // other case: the first such
      {"MENU", 6, true},
      {"Keys ", 2, true},  // the filling spaces count for nothing
      {"Key", 2, true},    // prefix: the first name it starts
      {"keyst", 3, true},
      {"li", 4, true},
      {"", 1, true},        // every name starts with nothing
      {"Keysx", 4, false},  // none starts so: the first name after it, case aside
      {"a", 1, false},
      {"Lz", 6, false},
      {"zebra", 7, false},                              // bytes from 128 up sort after the letters
      {"\xFF", 7, false},                               // after every name: the last one
      {"Keys and more, 34 characters long", 3, false},  // a blank sorts before "s"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TopicMatch match = MatchTopicText(topics.table, topics.count, c.text);
    EXPECT_EQ(match.slot, c.slot);
    EXPECT_EQ(match.found, c.found);
  }
}

TEST(MatchTopicText, AnUnknownTextSortsAmongNamesOfMixedCaseCaseAside) {
  // Sorted by bytes, capitals first: case aside, "b" sorts between apple and mango.
  TopicTableFixture topics({"Zebra", "apple", "mango"});
  struct Case {
    const char* text;
    uint16_t slot;
  };
  const Case cases[] = {{"b", 3}, {"AAA", 2}, {"n", 1}, {"zz", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TopicMatch match = MatchTopicText(topics.table, topics.count, c.text);
    EXPECT_EQ(match.slot, c.slot);
    EXPECT_FALSE(match.found);
  }
}

TEST(MatchTopicText, NoTopicsNoSlot) {
  TopicTable table;
  TopicMatch match = MatchTopicText(table, 0, "Keys");
  EXPECT_EQ(match.slot, 0);
  EXPECT_FALSE(match.found);
}

TEST(MatchTopicText, ThirtyCharacterNamesMatchWholeAndByPrefix) {
  const std::string full(30, 'A');
  TopicTableFixture topics({"Alpha", full});
  EXPECT_EQ(MatchTopicText(topics.table, topics.count, full).slot, 2);
  EXPECT_EQ(MatchTopicText(topics.table, topics.count, full + "BEYOND").slot, 2);
  EXPECT_EQ(MatchTopicText(topics.table, topics.count, std::string(29, 'a')).slot, 2);
}

}  // namespace
