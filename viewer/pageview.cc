#include "viewer/pageview.h"

#include <stdlib.h>

#include <algorithm>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/runerror.h"
#include "console/toolkit.h"
#include "shared/lettercase.h"
#include "shared/links.h"
#include "shared/textfile.h"
#include "shared/words.h"
#include "viewer/builtin_help.h"
#include "viewer/messages.h"
#include "viewer/pagelines.h"
#include "viewer/related.h"
#include "viewer/search.h"

bool LinkWordsShown = false;

namespace {

// The cursor's area must match where DrawPageWindow writes: text from column 4, and line top on
// row 3.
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
      // Only top changes; the caller sees that it differs from the line shown and draws again,
      // while the cursor keeps its row.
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
      // This compares the cell as reported, before it is clamped, so a click on the border next to
      // the cursor is not Enter.
      if (report.column == column && report.row == row) return Key::Enter;
      column = std::clamp(report.column, FirstColumn, LastColumn);
      row = std::clamp(report.row, FirstRow, LastRow);
      return Key::None;
    default: return Key::None;
  }
}

// The cursor reaches the positions 1 to PageTextWidth of a line.
constexpr int LastPosition = LastColumn - FirstColumn + 1;

// True when the text stands at position (1-based) of line, letters of either case alike.
bool MatchesAt(std::string_view line, int position, std::string_view text) {
  if (position < 1 || position - 1 + text.size() > line.size()) return false;
  for (size_t k = 0; k < text.size(); k++) {
    if (FoldLetterCase(uint8_t(line[size_t(position - 1) + k])) != FoldLetterCase(uint8_t(text[k]))) return false;
  }
  return true;
}

// The nearest place in reading order after (forward) or before (line, position) that find gives, among the
// positions the cursor reaches; line 0 when there is none. find(text, from, forward) gives the first place
// at or after from, or the last one before from, 0 when none.
template <typename Find>
PagePosition NearestPlace(const PageLines& page, int line, int position, bool forward, Find find) {
  for (int j = line; j >= 1 && j <= page.count; j += forward ? 1 : -1) {
    const std::string_view text = page.lines[size_t(j)].View();
    // Forward from past the cursor, else from the line's start; back from before the cursor, else from
    // past the last position the cursor reaches.
    const int end = LastPosition + 1;
    const int from = forward ? (j == line ? position + 1 : 1) : (j == line ? std::min(position, end) : end);
    int found = find(text, from, forward);
    if (found >= 1 && found <= LastPosition) return {j, found};
  }
  return {0, 0};
}

// The nearest link word after or before (line, position); line 0 when there is none.
PagePosition NearestLinkWord(const PageLines& page, int line, int position, bool forward,
                             const LinkWordFinder& finder) {
  return NearestPlace(page, line, position, forward, [&](std::string_view text, int from, bool next) {
    return (next ? NextLinkWord(text, from, finder) : PreviousLinkWord(text, from, finder)).position;
  });
}

// The nearest place after or before (line, position) where text stands; line 0 when there is none.
PagePosition NearestMatch(const PageLines& page, int line, int position, bool forward, std::string_view text) {
  return NearestPlace(page, line, position, forward, [&](std::string_view shown, int from, bool next) {
    if (next) {
      for (int p = from; p <= int(shown.size()); p++) {
        if (MatchesAt(shown, p, text)) return p;
      }
    } else {
      for (int p = std::min(from - 1, int(shown.size())); p >= 1; p--) {
        if (MatchesAt(shown, p, text)) return p;
      }
    }
    return 0;
  });
}

}  // namespace

void LookUpWordAtCursor(const PString<80>& line, int start, const ViewedHelp& help) {
  uint16_t found = LookUpWord(line.View(), start, *help.table, help.count);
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
  if (FileError failure = ReadTopicLines(help.stem, help.buffer, entry, file, page))
    RunError(failure.number, failure.where);
  // The first topic found so is told.
  if (!page.headerMatches && EndNote().empty()) SetEndNote(StaleIndexNote(help.stem, NameOf(entry)));
  CollectLinks(page, related);

  const int lastTop = LastPageTop(page);
  int line = std::clamp(start.line, 1, page.count > 1 ? int(page.count) : 1);
  int top = line <= VisiblePageLines ? 1 : std::min(line - VisiblePageLines / 2, lastTop);
  int row = line - top + FirstRow;
  int column = std::clamp(start.position + FirstColumn - 1, FirstColumn, LastColumn);
  bool messageShown = false;
  const LinkWordFinder finder = MakeLinkWordFinder(*help.table, help.count);
  // A copy: a search from this page may change the last text while the page waits.
  const PString<SearchTextLength> searchText = LastSearchText;
  const std::string_view searched = searchText.View().substr(0, size_t(start.match));
  // The search's text marked where it stands on the page, until the cursor leaves the place it had then.
  PagePosition mark = start.marked ? PagePosition{line, start.position} : PagePosition{0, 0};
  PagePosition markCursor{line, column - FirstColumn + 1};
  bool linksDrawn = false;
  auto draw = [&] {
    DrawPageWindow(entry, page, top);
    linksDrawn = LinkWordsShown;
    if (LinkWordsShown) MarkLinkWords(page, top, finder);
    if (mark.line != 0) MarkPageText(mark.line, mark.position, int(searched.size()), top);
    // The message stands on the shadow row, which the frame's shadow covers: it is written again.
    if (messageShown) WriteAt(NoLinksMessage, 0, 23);
  };
  // Puts the cursor on place, scrolling the window no further than it brings the place into view.
  auto moveTo = [&](PagePosition place) {
    if (place.line < top) top = place.line;
    if (place.line > top + VisiblePageLines - 1) top = place.line - VisiblePageLines + 1;
    row = place.line - top + FirstRow;
    column = place.position + FirstColumn - 1;
  };
  draw();
  int shownTop = top;

  bool done = false;
  while (!done) {
    GotoXY(column, row);
    bool redraw = false;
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
      case Key::F1:
      case Key::Question: ShowBuiltInHelp(); break;
      case Key::F2:
        LinkWordsShown = !LinkWordsShown;
        // A second viewer started from here, for a related help file, starts with the same choice.
        if (LinkWordsShown)
          setenv("QUENDRIX_LINKS", "1", 1);
        else
          unsetenv("QUENDRIX_LINKS");
        redraw = true;
        break;
      case Key::RightBracket:
      case Key::LeftBracket:
      case Key::SmallN:
      case Key::CapitalN: {
        const bool toLink = key == Key::RightBracket || key == Key::LeftBracket;
        if (!toLink && searched.empty()) break;  // n and N act only on a page the search opened
        const bool forward = key == Key::RightBracket || key == Key::SmallN;
        const int n = top + row - FirstRow, p = column - FirstColumn + 1;
        PagePosition next =
            toLink ? NearestLinkWord(page, n, p, forward, finder) : NearestMatch(page, n, p, forward, searched);
        if (next.line == 0) {
          Bell();
          break;
        }
        moveTo(next);
        if (!toLink) {
          mark = markCursor = next;
          redraw = true;
        }
        break;
      }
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
    if (mark.line != 0 &&
        (markCursor.line != top + row - FirstRow || markCursor.position != column - FirstColumn + 1)) {
      mark = {0, 0};
      redraw = true;
    }
    // F2 pressed on a page opened from this one holds here too once that page has given the screen back.
    if (LinkWordsShown != linksDrawn) redraw = true;
    if (redraw || top != shownTop) {
      draw();
      shownTop = top;
    }
  }

  CloseTextFile(file);
  CloseScreenLevel(saved);
}
