#include "shared/page.h"

#include "shared/helpsource.h"

FileError ReadTopicLines(const std::string& helpStem, uint8_t* helpTextBuffer, const TopicEntry& entry,
                         TextFile& file, PageLines& page) {
  page.count = 0;
  if (FileError failure = OpenTextFile(file, helpStem + ".Hlp", helpTextBuffer, HelpTextBufferSize)) return failure;
  // The entry's LineNo is the header's own line, so the next line read is the body's first.
  SkipTextLines(file, entry.LineNo);
  std::string line;
  while (ReadTextLine(file, line)) {
    if (IsTopicEnd(line)) break;
    // Lines past the 25th are read only to find the topic end; the count stops at 26
    // so that a topic running on for billions of lines cannot overflow it.
    if (page.count <= MaxPageLines) page.count++;
    if (page.count <= MaxPageLines) page.lines[page.count].Set(line);
  }
  if (page.count > MaxPageLines) page.count = MaxPageLines;
  return file.error;
}
