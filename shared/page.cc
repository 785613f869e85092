#include "shared/page.h"

#include <algorithm>
#include <list>

#include "shared/helpsource.h"

namespace {

// Adds line to page; false when the page is whole (a topic end, or a line past the cut).
bool AddPageLine(PageLines& page, std::string_view line) {
  if (IsTopicEnd(line)) return false;
  // Nothing past the cut is ever looked at, so reading stops at the first line beyond it.
  if (page.count == MaxPageLines) {
    page.cut = true;
    return false;
  }
  page.count++;
  if (size_t(page.count) >= page.lines.size()) {
    // A long page takes room for the limit at once: no block is left behind by growing, and only
    // the lines held are ever touched.
    page.lines.reserve(MaxPageLines + 1);
    page.lines.emplace_back();
  }
  page.lines[size_t(page.count)].Set(line);
  return true;
}

// True when line is the header that names entry's topic.
bool HeadsEntry(std::string_view line, const TopicEntry& entry) {
  return IsTopicHeader(line) && TopicHeaderName(line) == PadTopicName(NameOf(entry));
}

}  // namespace

FileError ReadTopicLines(const std::string& helpStem, uint8_t* helpTextBuffer, const TopicEntry& entry, TextFile& file,
                         PageLines& page) {
  page.count = 0;
  page.cut = false;
  page.headerMatches = false;
  if (FileError failure = OpenTextFile(file, helpStem + ".Hlp", helpTextBuffer, HelpTextBufferSize)) return failure;
  // The page view keeps its file open while it is shown: its skip keeps little of it mapped.
  GiveBackPassedPages(file);
  // The entry's LineNo is the header's own line, so the next line read is the body's first.
  std::string line;
  if (entry.LineNo >= 1) {
    SkipTextLines(file, entry.LineNo - 1);
    page.headerMatches = ReadTextLine(file, line) && HeadsEntry(line, entry);
  }
  while (ReadTextLine(file, line) && AddPageLine(page, line)) {
  }
  // The page is held: an open page view keeps its file, but none of the memory its skip mapped.
  ReleaseTextMapping(file);
  return file.error;
}

namespace {

struct OpenPage {
  uint16_t slot;
  PageLines page;
  bool header;  // the next line read is the entry's line, the header
};

}  // namespace

FileError ReadTopicPages(const std::string& helpStem, uint8_t* helpTextBuffer, const TopicTable& table, uint16_t count,
                         const std::function<void(uint16_t slot, PageLines& page)>& take) {
  struct Start {
    long line;  // lines skipped before the page is looked at: its header's, when it has one, is the next
    uint16_t slot;
  };
  std::vector<Start> order;
  order.reserve(count);
  for (uint16_t s = 1; s <= count; s++) order.push_back({std::max(long(table.slot[s]->LineNo) - 1, 0L), s});
  std::sort(order.begin(), order.end(),
            [](const Start& a, const Start& b) { return a.line != b.line ? a.line < b.line : a.slot < b.slot; });

  TextFile file;
  if (FileError failure = OpenTextFile(file, helpStem + ".Hlp", helpTextBuffer, HelpTextBufferSize)) return failure;
  std::list<OpenPage> open;  // in slot order among those that began on one line, and in order of their start
  size_t next = 0;
  long read = 0;  // lines read or skipped
  TextLineView view;
  for (;;) {
    if (open.empty()) {
      if (next == order.size()) break;
      SkipTextLines(file, order[next].line - read);
      read = order[next].line;
    }
    for (; next < order.size() && order[next].line == read; next++) {
      const bool header = table.slot[order[next].slot]->LineNo >= 1;
      open.push_back({order[next].slot, {}, header});
      // As ReadTopicLines says: a page without a header line to look at does not match its entry.
      open.back().page.headerMatches = false;
    }
    if (!ReadTextLineView(file, view)) break;
    read++;
    for (auto it = open.begin(); it != open.end();) {
      if (it->header) {
        it->page.headerMatches = HeadsEntry(view.text, *table.slot[it->slot]);
        it->header = false;
        ++it;
      } else if (AddPageLine(it->page, view.text)) {
        ++it;
      } else {
        take(it->slot, it->page);
        it = open.erase(it);
      }
    }
  }
  // The text ended: what is open ends here, and what had not begun is empty.
  for (OpenPage& page : open) take(page.slot, page.page);
  for (; next < order.size(); next++) {
    PageLines empty;
    empty.headerMatches = false;
    take(order[next].slot, empty);
  }
  FileError failure = file.error;
  CloseTextFile(file);
  return failure;
}
