#include "shared/words.h"

#include <algorithm>
#include <cstring>

bool IsWordChar(uint8_t ch) {
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) return true;
  switch (ch) {
    case '(':
    case ')':
    case '-':
    case '[':
    case ']':
    case '_':
    case '{':
    case '}': return true;
    default: return false;
  }
}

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
  if (position < 1 || position > int(line.size())) return false;
  return position == 1 ||
         (IsWordChar(uint8_t(line[size_t(position - 1)])) && !IsWordChar(uint8_t(line[size_t(position - 2)])));
}

LinkWord LinkWordAt(std::string_view line, int position, const TopicTable& table, uint16_t count) {
  if (!IsWordStart(line, position)) return {};
  uint16_t slot = LookUpWord(line, position, table, count);
  if (slot == 0) return {};
  return {position, WordLength(line, position), slot};
}

LinkWord NextLinkWord(std::string_view line, int from, const TopicTable& table, uint16_t count) {
  for (int p = std::max(from, 1); p <= int(line.size()); p++) {
    LinkWord word = LinkWordAt(line, p, table, count);
    if (word.position != 0) return word;
  }
  return {};
}

LinkWord PreviousLinkWord(std::string_view line, int before, const TopicTable& table, uint16_t count) {
  for (int p = std::min(before - 1, int(line.size())); p >= 1; p--) {
    LinkWord word = LinkWordAt(line, p, table, count);
    if (word.position != 0) return word;
  }
  return {};
}
