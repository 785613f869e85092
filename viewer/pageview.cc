#include "viewer/pageview.h"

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

namespace {

constexpr int FirstColumn = 4;
constexpr int LastColumn = 78;
constexpr int FirstRow = 3;
constexpr int LastRow = 21;
constexpr int TabWidth = 10;

}  // namespace

void LookUpWordAtCursor(const PString<80>& line, int start, const TopicTable& table, uint16_t count,
                        const std::string& helpStem, uint8_t* helpTextBuffer, uint8_t level) {
  std::string word = WordAtPosition(line.Str(), start);
  uint16_t found = FindTopic(table, word, count);
  if (found != 0 && level < MaxViewLevel) {
    ShowTopicPage(table, count, found, 1, helpStem, helpTextBuffer, uint8_t(level + 1));
  } else {
    Bell();
  }
}

void ShowTopicPage(const TopicTable& table, uint16_t count, uint16_t base, uint16_t offset,
                   const std::string& helpStem, uint8_t* helpTextBuffer, uint8_t level) {
  WindowState* saved = OpenScreenLevel();
  TextColor(1);
  TextBackground(3);

  const TopicEntry& entry = *table.slot[base + offset - 1];
  TextFile file;
  PageLines page;
  RelatedList related;
  if (FileError failure = ReadTopicLines(helpStem, helpTextBuffer, entry, file, page)) RunError(failure);
  CollectLinks(page, related);
  DrawPageWindow(entry, page);

  int column = FirstColumn;
  int row = FirstRow;
  bool done = false;
  while (!done) {
    GotoXY(column, row);
    switch (ReadKeyExtended()) {
      case Key::Left: if (column > FirstColumn) column--; break;
      case Key::Right: if (column < LastColumn) column++; break;
      case Key::Up: if (row > FirstRow) row--; break;
      case Key::Down: if (row < LastRow) row++; break;
      case Key::Home: column = FirstColumn; break;
      case Key::End: column = LastColumn; break;
      case Key::PgUp: row = FirstRow; break;
      case Key::PgDn: row = LastRow; break;
      case Key::ShiftTab:
        column -= TabWidth;
        if (column < FirstColumn) column = FirstColumn;
        break;
      case Key::Tab:
        column += TabWidth;
        if (column > LastColumn) column = LastColumn;
        break;
      case Key::F1: ShowBuiltInHelp(); break;
      case Key::Space:
        if (related.count > 0) {
          ShowRelatedItems(table, count, related, helpStem, helpTextBuffer, level);
        } else {
          Bell();
          WriteAt(" \xAE No Related Topic(s) Defined \xAF ", 0, 23);
        }
        break;
      case Key::Enter:
        if (row - 2 <= page.count) {
          LookUpWordAtCursor(page.lines[row - 2], column - 3, table, count, helpStem, helpTextBuffer, level);
        } else {
          Bell();
        }
        break;
      case Key::Esc:
        done = true;
        break;
      default:
        break;
    }
  }

  CloseTextFile(file);
  CloseScreenLevel(saved);
}
