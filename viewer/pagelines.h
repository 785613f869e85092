// The page window a topic's page is shown in.
#pragma once

#include "shared/page.h"
#include "shared/topic.h"

// Draws the frame, the title and lines 1 to 19 in the current colours.
void DrawPageWindow(const TopicEntry& entry, const PageLines& page);
