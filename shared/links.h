// Link markers in page lines and the page's related items.
#pragma once

#include <cstdint>
#include <string>

#include "shared/pstring.h"
#include "shared/page.h"

enum LinkKind : uint8_t { RelatedTopic = 1, Picture = 2, ExternalHelp = 3, Animation = 4 };

// The marker characters, indexed by kind 1 to 4.
extern const uint8_t LinkMarkers[5];

struct RelatedItem {
  PString<30> word;  // always 30 characters, filled with spaces
  uint8_t kind = 0;
};

constexpr int MaxRelatedItems = 10;

struct RelatedList {
  RelatedItem items[MaxRelatedItems + 1];  // items[1] .. items[10]
  uint8_t count = 0;
};

// Takes the markers out of page's lines and collects up to 10 items; returns the count.
uint8_t CollectLinks(PageLines& page, RelatedList& list);
// Deletes the closing marker at p2 of line and fills item with the word p1 .. p2 - 1 (1-based positions).
void TakeLinkWord(PString<80>& line, int p1, int p2, uint8_t kind, RelatedItem& item);
// The characters of item's word before its first space, at most 8.
std::string ItemFileStem(const RelatedItem& item);
