// A topic's page: its body lines read from the help source, and the page window.
#pragma once

#include <cstdint>
#include <string>

#include "console/pstring.h"
#include "shared/textfile.h"
#include "shared/topic.h"

constexpr int MaxPageLines = 25;
constexpr int VisiblePageLines = 19;

struct PageLines {
  PString<80> lines[MaxPageLines + 1];  // lines[1] .. lines[25]
  int32_t count = 0;
};

// Opens stem + ".Hlp" into file, skips entry.LineNo lines and reads the body up to "!#"; file stays open.
void ReadTopicLines(const std::string& helpStem, uint8_t* helpTextBuffer, const TopicEntry& entry,
                    TextFile& file, PageLines& page);
// Draws the frame, the title and lines 1 to 19 in the current colours.
void DrawPageWindow(const TopicEntry& entry, const PageLines& page);
