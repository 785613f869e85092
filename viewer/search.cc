#include "viewer/search.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/runerror.h"
#include "console/toolkit.h"
#include "shared/helpsource.h"
#include "shared/lettercase.h"
#include "shared/links.h"
#include "shared/page.h"
#include "shared/textfile.h"
#include "shared/textscan.h"
#include "shared/topic.h"
#include "text/cp437.h"
#include "viewer/pageview.h"

PString<SearchTextLength> LastSearchText;

namespace {

// The most lines of a topic a page holds: a match further down is not on the page.
constexpr long PageLineLimit = MaxPageLines;

// The text to find, folded, with both cases of its first and last characters.
struct Needle {
  uint8_t text[SearchTextLength];
  int length = 0;
  uint8_t first[2];
  uint8_t last[2];
};

Needle MakeNeedle(std::string_view text) {
  Needle needle;
  needle.length = int(std::min(text.size(), size_t(SearchTextLength)));
  for (int i = 0; i < needle.length; i++) needle.text[i] = LetterCase.small[uint8_t(text[size_t(i)])];
  if (needle.length > 0) {
    uint8_t f = needle.text[0];
    uint8_t l = needle.text[needle.length - 1];
    needle.first[0] = f;
    needle.first[1] = LetterCase.capital[f];
    needle.last[0] = l;
    needle.last[1] = LetterCase.capital[l];
  }
  return needle;
}

bool MatchesAt(const uint8_t* s, const Needle& needle) {
  for (int k = 0; k < needle.length; k++) {
    if (LetterCase.small[s[k]] != needle.text[k]) return false;
  }
  return true;
}

// The 0-based position of the first match of needle in s[0..n), or -1; s is read as a PaddedLine.
int FindFolded(const uint8_t* s, int n, const Needle& needle) {
  const int m = needle.length;
  if (m == 0 || m > n) return -1;
  // Candidates are the positions where both the first and the last character match.
  const TextScan& scan = ActiveTextScan();
  for (size_t from = 0;; from++) {
    from = scan.findPair(s, size_t(n), size_t(m - 1), needle.first, needle.last, from);
    if (from == size_t(n)) return -1;
    if (MatchesAt(s + from, needle)) return int(from);
  }
}

// True when the first and the last character of the needle (in either case) both stand somewhere
// in s[0..n): else the line cannot hold it, with or without its markers. s is read as a PaddedLine.
bool MayHold(const uint8_t* s, int n, const Needle& needle) {
  return ActiveTextScan().holdsBoth(s, size_t(n), needle.first, needle.last);
}

// The bytes a line is skipped unread without: one character of the text in both its cases, and
// the "!" of a topic's end, which the search must see.
struct SkipKey {
  bool found = false;  // no character of the text is stored as it is read
  uint8_t bytes[3];
};

// How common a character is in help text, from 0 (a blank); the rarest character of the text
// makes the skips longest. Characters not listed are rarer than all of these.
constexpr char CommonFirst[] = " etaoinsrhldcumfpgwybvk012.,-";

int Commonness(uint8_t ch) {
  const char* at = std::strchr(CommonFirst, ch);
  return ch != 0 && at ? int(sizeof CommonFirst - (at - CommonFirst)) : 0;
}

// A line as read holds the text only if its stored bytes hold each character of it in one of
// its cases: link markers are only taken out, and a DOS file is read byte for byte. A line read
// from UTF-8 may hold a code page 437 character from 80h up or a stand-in's byte that its bytes do
// not, so a Linux text file's key is an ASCII character that no stand-in gives.
SkipKey ChooseSkipKey(const Needle& needle, bool linuxText) {
  SkipKey key;
  int best = 0;
  for (int i = 0; i < needle.length; i++) {
    const uint8_t small = needle.text[i];
    const uint8_t capital = LetterCase.capital[small];
    bool usable = true;
    for (uint8_t form : {small, capital}) {
      if (form == '\r' || form == '\n' || form == 26) usable = false;
      if (linuxText && (form >= 0x80 || IsStandInByte(form))) usable = false;
    }
    if (!usable || (key.found && Commonness(small) >= best)) continue;
    key = SkipKey{true, {small, capital, '!'}};
    best = Commonness(small);
  }
  return key;
}

// A topic being looked for in the source: its body starts after line start.
struct Pending {
  long start;
  uint16_t slot;
  bool found;
};

// The page line in s[0..n) as the page shows it, and the position of the text in it.
struct LineMatch {
  int length;
  int position;  // 0-based, -1 when the line does not hold the text
};

// looked says that MayHold has already let the line through.
LineMatch MatchLine(uint8_t* s, int n, const Needle& needle, bool looked) {
  if (!looked && !MayHold(s, n, needle)) return {n, -1};
  // The markers come out as the page view takes them out.
  const std::string_view line(reinterpret_cast<const char*>(s), size_t(n));
  MarkerPlaces places;
  const int flags = ExamineLine(line, places);
  if (flags & AnyMarker) {
    LineLinks links;
    TakeOutMarkers(line, places, flags, links, true);
    n = links.shownLength;
    std::memcpy(s, links.shown.b + 1, size_t(n));
  }
  return {n, FindFolded(s, n, needle)};
}

}  // namespace

FileError SearchTopics(const ViewedHelp& help, std::string_view text, SearchResults& results) {
  const TopicTable& table = *help.table;
  const uint16_t count = help.count;
  uint8_t* buffer = help.buffer;
  results.count = 0;
  const Needle needle = MakeNeedle(text);
  if (needle.length == 0 || count == 0) return {};

  PaddedLine padded = {};
  uint8_t* line = reinterpret_cast<uint8_t*>(padded.bytes);
  std::vector<SearchHit> bySlot(size_t(count) + 1);
  std::vector<bool> named(size_t(count) + 1);
  std::vector<Pending> order;
  order.reserve(count);
  for (uint16_t s = 1; s <= count; s++) {
    const TopicEntry& entry = *table.slot[s];
    const std::string_view name = WithoutFilling(NameOf(entry));
    std::memcpy(line, name.data(), name.size());
    named[s] = FindFolded(line, int(name.size()), needle) >= 0;
    // A page skips LineNo lines before its body, none when it is not positive.
    order.push_back({entry.LineNo > 0 ? long(entry.LineNo) : 0L, s, false});
  }
  std::stable_sort(order.begin(), order.end(), [](const Pending& a, const Pending& b) { return a.start < b.start; });

  TextFile file;
  if (FileError failure = OpenTextFile(file, help.stem + ".Hlp", buffer, HelpTextBufferSize)) return failure;
  SkipKey key = ChooseSkipKey(needle, IsLinuxText(file));
  long skips = 0, skippedLines = 0;  // by the key, since the last look at how well it does
  TextLineView view;
  long read = 0;         // lines read or skipped so far
  size_t next = 0;       // the first topic in order whose body has not begun
  size_t firstOpen = 0;  // topics firstOpen .. next - 1 have begun and met no "!#" yet
  long takenUntil = 0;   // the last line that a begun topic without a match still holds on its page
  for (;;) {
    for (; next < order.size() && order[next].start <= read; next++) {
      takenUntil = std::max(takenUntil, order[next].start + PageLineLimit);
    }
    if (read >= takenUntil) {
      // No begun topic can take the next line: on to the next topic's body.
      if (next == order.size()) break;
      firstOpen = next;
      SkipTextLines(file, order[next].start - read);
      read = order[next].start;
      if (AtEndOfText(file)) break;
      continue;
    }
    if (key.found) {
      // The lines up to the next one with the key cannot hold the text; a topic that begins
      // among them is taken in at the top of the loop.
      long room = takenUntil - read;
      if (next < order.size()) room = std::min(room, order[next].start - read);
      long skipped = SkipLinesUntil(file, LineHolding(key.bytes), room);
      read += skipped;
      // A key that most lines hold costs more than it saves: the lines are read one by one.
      skips++;
      skippedLines += skipped;
      if (skips == 256) {
        key.found = skippedLines >= 4 * skips;
        skips = skippedLines = 0;
      }
      if (skipped == room) continue;
    }
    if (!ReadTextLineView(file, view)) break;
    read++;
    if (IsTopicEnd(view.text)) {
      firstOpen = next;
      takenUntil = 0;
      continue;
    }
    const int n = int(view.text.size());
    const uint8_t* text = reinterpret_cast<const uint8_t*>(view.text.data());
    // Most lines are let go by a look at the bytes where they lie, when they can be read there.
    const bool looked = text >= buffer && PaddedInPlace(text, buffer + HelpTextBufferSize);
    if (looked && !MayHold(text, n, needle)) continue;
    std::memcpy(line, text, size_t(n));
    LineMatch match = MatchLine(line, n, needle, looked);
    if (match.position < 0) continue;
    takenUntil = 0;
    for (size_t i = firstOpen; i < next; i++) {
      Pending& topic = order[i];
      if (!topic.found && read - topic.start <= PageLineLimit) {
        topic.found = true;
        SearchHit& hit = bySlot[topic.slot];
        hit.line = int32_t(read - topic.start);
        hit.column = match.position + 1;
        hit.text.Set(std::string_view(reinterpret_cast<const char*>(line), size_t(match.length)));
      }
      if (!topic.found) takenUntil = std::max(takenUntil, topic.start + PageLineLimit);
    }
  }
  FileError failure = file.error;
  CloseTextFile(file);
  if (failure) return failure;

  for (uint16_t s = 1; s <= count; s++) {
    if (!named[s] && bySlot[s].line == 0) continue;
    SearchHit& hit = results.hits[results.count++];
    hit = bySlot[s];
    hit.slot = s;
  }
  return {};
}

namespace {

// The window and its parts, in screen columns and rows.
constexpr uint8_t Left = 6, Top = 4, Right = 74, Bottom = 21;
constexpr uint8_t LabelColumn = 9, FieldColumn = 15, FieldRow = 6;
constexpr uint8_t CountColumn = 48, CountWidth = 24;
constexpr uint8_t FirstListRow = 8;
constexpr int ListRows = 12;
constexpr uint8_t NameColumn = 11, LineColumn = 42, LineWidth = 28;
constexpr uint8_t MarkerLeft = 8, MarkerRight = 71;
constexpr uint8_t HintRow = 20, HintColumn = 9, HintWidth = 64;
constexpr uint8_t WindowAttr = 0x1F;     // white on blue
constexpr uint8_t FieldAttr = 0x70;      // black on light grey
constexpr uint8_t ListMatchAttr = 0x1E;  // yellow on blue: the text found, in a line of the list

constexpr char FieldHint[] = "Enter: find   Down: the topics found   Esc: close";
constexpr char ListHint[] = "Enter: open the page   /: new text   Esc: close";
constexpr char NothingFound[] = "No topic contains this text.";

// Writes width cells from (x, y) with the bytes of text, blanks after them, in TextAttr. The
// bytes go into the cells as they are: a page line may hold 7, 8, 10 or 13, which would act if
// they were written through the console.
void PutCells(uint8_t x, uint8_t y, std::string_view text, int width) {
  uint8_t* cell = VideoMemory() + ((y - 1) * ScreenColumns + (x - 1)) * 2;
  for (int i = 0; i < width; i++, cell += 2) {
    cell[0] = i < int(text.size()) ? uint8_t(text[size_t(i)]) : uint8_t(' ');
    cell[1] = TextAttr;
  }
}

void DrawField(const PString<SearchTextLength>& text) {
  TextAttr = FieldAttr;
  PutCells(FieldColumn, FieldRow, text.Str(), SearchTextLength);
  TextAttr = WindowAttr;
}

std::string CountText(uint16_t found) {
  return std::to_string(found) + (found == 1 ? " topic found" : " topics found");
}

// How much of a page line the list shows before the match.
constexpr int LeadBeforeMatch = 8;

// Where the list shows a hit's page line from: its first non-blank, or a little before the match where
// that lies further on, so that the match is in view; the line's length when it is all blank.
int ShownFrom(const SearchHit& hit, int textLength) {
  const std::string_view s = hit.text.View();
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return int(s.size());
  if (hit.line == 0) return int(first);
  const int matchStart = hit.column - 1;
  int from = std::max({int(first), matchStart - LeadBeforeMatch, matchStart + textLength - LineWidth});
  return std::min(from, matchStart);  // a match wider than the list shows its start
}

// The list from result top on, each line's match marked in ListMatchAttr.
void DrawList(const TopicTable& table, const SearchResults& results, int top, int textLength) {
  for (int r = 0; r < ListRows; r++) {
    uint8_t y = uint8_t(FirstListRow + r);
    PutCells(Left + 1, y, "", Right - Left - 1);
    int i = top + r;
    if (i >= results.count) continue;
    const SearchHit& hit = results.hits[i];
    PutCells(NameColumn, y, table.slot[hit.slot]->Name.Str(), TopicNameLength);
    const int from = ShownFrom(hit, textLength);
    PutCells(LineColumn, y, hit.text.View().substr(size_t(from)), LineWidth);
    if (hit.line == 0) continue;
    uint8_t* cell = VideoMemory() + ((y - 1) * ScreenColumns + (LineColumn - 1)) * 2;
    for (int i = hit.column - 1 - from; i < hit.column - 1 - from + textLength && i < LineWidth; i++) {
      cell[i * 2 + 1] = ListMatchAttr;
    }
  }
}

void DrawMarkers(int row, bool on) {
  uint8_t y = uint8_t(FirstListRow + row);
  PutCells(MarkerLeft, y, on ? "-\xAF" : "", 2);
  PutCells(MarkerRight, y, on ? "\xAE-" : "", 2);
}

}  // namespace

void ShowSearchWindow(const ViewedHelp& help) {
  WindowState* saved = OpenScreenLevel();
  TextColor(15);
  TextBackground(1);
  DrawFrame(Left, Top, Right, Bottom, true, true, true);
  WriteAt(" Search ", 0, Top);
  WriteAt("Find:", LabelColumn, FieldRow);

  auto results = std::make_unique<SearchResults>();
  PString<SearchTextLength> text = LastSearchText;
  bool inList = false;
  int selected = 0;  // 0-based index into the results
  int top = 0;       // index in the first list row
  bool done = false;
  while (!done) {
    if (!inList) {
      DrawField(text);
      PutCells(HintColumn, HintRow, FieldHint, HintWidth);
      TextAttr = FieldAttr;
      Key key = EditField(text.b, SearchTextLength, FieldColumn, FieldRow, AnyChar);
      TextAttr = WindowAttr;
      DrawField(text);
      if (key == Key::Esc) {
        done = true;
      } else if (key == Key::None) {
        if (text.Length() == 0) {
          Bell();
          continue;
        }
        LastSearchText = text;
        if (FileError failure = SearchTopics(help, text.Str(), *results)) {
          RunError(failure.number, failure.where);
        }
        PutCells(CountColumn, FieldRow, CountText(results->count), CountWidth);
        selected = top = 0;
        DrawList(*help.table, *results, top, LastSearchText.Length());
        if (results->count == 0) {
          Bell();
          PutCells(NameColumn, FirstListRow, NothingFound, sizeof NothingFound - 1);
        } else {
          inList = true;
        }
      } else if ((key == Key::Down || key == Key::Tab) && results->count > 0) {
        inList = true;
      }
      continue;
    }

    PutCells(HintColumn, HintRow, ListHint, HintWidth);
    DrawMarkers(selected - top, true);
    GotoXY(NameColumn, FirstListRow + selected - top);
    MouseEvent report;
    Key key = ReadKeyOrMouse(report);
    DrawMarkers(selected - top, false);
    if (key == Key::Mouse) {
      int row = selected - top + 1;
      key =
          ListMouseAction(report, Left + 1, Right - 1, FirstListRow - 1, std::min(ListRows, results->count - top), row);
      selected = top + row - 1;
    }
    const int last = results->count - 1;
    switch (key) {
      case Key::Up: selected = std::max(selected - 1, 0); break;
      case Key::Down: selected = std::min(selected + 1, last); break;
      case Key::PgUp: selected = std::max(selected - ListRows, 0); break;
      case Key::PgDn: selected = std::min(selected + ListRows, last); break;
      case Key::Home: selected = 0; break;
      case Key::End: selected = last; break;
      case Key::Enter:
        if (help.level < MaxViewLevel) {
          const SearchHit& hit = results->hits[selected];
          // A topic found by its name alone opens at its first line.
          // n and N find the text on the page; where the topic's page holds it, it is marked.
          PagePosition start = hit.line > 0 ? PagePosition{hit.line, hit.column} : PagePosition{};
          start.match = LastSearchText.Length();
          start.marked = hit.line > 0;
          ShowTopicPage(OneLevelDeeper(help), hit.slot, 1, start);
        } else {
          Bell();
        }
        break;
      case Key::Tab:
      case Key::Slash: inList = false; break;
      case Key::Esc: done = true; break;
      default: break;
    }
    int newTop = std::clamp(top, selected - ListRows + 1, selected);
    if (newTop != top) {
      top = newTop;
      DrawList(*help.table, *results, top, LastSearchText.Length());
    }
  }
  CloseScreenLevel(saved);
}
