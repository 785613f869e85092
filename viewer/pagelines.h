// The page window a topic's page is shown in.
#pragma once

#include <cstdint>

#include "shared/page.h"
#include "shared/topic.h"
#include "shared/words.h"

// The colours of the marks over a page's text: its link words while they are shown, and a search match.
constexpr uint8_t LinkWordAttr = 0x1E;  // yellow on blue
constexpr uint8_t MatchAttr = 0x4F;     // white on red

// Draws the frame, the title and the 19 lines from line top on in the current colours, with marks
// on the border while lines lie above or below the window, the lines in view on a page longer than the
// window, and a note on a page that was cut.
void DrawPageWindow(const TopicEntry& entry, const PageLines& page, int top = 1);
// The top line of the last window of page: the one that shows its last line on the bottom row.
int LastPageTop(const PageLines& page);
// Colours the link words of the lines in the window from line top on in LinkWordAttr.
void MarkLinkWords(const PageLines& page, int top, const LinkWordFinder& finder);
// Colours length characters of page line line from position on in MatchAttr, where the window from top shows them.
void MarkPageText(int line, int position, int length, int top);
