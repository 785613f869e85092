#include "shared/links.h"

#include "shared/topic.h"

const uint8_t LinkMarkers[5] = {0, '@', '^', '~', 0x92};

void TakeLinkWord(PString<80>& line, int p1, int p2, uint8_t kind, RelatedItem& item) {
  std::string text = line.Str();
  text.erase(size_t(p2 - 1), 1);
  line.Set(text);
  // Exactly what stood between the two markers, empty when they were adjacent.
  item.word.Set(PadTopicName(std::string_view(text).substr(size_t(p1 - 1), size_t(p2 - p1))));
  item.kind = kind;
}

uint8_t CollectLinks(PageLines& page, RelatedList& list) {
  int counter = 0;
  for (int n = 1; n <= page.count; n++) {
    PString<80>& line = page.lines[n];
    for (uint8_t kind = RelatedTopic; kind <= Animation; kind++) {
      const char marker = char(LinkMarkers[kind]);
      std::string text = line.Str();
      size_t first = text.find(marker);
      if (first == std::string::npos) continue;
      text.erase(first, 1);
      size_t second = text.find(marker, first);
      if (second == std::string::npos) continue;  // the line is left as it was
      line.Set(text);
      counter++;
      if (counter <= MaxRelatedItems) {
        TakeLinkWord(line, int(first + 1), int(second + 1), kind, list.items[counter]);
      } else {
        text.erase(second, 1);
        line.Set(text);
      }
    }
  }
  if (counter > MaxRelatedItems) counter = MaxRelatedItems;
  list.count = uint8_t(counter);
  return list.count;
}

std::string ItemFileStem(const RelatedItem& item) {
  std::string word = item.word.Str();
  std::string stem;
  for (size_t i = 0; i < word.size() && word[i] != ' ' && stem.size() < 8; i++) stem += word[i];
  return stem;
}
