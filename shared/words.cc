#include "shared/words.h"

#include "shared/topic.h"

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

std::string WordAtPosition(std::string_view line, int start) {
  int length = int(line.size());
  int i = start;
  // The character at start is taken whatever it is; the set only decides how far the word goes on.
  if (start >= 1 && start <= length) {
    do {
      i++;
    } while (i <= length && IsWordChar(uint8_t(line[size_t(i - 1)])));
  }
  std::string word;
  if (i > start) word = std::string(line.substr(size_t(start - 1), size_t(i - start)));
  return PadTopicName(word);
}
