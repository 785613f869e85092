#include "shared/words.h"

#include <algorithm>
#include <cstring>

namespace {

struct WordCharTable {
  bool member[256] = {};
  constexpr WordCharTable() {
    for (int c = 'A'; c <= 'Z'; c++) member[c] = member[c + 32] = true;
    for (int c = '0'; c <= '9'; c++) member[c] = true;
    for (char c : {'(', ')', '-', '[', ']', '_', '{', '}'}) member[uint8_t(c)] = true;
  }
};
constexpr WordCharTable WordChars;

// True when a word starts at position (1 to the line's length) of the line at c.
inline bool StartsWord(const uint8_t* c, int position) {
  return position == 1 || (WordChars.member[c[position - 1]] && !WordChars.member[c[position - 2]]);
}

// The line's characters as bytes.
inline const uint8_t* BytesOf(std::string_view line) { return reinterpret_cast<const uint8_t*>(line.data()); }

}  // namespace

bool IsWordChar(uint8_t ch) { return WordChars.member[ch]; }

int WordLength(std::string_view line, int start) {
  int length = int(line.size());
  if (start < 1 || start > length) return 0;
  // The character at start is taken whatever it is; the set only decides how far the word goes on.
  int i = start + 1;
  while (i <= length && IsWordChar(uint8_t(line[size_t(i - 1)]))) i++;
  return i - start;
}

std::string WordAtPosition(std::string_view line, int start) {
  int n = WordLength(line, start);
  return PadTopicName(n > 0 ? line.substr(size_t(start - 1), size_t(n)) : std::string_view());
}

uint16_t LookUpWord(std::string_view line, int start, const TopicTable& table, uint16_t count) {
  // The word as a topic name: its first 30 characters, filled with spaces.
  char name[TopicNameLength];
  std::memset(name, ' ', sizeof name);
  int n = std::min(WordLength(line, start), TopicNameLength);
  if (n > 0) std::memcpy(name, line.data() + (start - 1), size_t(n));
  return FindTopic(table, std::string_view(name, sizeof name), count);
}

bool IsWordStart(std::string_view line, int position) {
  return position >= 1 && position <= int(line.size()) && StartsWord(BytesOf(line), position);
}

LinkWordFinder MakeLinkWordFinder(const TopicTable& table, uint16_t count) {
  LinkWordFinder finder;
  finder.table = &table;
  finder.count = count;
  // A name the lookup can find is 30 characters long, like the padded word it is compared with.
  for (uint16_t s = 1; s <= count; s++) {
    if (table.slot[s]->Name.Length() > 0) finder.initial[table.slot[s]->Name.b[1]] = true;
  }
  return finder;
}

LinkWord LinkWordAt(std::string_view line, int position, const LinkWordFinder& finder) {
  if (!IsWordStart(line, position)) return {};
  if (!finder.initial[uint8_t(line[size_t(position - 1)])]) return {};
  uint16_t slot = LookUpWord(line, position, *finder.table, finder.count);
  if (slot == 0) return {};
  return {position, WordLength(line, position), slot};
}

LinkWord NextLinkWord(std::string_view line, int from, const LinkWordFinder& finder) {
  // Most positions start no word: they are passed over here, without a call.
  for (int p = std::max(from, 1); p <= int(line.size()); p++) {
    if (!StartsWord(BytesOf(line), p)) continue;
    LinkWord word = LinkWordAt(line, p, finder);
    if (word.position != 0) return word;
  }
  return {};
}

LinkWord PreviousLinkWord(std::string_view line, int before, const LinkWordFinder& finder) {
  for (int p = std::min(before - 1, int(line.size())); p >= 1; p--) {
    if (!StartsWord(BytesOf(line), p)) continue;
    LinkWord word = LinkWordAt(line, p, finder);
    if (word.position != 0) return word;
  }
  return {};
}
