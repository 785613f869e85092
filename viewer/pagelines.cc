#include "viewer/pagelines.h"

#include "console/console.h"
#include "console/toolkit.h"
#include "shared/helpsource.h"

void ReadTopicLines(const std::string& helpStem, uint8_t* helpTextBuffer, const TopicEntry& entry,
                    TextFile& file, PageLines& page) {
  OpenTextFile(file, helpStem + ".Hlp", helpTextBuffer, HelpTextBufferSize);
  // The entry's LineNo is the header's own line, so the next line read is the body's first.
  SkipTextLines(file, entry.LineNo);
  page.count = 0;
  std::string line;
  while (ReadTextLine(file, line)) {
    if (IsTopicEnd(line)) break;
    // Lines past the 25th are read only to find the topic end; the count stops at 26
    // so that a topic running on for billions of lines cannot overflow it.
    if (page.count <= MaxPageLines) page.count++;
    if (page.count <= MaxPageLines) page.lines[page.count].Set(line);
  }
  if (page.count > MaxPageLines) page.count = MaxPageLines;
}

void DrawPageWindow(const TopicEntry& entry, const PageLines& page) {
  DrawFrame(1, 1, 79, 22, true, true, true);
  std::string title = " ";
  title += entry.Name.Str();
  title += ' ';
  WriteAt(title, 0, 1);
  // Rows 22 to 25 hold the bottom border, the shadow and the status line: lines 20 to 25
  // stay in the page but are not drawn, and the cursor never reaches them.
  int shown = page.count < VisiblePageLines ? page.count : VisiblePageLines;
  for (int j = 1; j <= shown; j++) WriteAt(page.lines[j].Str(), 4, uint8_t(j + 2));
}
