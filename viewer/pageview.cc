#include "viewer/pageview.h"

#include <algorithm>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/runerror.h"
#include "console/toolkit.h"
#include "shared/links.h"
#include "shared/textfile.h"
#include "shared/words.h"
#include "viewer/builtin_help.h"
#include "viewer/pagelines.h"
#include "viewer/related.h"
#include "viewer/search.h"

namespace {

constexpr int FirstColumn = 4;
constexpr int LastColumn = 78;
constexpr int FirstRow = 3;
constexpr int LastRow = 21;
constexpr int TabWidth = 10;
constexpr char NoLinksMessage[] = " \xAE No Related Topic(s) Defined \xAF ";
constexpr int WheelLines = 3;  // lines a wheel step scrolls a longer page

// What a mouse report does on a page whose last window starts at lastTop: a left press on the page window
// puts the cursor on that cell, kept to the cursor's area, and on the cursor's own cell it is Enter; a wheel
// step scrolls a longer page, and is Up or Down on a page that fits the window; anything else is Key::None.
Key PageMouseAction(const MouseEvent& report, int lastTop, int& top, int& column, int& row) {
  switch (report.button) {
    case MouseButton::WheelUp:
      if (lastTop == 1) return Key::Up;
      top = std::max(top - WheelLines, 1);
      return Key::None;
    case MouseButton::WheelDown:
      if (lastTop == 1) return Key::Down;
      top = std::min(top + WheelLines, lastTop);
      return Key::None;
    case MouseButton::Left:
      if (!report.pressed || report.column < 1 || report.column > 79 || report.row < 1 || report.row > 22) {
        return Key::None;
      }
      if (report.column == column && report.row == row) return Key::Enter;
      column = std::clamp(report.column, FirstColumn, LastColumn);
      row = std::clamp(report.row, FirstRow, LastRow);
      return Key::None;
    default: return Key::None;
  }
}

}  // namespace

void LookUpWordAtCursor(const PString<80>& line, int start, const ViewedHelp& help) {
  uint16_t found = LookUpWord(line.Str(), start, *help.table, help.count);
  if (found != 0 && help.level < MaxViewLevel) {
    ShowTopicPage(OneLevelDeeper(help), found, 1);
  } else {
    Bell();
  }
}

void ShowTopicPage(const ViewedHelp& help, uint16_t base, uint16_t offset, PagePosition start) {
  WindowState* saved = OpenScreenLevel();
  TextColor(1);
  TextBackground(3);

  const TopicEntry& entry = *help.table->slot[base + offset - 1];
  TextFile file;
  PageLines page;
  RelatedList related;
  if (FileError failure = ReadTopicLines(help.stem, help.buffer, entry, file, page)) RunError(failure.number, failure.where);
  CollectLinks(page, related);

  const int lastTop = LastPageTop(page);
  int line = std::clamp(start.line, 1, page.count > 1 ? int(page.count) : 1);
  int top = line <= VisiblePageLines ? 1 : std::min(line - VisiblePageLines / 2, lastTop);
  int row = line - top + FirstRow;
  int column = std::clamp(start.position + FirstColumn - 1, FirstColumn, LastColumn);
  DrawPageWindow(entry, page, top);
  int shownTop = top;
  bool messageShown = false;

  bool done = false;
  while (!done) {
    GotoXY(column, row);
    MouseEvent report;
    Key key = ReadKeyOrMouse(report);
    if (key == Key::Mouse) key = PageMouseAction(report, lastTop, top, column, row);
    switch (key) {
      case Key::Left:
        if (column > FirstColumn) column--;
        break;
      case Key::Right:
        if (column < LastColumn) column++;
        break;
      case Key::Up:
        if (row > FirstRow)
          row--;
        else if (top > 1)
          top--;
        break;
      case Key::Down:
        if (row < LastRow)
          row++;
        else if (top < lastTop)
          top++;
        break;
      case Key::Home: column = FirstColumn; break;
      case Key::End: column = LastColumn; break;
      case Key::PgUp:
        if (row > FirstRow)
          row = FirstRow;
        else
          top = std::max(top - VisiblePageLines, 1);
        break;
      case Key::PgDn:
        if (row < LastRow)
          row = LastRow;
        else
          top = std::min(top + VisiblePageLines, lastTop);
        break;
      case Key::CtrlHome:
        top = 1;
        row = FirstRow;
        break;
      case Key::CtrlEnd:
        top = lastTop;
        row = page.count > 0 ? int(page.count) - top + FirstRow : FirstRow;
        break;
      case Key::ShiftTab:
        column -= TabWidth;
        if (column < FirstColumn) column = FirstColumn;
        break;
      case Key::Tab:
        column += TabWidth;
        if (column > LastColumn) column = LastColumn;
        break;
      case Key::F1: ShowBuiltInHelp(); break;
      case Key::Slash: ShowSearchWindow(help); break;
      case Key::Space:
        if (related.count > 0) {
          ShowRelatedItems(help, related);
        } else {
          Bell();
          WriteAt(NoLinksMessage, 0, 23);
          messageShown = true;
        }
        break;
      case Key::Enter: {
        int n = top + row - FirstRow;
        if (n <= page.count) {
          LookUpWordAtCursor(page.lines[size_t(n)], column - 3, help);
        } else {
          Bell();
        }
        break;
      }
      case Key::Esc: done = true; break;
      default: break;
    }
    if (top != shownTop) {
      // The message stands on the shadow row, which the frame's shadow covers: it is written again.
      DrawPageWindow(entry, page, top);
      if (messageShown) WriteAt(NoLinksMessage, 0, 23);
      shownTop = top;
    }
  }

  CloseTextFile(file);
  CloseScreenLevel(saved);
}
