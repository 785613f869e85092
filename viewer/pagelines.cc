#include "viewer/pagelines.h"

#include <string>

#include "console/console.h"
#include "console/toolkit.h"

namespace {

// The marks stand over the right part of the borders, clear of the title (columns 24 to 55)
// and of the note in the middle of the bottom border.
constexpr uint8_t MarkColumn = 74;
constexpr char LinesAboveMark[] = " \x1E ";  // a triangle pointing up
constexpr char LinesBelowMark[] = " \x1F ";  // a triangle pointing down

std::string CutNote() { return " Page cut after " + std::to_string(MaxPageLines) + " lines "; }

}  // namespace

int LastPageTop(const PageLines& page) { return page.count > VisiblePageLines ? page.count - VisiblePageLines + 1 : 1; }

void DrawPageWindow(const TopicEntry& entry, const PageLines& page, int top) {
  DrawFrame(1, 1, 79, 22, true, true, true);
  std::string title = " ";
  title += entry.Name.Str();
  title += ' ';
  WriteAt(title, 0, 1);
  // Rows 22 to 25 hold the bottom border, the shadow and the status line: the window shows
  // 19 lines, on rows 3 to 21, and the rest of a longer page is reached by scrolling.
  int last = top + VisiblePageLines - 1;
  if (last > page.count) last = page.count;
  for (int j = top; j <= last; j++) WriteAt(page.lines[size_t(j)].Str(), 4, uint8_t(j - top + 3));
  if (top > 1) WriteAt(LinesAboveMark, MarkColumn, 1);
  if (last < page.count) WriteAt(LinesBelowMark, MarkColumn, 22);
  if (page.cut) WriteAt(CutNote(), 0, 22);
}
