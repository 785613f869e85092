// The page window a topic's page is shown in.
#pragma once

#include "shared/page.h"
#include "shared/topic.h"

// Draws the frame, the title and the 19 lines from line top on in the current colours, with marks
// on the border while lines lie above or below the window and a note on a page that was cut.
void DrawPageWindow(const TopicEntry& entry, const PageLines& page, int top = 1);
// The top line of the last window of page: the one that shows its last line on the bottom row.
int LastPageTop(const PageLines& page);
