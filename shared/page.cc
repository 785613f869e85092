#include "shared/page.h"

#include "shared/helpsource.h"

FileError ReadTopicLines(const std::string& helpStem, uint8_t* helpTextBuffer, const TopicEntry& entry, TextFile& file,
                         PageLines& page) {
  page.count = 0;
  page.cut = false;
  if (FileError failure = OpenTextFile(file, helpStem + ".Hlp", helpTextBuffer, HelpTextBufferSize)) return failure;
  // The entry's LineNo is the header's own line, so the next line read is the body's first.
  SkipTextLines(file, entry.LineNo);
  std::string line;
  while (ReadTextLine(file, line)) {
    if (IsTopicEnd(line)) break;
    // Nothing past the cut is ever looked at, so reading stops at the first line beyond it.
    if (page.count == MaxPageLines) {
      page.cut = true;
      break;
    }
    page.count++;
    if (size_t(page.count) >= page.lines.size()) {
      // A long page takes room for the limit at once: no block is left behind by growing, and only
      // the lines held are ever touched.
      page.lines.reserve(MaxPageLines + 1);
      page.lines.emplace_back();
    }
    page.lines[size_t(page.count)].Set(line);
  }
  return file.error;
}
