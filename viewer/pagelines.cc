#include "viewer/pagelines.h"

#include "console/console.h"
#include "console/toolkit.h"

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
