// A topic's page: the body lines of its topic in the help source, as many as a page holds.
#pragma once

#include <cstdint>
#include <string>

#include "shared/fileerror.h"
#include "shared/pstring.h"
#include "shared/textfile.h"
#include "shared/topic.h"

constexpr int MaxPageLines = 25;
constexpr int VisiblePageLines = 19;

struct PageLines {
  PString<80> lines[MaxPageLines + 1];  // lines[1] .. lines[25]
  int32_t count = 0;
};

// Opens stem + ".Hlp" into file, skips entry.LineNo lines and reads the body up to "!#"; file stays open
// when it could be opened.
[[nodiscard]] FileError ReadTopicLines(const std::string& helpStem, uint8_t* helpTextBuffer, const TopicEntry& entry,
                                       TextFile& file, PageLines& page);
