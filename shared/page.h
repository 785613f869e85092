// A topic's page: the body lines of its topic in the help source, as many as a page holds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shared/fileerror.h"
#include "shared/pstring.h"
#include "shared/textfile.h"
#include "shared/topic.h"

// The lines a page holds: a topic that runs on past them is cut.
constexpr int MaxPageLines = 1000;
// The lines the page window shows at a time.
constexpr int VisiblePageLines = 19;
// The room a page has from the start; a longer topic makes it grow as it is read.
constexpr int ShortPageLines = 25;
// The columns of a page line that lie inside the page frame.
constexpr int PageTextWidth = 75;

// The note on the bottom border of a page that was cut.
inline std::string PageCutNote() { return " Page cut after " + std::to_string(MaxPageLines) + " lines "; }

struct PageLines {
  std::vector<PString<80>> lines = std::vector<PString<80>>(ShortPageLines + 1);  // lines[1] .. lines[count]
  int32_t count = 0;
  bool cut = false;  // the topic ran on past MaxPageLines
  // ReadTopicLines: the entry's line is a header naming its topic. When it is not, the source was
  // changed after its index was built, and the page is what that line starts all the same.
  bool headerMatches = true;
};

// Opens stem + ".Hlp" into file, skips entry.LineNo lines and reads the body up to "!#" or MaxPageLines lines,
// telling whether the last line skipped is entry's header; file stays open when it could be opened, with
// no part of it mapped.
[[nodiscard]] FileError ReadTopicLines(const std::string& helpStem, uint8_t* helpTextBuffer, const TopicEntry& entry,
                                       TextFile& file, PageLines& page);

// Reads the pages of slots 1 to count in one pass over stem + ".Hlp" through helpTextBuffer, each
// page as ReadTopicLines reads it, and hands each to take as soon as it is whole; pages that
// begin on the same line come in slot order. Only the pages of topics that overlap are held at once.
[[nodiscard]] FileError ReadTopicPages(const std::string& helpStem, uint8_t* helpTextBuffer, const TopicTable& table,
                                       uint16_t count, const std::function<void(uint16_t slot, PageLines& page)>& take);
