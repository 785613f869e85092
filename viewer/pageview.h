// The page view: one topic's page with a cursor, word lookup and nesting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/pstring.h"
#include "shared/topic.h"
#include "viewer/viewedhelp.h"

constexpr int MaxViewLevel = 8;

// A place on a page: a line of the page as shown (markers taken out) and a position in it, both 1-based.
struct PagePosition {
  int line = 1;
  int position = 1;
  int match = 0;        // opened by the search: the length of its text, which n and N find on the page; else 0
  bool marked = false;  // the search's text stands at this place and is marked until the cursor moves
};

// Whether the page views colour their link words: F2 turns it over for the rest of the run.
extern bool LinkWordsShown;

// Shows the topic at position base + offset - 1 at help's level, until Esc; gives the screen back as it was.
// The cursor starts on start (kept to the page's lines and the window's columns), scrolled into view.
void ShowTopicPage(const ViewedHelp& help, uint16_t base, uint16_t offset, PagePosition start = {});
// Looks up the word at start of line and opens its page a level deeper than help's, or sounds the bell.
void LookUpWordAtCursor(const PString<80>& line, int start, const ViewedHelp& help);
