#include "checker/names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TopicName Padded(const std::string& text) { return NameOf(text); }

TEST(NameOf, FillsWithSpacesAndCutsAtThirtyCharacters) {
  EXPECT_EQ(std::string(View(NameOf("Keys"))), "Keys" + std::string(26, ' '));
  EXPECT_EQ(std::string(View(NameOf(std::string(35, 'x')))), std::string(30, 'x'));
  EXPECT_EQ(std::string(View(NameOf(""))), std::string(30, ' '));
}

TEST(NameTable, EmptyTableFindsNothing) {
  NameTable table;
  EXPECT_EQ(FindName(table, Padded("Keys").data()), -1);
}

// Enough names that the table grows from its first 1024 slots several times: every one is
// still found under its own number, with what it was added as.
TEST(NameTable, EveryNameIsFoundAfterTheTableGrows) {
  NameTable table;
  const int count = 5000;
  for (int i = 0; i < count; ++i) {
    const NameState state = NameState(i % 3);
    EXPECT_EQ(AddName(table, Padded("Topic" + std::to_string(i)), i + 1, state), i);
  }
  EXPECT_GE(table.slots.size(), size_t(2 * count));
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    const long found = FindName(table, Padded("Topic" + std::to_string(i)).data());
    ASSERT_EQ(found, i);
    EXPECT_EQ(table.entries[size_t(found)].firstLine, i + 1);
    EXPECT_EQ(table.entries[size_t(found)].state, NameState(i % 3));
  }
  EXPECT_EQ(FindName(table, Padded("Topic" + std::to_string(count)).data()), -1);
}

// The name is compared and hashed in overlapping pieces: a name that differs from one in the
// table in any one of its 30 characters is another name.
TEST(NameTable, ADifferenceInAnyCharacterMakesAnotherName) {
  const std::string base = "abcdefghijklmnopqrstuvwxyz0123";
  NameTable table;
  AddName(table, Padded(base), 1, IndexedName);
  for (size_t at = 0; at < base.size(); ++at) {
    SCOPED_TRACE(at);
    std::string other = base;
    other[at] = '_';
    EXPECT_EQ(FindName(table, Padded(other).data()), -1);
    EXPECT_FALSE(SameName(Padded(base).data(), Padded(other).data()));
  }
  EXPECT_EQ(FindName(table, Padded(base).data()), 0);
}

}  // namespace
