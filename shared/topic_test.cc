/*
 * Checks the topic index from its bytes up to its search: the record encoding, the string order,
 * the filling of names, loading from real files in a temporary directory, lookup, and release.
 * Loading tests build their files by joining encoded records, while lookup tests skip the file and
 * fill a table directly. Entries are owned by the table's slots, so a test that loads some has to
 * free them with the count it got. The last part replaces the program's global new and delete,
 * which lets one test see the order in which blocks are released.
 */
#include "shared/topic.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shared/file_testing.h"

namespace {

// A fresh directory to hold index files; the current directory stays as it is.
struct TempDir : TempDirectory {
  TempDir() : TempDirectory(DirUse::Stay) {}
  // Writes stem.Hdx and returns the stem (with its directory).
  std::string WriteIndex(const std::string& bytes) const {
    std::string stem = path + "/help";
    WriteFile(stem + ".Hdx", bytes);
    return stem;
  }
};

// Takes the name as given, without filling, so that tests can also make entries with a short
// length byte.
TopicEntry Entry(std::string_view name, int32_t lineNo) {
  TopicEntry e;
  e.Name.Set(name);
  e.LineNo = lineNo;
  return e;
}

std::string Record(std::string_view name, int32_t lineNo) {
  uint8_t bytes[TopicEntryBytes];
  // The name is filled first, so the record starts with a length byte of 30 unless a test changes
  // it afterwards.
  EncodeTopicEntry(Entry(PadTopicName(name), lineNo), bytes);
  return std::string(reinterpret_cast<char*>(bytes), TopicEntryBytes);
}

TEST(TopicEntry, EncodesByteForByte) {
  uint8_t out[TopicEntryBytes];
  // Four different bytes in the line number make a wrong byte order visible: 0x01020304 has to
  // come out as 4, 3, 2, 1.
  EncodeTopicEntry(Entry(PadTopicName("Alpha"), 0x01020304), out);
  const uint8_t expected[TopicEntryBytes] = {30,  'A', 'l', 'p', 'h', 'a', ' ', ' ', ' ', ' ', ' ', ' ',
                                             ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                             ' ', ' ', ' ', ' ', ' ', ' ', ' ', 4,   3,   2,   1};
  EXPECT_EQ(std::vector<uint8_t>(out, out + TopicEntryBytes), std::vector<uint8_t>(expected, expected + 35));

  // An unfilled name keeps its own length of 2, and -2 is stored in two's complement. The bytes
  // between the name and the number are left unchecked.
  EncodeTopicEntry(Entry("Hi", -2), out);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 'H');
  EXPECT_EQ(out[2], 'i');
  EXPECT_EQ(std::vector<uint8_t>(out + 31, out + 35), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST(TopicEntry, DecodesByteForByte) {
  uint8_t in[TopicEntryBytes];
  // Name bytes from 0x81 up show that characters above 127 pass through unchanged.
  for (int i = 0; i < TopicEntryBytes; i++) in[i] = uint8_t(0x80 + i);
  in[0] = 3;
  in[31] = 0x78;
  in[32] = 0x56;
  in[33] = 0x34;
  // A top byte of 0x92 sets the sign bit, so the decoded line number is negative.
  in[34] = 0x92;
  TopicEntry e = DecodeTopicEntry(in);
  EXPECT_EQ(e.Name.Length(), 3);
  EXPECT_EQ(e.Name.Str(), "\x81\x82\x83");
  EXPECT_EQ(e.LineNo, int32_t(0x92345678u));

  in[0] = 200;  // longer than the name field: its 30 bytes are the name
  e = DecodeTopicEntry(in);
  EXPECT_EQ(e.Name.b[0], 30);
  EXPECT_EQ(e.Name.Str(), std::string(reinterpret_cast<char*>(in + 1), 30));

  uint8_t again[TopicEntryBytes];
  // The length goes back to 30 because decoding lowers 200 to 30, and the round trip would then
  // differ in its first byte.
  in[0] = 30;
  EncodeTopicEntry(DecodeTopicEntry(in), again);
  EXPECT_EQ(std::vector<uint8_t>(in, in + 35), std::vector<uint8_t>(again, again + 35));
}

TEST(Topic, CompareStrings) {
  struct Case {
    std::string a, b;
    int sign;
  };
  const std::vector<Case> cases = {
      {"", "", 0},        {"abc", "abc", 0},
      {"a", "b", -1},     {"b", "a", 1},
      {"ab", "abc", -1},  {"abc", "ab", 1},
      {"", "a", -1},      {"Z", "a", -1},
      {" ", "0", -1},     {" ", "A", -1},
      {"\x80", "z", 1},   {"\xff", "\x7f", 1},
      {"abd", "abcz", 1}, {"Alpha" + std::string(25, ' '), "Alpha", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.a + "\" vs \"" + c.b + "\"");
    int r = CompareStrings(c.a, c.b);
    // Only the sign is compared, so the test accepts any negative or positive result.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
}

TEST(Topic, PadTopicName) {
  EXPECT_EQ(PadTopicName(""), std::string(30, ' '));
  EXPECT_EQ(PadTopicName("Keys"), "Keys" + std::string(26, ' '));
  EXPECT_EQ(PadTopicName(" a b "), " a b " + std::string(25, ' '));
  EXPECT_EQ(PadTopicName(std::string(40, 'q')), std::string(30, 'q'));
}

// Loads stem's index into table, expecting no failure; the count loaded.
uint16_t LoadWhole(const std::string& stem, TopicTable& table) {
  uint16_t count = 0;
  FileError failure = LoadTopicIndex(stem, table, count);
  // EXPECT is used because gtest's ASSERT macros return without a value and so can't stand in a
  // function that returns one.
  EXPECT_FALSE(failure) << failure.number << " at " << failure.where;
  return count;
}

TEST(Topic, LoadsAnEmptyIndex) {
  TempDir dir;
  TopicTable table;
  std::string stem = dir.WriteIndex("");
  EXPECT_EQ(LoadWhole(stem, table), 0);
  EXPECT_EQ(table.slot[1], nullptr);
  // With a count of 0 the search returns before it looks at a slot, so the null slot 1 is not
  // followed.
  EXPECT_EQ(FindTopic(table, PadTopicName("x"), 0), 0);
}

TEST(Topic, LoadsInFileOrderWithoutChecks) {
  TempDir dir;
  std::string bytes = Record("Zulu", 7) + Record("Alpha", 3) + Record("Alpha", -1);
  uint8_t odd[TopicEntryBytes] = {40};  // a length byte beyond the name field
  // The 30 name bytes run from 'b' and wrap after 'z'; the four number bytes stay zero.
  for (int i = 1; i <= 30; i++) odd[i] = uint8_t('a' + i % 26);
  bytes += std::string(reinterpret_cast<char*>(odd), TopicEntryBytes);
  // Replacing the length byte 30 by 4 leaves the filled bytes in place, so the name read back is
  // "Mid" and one space.
  bytes += Record("Mid", 0).replace(0, 1, 1, '\x04');  // a short name is honoured
  TopicTable table;
  // ASSERT ends the test on a wrong count, before the slots below are dereferenced.
  ASSERT_EQ(LoadWhole(dir.WriteIndex(bytes), table), 5);
  EXPECT_EQ(table.slot[1]->Name.Str(), PadTopicName("Zulu"));
  EXPECT_EQ(table.slot[1]->LineNo, 7);
  EXPECT_EQ(table.slot[2]->Name.Str(), PadTopicName("Alpha"));
  EXPECT_EQ(table.slot[3]->LineNo, -1);
  EXPECT_EQ(table.slot[4]->Name.Str(), std::string(reinterpret_cast<char*>(odd + 1), 30));
  EXPECT_EQ(table.slot[5]->Name.Str(), "Mid ");
  EXPECT_EQ(table.slot[6], nullptr);
  FreeTopicTable(table, 5);
  EXPECT_EQ(table.slot[1], nullptr);
}

TEST(Topic, KeepsTheFirst512Records) {
  TempDir dir;
  std::string bytes;
  // 600 records are 21000 bytes, more than nine of the loader's 2240-byte blocks, so this covers
  // repeated reads as well as the limit of 512.
  for (int i = 1; i <= 600; i++) bytes += Record("T" + std::to_string(i), i);
  TopicTable table;
  ASSERT_EQ(LoadWhole(dir.WriteIndex(bytes), table), 512);
  for (int i = 1; i <= 512; i++) {
    ASSERT_NE(table.slot[i], nullptr);
    ASSERT_EQ(table.slot[i]->LineNo, i);
    ASSERT_EQ(table.slot[i]->Name.Str(), PadTopicName("T" + std::to_string(i)));
  }
  FreeTopicTable(table, 512);
}

TEST(Topic, ShortLastRecordIsError100) {
  TempDir dir;
  // At 36 bytes the file holds one whole record and one byte left over: slot 1 is filled although
  // the load fails.
  std::string stem = dir.WriteIndex(Record("One", 1) + "x");
  TopicTable table;
  uint16_t count = 0;
  FileError failure = LoadTopicIndex(stem, table, count);
  EXPECT_EQ(failure.number, 100);
  EXPECT_EQ(failure.where, "read " + stem + ".Hdx");
  // The next load writes its pointers over the slots without releasing what they held, so the
  // first entry has to go now.
  FreeTopicTable(table, count);
  // Past the 512th record the short one still fails the load.
  std::string many;
  // The eight records after the 512th are read but not stored, and the 3 bytes behind them are
  // still noticed as a short record.
  for (int i = 1; i <= 520; i++) many += Record("T", i);
  stem = dir.WriteIndex(many + "abc");
  failure = LoadTopicIndex(stem, table, count);
  EXPECT_EQ(failure.number, 100);
  EXPECT_EQ(count, 512);
  FreeTopicTable(table, count);
}

TEST(Topic, OpenFailureNamesTheIndex) {
  TempDir dir;
  TopicTable table;
  // Starting from 7 shows that the count is set to 0 even when the open fails.
  uint16_t count = 7;
  FileError failure = LoadTopicIndex(dir.path + "/none", table, count);
  EXPECT_EQ(failure.number, 2);
  EXPECT_EQ(failure.where, "open " + dir.path + "/none.Hdx");
  EXPECT_EQ(count, 0);
  std::string stem = dir.WriteIndex("");
  // Here the regular file help.Hdx stands where a directory is needed, which gives a different
  // error number from a name that doesn't exist.
  failure = LoadTopicIndex(stem + ".Hdx/x", table, count);
  EXPECT_EQ(failure.number, 3);
  EXPECT_EQ(failure.where, "open " + stem + ".Hdx/x.Hdx");
}

// A table of entries named as given, in that order (not sorted).
struct Table {
  TopicTable t;
  uint16_t count = 0;
  explicit Table(const std::vector<std::string>& names, bool pad = true) {
    for (const std::string& n : names) {
      // Counting up first puts the first name in slot 1 and makes each line number equal to its
      // slot.
      count++;
      t.slot[count] = new TopicEntry(Entry(pad ? PadTopicName(n) : n, count));
    }
  }
  ~Table() { FreeTopicTable(t, count); }
};

TEST(Topic, FindTopic) {
  const std::string a40 = "Abcdefghijklmnopqrstuvwxyz0123456789WXYZ";
  struct Case {
    const char* what;
    std::vector<std::string> names;  // padded to 30 unless raw
    std::string key;
    uint16_t slot;
    bool raw = false;
  };
  // Expected slots follow from the probes. With eight names the first probe is slot 4, already a
  // B; with seven, slot 4 is C, so the range shrinks to 1 to 3 and slot 2 is met. The unsorted
  // tables pin down this same path, so another way of halving would change their results.
  const std::vector<Case> cases = {
      {"count 1, found", {"B"}, PadTopicName("B"), 1},
      {"count 1, smaller", {"B"}, PadTopicName("A"), 0},
      {"count 1, greater", {"B"}, PadTopicName("C"), 0},
      {"count 2, first", {"A", "B"}, PadTopicName("A"), 1},
      {"count 2, second", {"A", "B"}, PadTopicName("B"), 2},
      {"count 2, beyond", {"A", "B"}, PadTopicName("C"), 0},
      // The first probe of two is slot 1: a smaller key ends the search there.
      {"count 2 out of order, behind slot 1", {"B", "A"}, PadTopicName("A"), 0},
      {"count 2 out of order, slot 1", {"B", "A"}, PadTopicName("B"), 1},
      {"count 3, each", {"A", "B", "C"}, PadTopicName("C"), 3},
      {"count 3, before all", {"A", "B", "C"}, PadTopicName("0"), 0},
      {"count 3, between", {"A", "C", "E"}, PadTopicName("D"), 0},
      // The first probe of three is slot 2, then slot 3 for a greater key.
      {"count 3 out of order", {"C", "A", "B"}, PadTopicName("B"), 3},
      {"count 3 out of order, missed", {"C", "A", "B"}, PadTopicName("C"), 0},
      {"duplicates: the first met", {"A", "A", "B", "B", "B", "C", "D", "E"}, PadTopicName("B"), 4},
      {"duplicates: halving meets the lower", {"A", "B", "B", "C", "D", "E", "F"}, PadTopicName("B"), 2},
      {"duplicates: all equal", {"X", "X", "X", "X", "X"}, PadTopicName("X"), 3},
      {"40-character key is looked up by its first 30", {"A", a40.substr(0, 30), "z"}, a40, 2},
      {"40-character key, differing within 30",
       {"A", a40.substr(0, 30), "z"},
       a40.substr(0, 29) + "!" + a40.substr(30),
       0},
      {"five letters without filling", {"Alpha", "Beta", "Gamma"}, "Alpha", 0},
      {"five letters with filling", {"Alpha", "Beta", "Gamma"}, "Alpha" + std::string(25, ' '), 1},
      {"a case difference", {"Alpha", "Beta", "Gamma"}, PadTopicName("alpha"), 0},
      {"a stored short name compares as it is", {"Alpha", "Beta", "Gamma"}, "Beta", 2, true},
      {"a stored short name against a filled key", {"Alpha", "Beta", "Gamma"}, PadTopicName("Beta"), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table table(c.names, !c.raw);
    EXPECT_EQ(FindTopic(table.t, c.key, table.count), c.slot);
  }
  Table empty({});
  EXPECT_EQ(FindTopic(empty.t, PadTopicName("A"), 0), 0);
}

TEST(Topic, FindTopicOverAFullTable) {
  std::vector<std::string> names;
  for (int i = 0; i < 512; i++) {
    char buf[8];
    // Four digits with leading zeros make the text order agree with the number order, as the
    // search needs. Only even numbers are stored, so each odd one is a missing key that falls just
    // after a stored name.
    std::snprintf(buf, sizeof buf, "N%04d", i * 2);
    names.push_back(buf);
  }
  Table table(names);
  for (int i = 0; i < 512; i++) {
    ASSERT_EQ(FindTopic(table.t, PadTopicName(names[size_t(i)]), 512), i + 1) << names[size_t(i)];
    char between[8];
    std::snprintf(between, sizeof between, "N%04d", i * 2 + 1);
    ASSERT_EQ(FindTopic(table.t, PadTopicName(between), 512), 0) << between;
  }
  // A count below the table's size searches only that many slots.
  EXPECT_EQ(FindTopic(table.t, PadTopicName(names[300]), 300), 0);
  // The vector counts from 0 and the slots from 1: names[299] is in slot 300, the last one
  // searched, and names[300] is just outside.
  EXPECT_EQ(FindTopic(table.t, PadTopicName(names[299]), 300), 300);
}

}  // namespace

// Records the order in which FreeTopicTable gives the blocks back.
namespace {
// While this is null, delete records nothing; a test points it at its own vector only around the
// call it watches.
std::vector<void*>* freed = nullptr;
}

// Replaces delete for the whole program, so it must release with free what the operator new below
// gets from malloc.
void operator delete(void* p) noexcept {
  if (freed && p) freed->push_back(p);
  std::free(p);
}
// The compiler may call this sized form for a delete expression; passing it on records the block
// once, whichever form is chosen.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new(std::size_t n) {
  for (;;) {
    // malloc(0) may return null, but new has to give a valid pointer for size 0, so one byte is
    // asked for instead.
    if (void* p = std::malloc(n ? n : 1)) return p;
    std::new_handler h = std::get_new_handler();
    if (!h) throw std::bad_alloc();
    // The handler may make memory available, so the loop tries again; it ends by success, by an
    // exception, or when no handler is left.
    h();
  }
}

namespace {

TEST(Topic, FreeTopicTableReleasesInReverseOrder) {
  TopicTable table;
  std::vector<void*> order;
  for (int i = 1; i <= 5; i++) table.slot[i] = new TopicEntry(Entry("x", i));
  // The expected addresses are noted from slot 5 down to 1 before the release, which sets the
  // slots to null.
  for (int i = 5; i >= 1; i--) order.push_back(table.slot[i]);
  std::vector<void*> seen;
  // Room is reserved up front because growing the vector inside delete would release its old block
  // and call delete again in the middle of push_back.
  seen.reserve(16);
  freed = &seen;
  FreeTopicTable(table, 5);
  // Recording stops before the check, so blocks released by gtest or by the vectors themselves are
  // not added to seen.
  freed = nullptr;
  EXPECT_EQ(seen, order);
}

}  // namespace
