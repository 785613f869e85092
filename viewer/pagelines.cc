#include "viewer/pagelines.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/toolkit.h"

namespace {

// The marks stand over the right part of the borders, clear of the title (columns 24 to 55)
// and of the note in the middle of the bottom border.
constexpr uint8_t MarkColumn = 74;
constexpr char LinesAboveMark[] = " \x1E ";  // a triangle pointing up
constexpr char LinesBelowMark[] = " \x1F ";  // a triangle pointing down

// The lines in view on a longer page end just left of the mark on the bottom border, clear of the note.
constexpr int LineCountEnd = MarkColumn - 2;

// The window shows the page's lines on rows 3 to 21 from column 4; the frame lies outside columns 4 to 78.
constexpr int FirstTextRow = 3;
constexpr int FirstTextColumn = 4;
constexpr int LastTextColumn = 78;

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
  for (int j = top; j <= last; j++) WriteAt(page.lines[size_t(j)].Str(), FirstTextColumn, uint8_t(j - top + FirstTextRow));
  if (top > 1) WriteAt(LinesAboveMark, MarkColumn, 1);
  if (last < page.count) WriteAt(LinesBelowMark, MarkColumn, 22);
  if (page.cut) WriteAt(PageCutNote(), 0, 22);
  if (page.count > VisiblePageLines) {
    std::string lines =
        " " + std::to_string(top) + "-" + std::to_string(last) + " of " + std::to_string(page.count) + " ";
    WriteAt(lines, uint8_t(LineCountEnd - int(lines.size()) + 1), 22);
  }
}

namespace {

// Sets the attribute of the cells of positions from .. from + length - 1 of page line line, as far as the window
// from top shows them.
void PaintLine(int line, int from, int length, int top, uint8_t attr) {
  const int y = line - top + FirstTextRow;
  if (line < top || y >= FirstTextRow + VisiblePageLines) return;
  const int x1 = std::max(from + FirstTextColumn - 1, FirstTextColumn);
  const int x2 = std::min(from + length - 1 + FirstTextColumn - 1, LastTextColumn);
  uint8_t* row = VideoMemory() + (y - 1) * ScreenColumns * 2;
  for (int x = x1; x <= x2; x++) row[(x - 1) * 2 + 1] = attr;
}

}  // namespace

void MarkLinkWords(const PageLines& page, int top, const LinkWordFinder& finder) {
  const int last = std::min(top + VisiblePageLines - 1, int(page.count));
  for (int j = top; j <= last; j++) {
    const std::string_view line = page.lines[size_t(j)].View();
    for (LinkWord word = NextLinkWord(line, 1, finder); word.position != 0;
         word = NextLinkWord(line, word.position + word.length, finder)) {
      PaintLine(j, word.position, word.length, top, LinkWordAttr);
    }
  }
}

void MarkPageText(int line, int position, int length, int top) { PaintLine(line, position, length, top, MatchAttr); }
