// The search window: finds the topics whose name or page holds a text and opens their pages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/fileerror.h"
#include "shared/pstring.h"
#include "shared/topic.h"
#include "viewer/viewedhelp.h"

constexpr int SearchTextLength = 30;

// The text of the last search of this run; the window starts with it.
extern PString<SearchTextLength> LastSearchText;

// One topic found: where its first match lies on its page.
struct SearchHit {
  uint16_t slot = 0;
  int32_t line = 0;  // 1-based page line of the first match; 0 when only the name holds the text
  int column = 0;    // 1-based position of the match in that line
  PString<80> text;  // that page line, as the page shows it
};

// The topics found, in slot order.
struct SearchResults {
  SearchHit hits[MaxTopics];
  uint16_t count = 0;
};

// Finds text (case folded) in the names and pages of help's topics, reading its help source
// once through its buffer; an empty text finds nothing. Its level plays no part.
[[nodiscard]] FileError SearchTopics(const ViewedHelp& help, std::string_view text, SearchResults& results);
// The search window over the screen at help's level (0 for the topic menu), until Esc; gives the screen back.
void ShowSearchWindow(const ViewedHelp& help);
