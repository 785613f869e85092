#include "viewer/menu.h"

#include "console/console.h"
#include "console/keyboard.h"
#include "console/toolkit.h"
#include "viewer/builtin_help.h"
#include "viewer/pageview.h"
#include "viewer/search.h"
#include "viewer/settings.h"
#include "viewer/setup.h"
#include "viewer/title.h"

namespace {

constexpr uint16_t MaxShown = 12;
constexpr uint8_t FirstListRow = 10;  // list row k stands on screen row 10 + k

constexpr char EmptyIndexNotice[] = "This help file has no topics.";

const char* const HeaderLines[6] = {
    "\xAE GENERAL HELP \xAF",           "         Press [F1] for HELP          ", "Use The Arrow Keys To Select The",
    "Topic Of Your Choice.  Press    ", "[RETURN] To View Selected Help. ",       "[ESC] EXITS ALL",
};
const uint8_t HeaderColumns[6] = {0, 22, 0, 0, 0, 0};

// The list rows; an empty index shows its notice in the one row it has.
void DrawListRows(const TopicTable& table, uint16_t count, uint16_t top, uint16_t shown) {
  if (count == 0) {
    WriteAt(EmptyIndexNotice, 0, FirstListRow + 1);
    return;
  }
  DrawTopicRows(table, top, shown);
}

uint8_t UpperCase(uint8_t ch) { return ch >= 'a' && ch <= 'z' ? uint8_t(ch - 'a' + 'A') : ch; }

// The letter or digit that key types, in upper case; 0 for any other key.
uint8_t JumpCharacter(Key key) {
  if (IsExtended(key)) return 0;
  uint8_t ch = UpperCase(KeyCodeOf(key));
  return (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ? ch : 0;
}

// The next slot after `after` (wrapping round to `after` itself) whose name starts with ch, either case; 0 if none.
uint16_t NextTopicStartingWith(const TopicTable& table, uint16_t count, uint16_t after, uint8_t ch) {
  ch = UpperCase(ch);
  // From the topic after `after` to the end, then from the first topic round to `after` itself.
  for (uint16_t step = 1; step <= count; step++) {
    uint16_t slot = uint16_t((after + step - 1) % count + 1);
    const TopicEntry* entry = table.slot[slot];
    if (entry != nullptr && entry->Name.Length() > 0 && UpperCase(entry->Name.b[1]) == ch) return slot;
  }
  return 0;
}

}  // namespace

void DrawTopicRows(const TopicTable& table, uint16_t first, uint16_t rows) {
  for (uint16_t k = 1; k <= rows && first + k - 1 <= MaxTopics; k++) {
    const TopicEntry* entry = table.slot[first + k - 1];
    if (entry != nullptr) WriteAt(entry->Name.Str(), 0, uint8_t(FirstListRow + k));
  }
}

void RunTopicMenu(const ViewedHelp& help, const MenuStart& start) {
  const TopicTable& table = *help.table;
  const uint16_t count = help.count;
  // An empty index is run as a list of one row that holds the notice instead of a topic.
  const uint16_t listCount = count == 0 ? 1 : count;
  const uint16_t shown = listCount < MaxShown ? listCount : MaxShown;
  const uint16_t slot = start.slot >= 1 && start.slot <= count ? start.slot : 1;
  // A slot below the first list shows in the first row, or as near to it as the last list allows.
  const uint16_t lastTop = uint16_t(listCount - shown + 1);
  uint16_t top = slot <= shown ? 1 : slot < lastTop ? slot : lastTop;
  uint16_t row = uint16_t(slot - top + 1);

  FullScreenWindow();
  TextColor(7);
  TextBackground(1);
  FillWindow(0xB1);
  TextBackground(3);
  TextColor(1);
  ShowStatusLine(ViewerTitle());
  DrawFrame(20, 2, 60, 8, true, true, false);
  for (int i = 0; i < 6; i++) WriteAt(HeaderLines[i], HeaderColumns[i], uint8_t(2 + i));
  TextBackground(1);
  TextColor(15);
  DrawFrame(20, 11, 60, uint8_t(FirstListRow + shown), true, true, false);
  DrawListRows(table, count, top, shown);
  DrawSelectionMarkers(uint8_t(FirstListRow + row), true);
  if (start.bell) Bell();
  if (start.open && count > 0) {
    ShowTopicPage(OneLevelDeeper(help), top, row);
    DrawSelectionMarkers(uint8_t(FirstListRow + row), true);
  }

  bool leave = false;
  while (!leave) {
    MouseEvent report;
    // Esc here ends the program: a stray right click (many terminals' own menu) must not.
    Key key = ReadKeyOrMouse(report, /*rightButtonIsEsc=*/false);
    DrawSelectionMarkers(uint8_t(FirstListRow + row), false);
    if (key == Key::Mouse) {
      int selected = row;
      key = ListMouseAction(report, 20, 60, FirstListRow, count == 0 ? 0 : shown, selected);
      row = uint16_t(selected);
    }
    switch (key) {
      case Key::Up:
      case Key::ShiftTab: row--; break;
      case Key::Down:
      case Key::Tab:
      case Key::Space: row++; break;
      case Key::Home: row = 1; break;
      case Key::End: row = shown; break;
      case Key::PgUp:
        top = top > shown ? uint16_t(top - shown) : uint16_t(1);
        DrawListRows(table, count, top, shown);
        break;
      case Key::PgDn: {
        uint16_t last = uint16_t(listCount - shown + 1);
        top = top + shown < last ? uint16_t(top + shown) : last;
        DrawListRows(table, count, top, shown);
        break;
      }
      case Key::CtrlHome:
        top = 1;
        row = 1;
        DrawListRows(table, count, top, shown);
        break;
      case Key::CtrlEnd:
        top = uint16_t(listCount - shown + 1);
        row = shown;
        DrawListRows(table, count, top, shown);
        break;
      case Key::F1:
      case Key::Question: ShowBuiltInHelp(); break;
      case Key::AltS: SetupScreen(Settings); break;
      case Key::Slash: ShowSearchWindow(help); break;
      case Key::Enter:
        if (count == 0)
          Bell();
        else
          ShowTopicPage(OneLevelDeeper(help), top, row);
        break;
      case Key::F10:
      case Key::Esc: leave = true; break;
      default:
        if (uint8_t ch = JumpCharacter(key)) {
          uint16_t found = count == 0 ? 0 : NextTopicStartingWith(table, count, uint16_t(top + row - 1), ch);
          if (found == 0) {
            Bell();
          } else if (found >= top && found < top + shown) {
            row = uint16_t(found - top + 1);
          } else {
            // Out of view the list moves and the selection keeps its row where it can, as with PgDn.
            uint16_t last = uint16_t(listCount - shown + 1);
            top = found > row ? uint16_t(found - row + 1) : uint16_t(1);
            if (top > last) top = last;
            row = uint16_t(found - top + 1);
            DrawListRows(table, count, top, shown);
          }
        }
        break;
    }
    if (row == 0 && top > 1) {
      row = 1;
      top--;
      DrawListRows(table, count, top, shown);
    }
    if (row == 0) row = 1;
    if (row > shown && shown < listCount) {
      row = shown;
      if (top + shown - 1 < listCount) top++;
      DrawListRows(table, count, top, shown);
    }
    if (row > shown) row = shown;
    DrawSelectionMarkers(uint8_t(FirstListRow + row), true);
  }
}
