#include "indexer/builder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "console/platform.h"
#include "shared/pstring.h"
#include "console/runerror.h"
#include "console/toolkit.h"
#include "shared/dospath.h"
#include "shared/helpsource.h"
#include "shared/replacefile.h"
#include "shared/textfile.h"

namespace {

constexpr std::string_view TitleLine = "Quendrix Index Builder V3.3 - help source to topic index, for text terminals";
constexpr std::string_view NameLine = "QuenBild V3.3 - help source to topic index, for text terminals";
constexpr std::string_view ReleaseLine = "Release Date: 11/01/92 Next Scheduled Release: 07/01/93";
constexpr std::string_view NiceTry = "Nice Try, But....";
constexpr std::string_view NoHelpFile = "Help File Does Not Exist In The Current Directory.";
constexpr std::string_view Goodbye = "Goodbye!";
constexpr int TypedStemLength = 8;
// On the screen the back end is asked whether a present is due at least every this many
// lines; asking after every line would cost more than the scan.
constexpr long CounterCheckLines = 1024;

// False while a run without a terminal works: nothing is drawn on the console.
bool drawing = true;

uint8_t helpTextBuffer[HelpTextBufferSize];

std::string_view NameOf(const TopicEntry& entry) {
  return std::string_view(reinterpret_cast<const char*>(entry.Name.b + 1), size_t(entry.Name.Length()));
}

// Writes n in decimal at (column, row) without the present WriteText makes, so the
// two counters are always presented together.
void PutNumber(long n, int column, int row) {
  GotoXY(column, row);
  for (char c : std::to_string(n)) WriteChar(uint8_t(c));
}

void ShowCounters(long lines, long topics) {
  PutNumber(lines, 43, 18);
  PutNumber(topics, 43, 19);
}

// At most 8 characters of the file-name class from the start of the first input line,
// as the field editor would have taken them.
std::string StemFromInput() {
  std::string line;
  std::getline(std::cin, line);
  std::string stem;
  for (char c : line) {
    if (stem.size() >= size_t(TypedStemLength) || !InCharClass(FileNameChars, uint8_t(c))) break;
    stem += c;
  }
  return stem;
}

void PrintLines(std::FILE* out, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) {
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
  }
  std::fflush(out);
}


}  // namespace

uint16_t ScanHelpFile(const std::string& helpStem, TopicTable& table) {
  long count = 0;
  long lines = 0;
  if (drawing) {
    TextColor(15);
    DrawFrame(20, 16, 60, 21, true, true, true);
    WriteAt(" Indexing ...... ", 0, 16);
    WriteAt("Lines  Read:", 30, 18);
    WriteAt("Topics Read:", 30, 19);
  }
  TextFile file;
  if (FileError failure = OpenTextFile(file, helpStem + ".Hlp", helpTextBuffer, sizeof helpTextBuffer)) {
    RunError(failure);
  }
  ConsoleBackend* backend = GetConsoleBackend();
  std::string line;
  for (;;) {
    // Lines that cannot start a topic are only counted.
    lines += SkipLinesNotStartingWith(file, '#', drawing ? CounterCheckLines : LONG_MAX);
    // The counters on the screen are only seen when it is presented: they are
    // written whenever a present is due, and once more at the end.
    if (drawing && backend && backend->PresentDue()) {
      ShowCounters(lines, count);
      PresentScreen();
    }
    if (AtEndOfText(file)) break;
    ReadTextLine(file, line);
    lines++;
    if (IsTopicHeader(line)) {
      count++;
      if (count <= MaxTopics) {
        TopicEntry* entry = new TopicEntry;
        entry->Name.Set(TopicHeaderName(line));
        entry->LineNo = int32_t(lines);
        table.slot[count] = entry;
      }
    }
  }
  if (file.error) RunError(file.error);
  if (drawing) ShowCounters(lines, count);
  CloseTextFile(file);
  if (count > MaxTopics) count = MaxTopics;
  return uint16_t(count);
}

void SortTopics(TopicTable& table, uint16_t first, uint16_t last) {
  if (drawing) {
    TextColor(143);
    WriteAt("Sorting ...", 25, 20);
  }
  if (last < first) return;
  TopicEntry** slot = table.slot;
  // References move; slot first is the hole the pivot leaves.
  int i = first;
  int j = last;
  TopicEntry* pivot = slot[first];
  const std::string_view p = NameOf(*pivot);
  while (i < j) {
    while (CompareStrings(p, NameOf(*slot[j])) < 0 && i < j) j--;
    if (j != i) {
      slot[i] = slot[j];
      i++;
    }
    while (CompareStrings(p, NameOf(*slot[i])) > 0 && i < j) i++;
    if (j != i) {
      slot[j] = slot[i];
      j--;
    }
  }
  slot[j] = pivot;
  if (first < j) SortTopics(table, first, uint16_t(j - 1));
  if (i < last) SortTopics(table, uint16_t(i + 1), last);
}

void WriteIndexFile(const std::string& helpStem, TopicTable& table, uint16_t count) {
  if (drawing) WriteAt("Writing....", 40, 20);
  const std::string name = helpStem + ".Hdx";
  uint8_t records[MaxTopics * TopicEntryBytes];
  size_t bytes = 0;
  for (int n = 1; n <= count; n++) {
    EncodeTopicEntry(*table.slot[n], records + bytes);
    bytes += TopicEntryBytes;
    delete table.slot[n];
    table.slot[n] = nullptr;
  }
  // A failed run leaves the old index whole.
  if (FileError failure = ReplaceFile(name, records, bytes, false)) RunError(failure);
  if (drawing) {
    TextColor(15);
    WriteAt("Sorting ...", 25, 20);
    WriteAt("Writing....", 40, 20);
    WriteAt("Done!", 54, 20);
    GotoXY(1, 23);
  }
}

int RunBuilder(int argc, char** argv, bool onScreen) {
  struct DrawingMode {
    bool saved = drawing;
    ~DrawingMode() { drawing = saved; }
  } mode;
  drawing = onScreen;
  PString<HelpStemLength> helpStem;
  TopicTable table;
  if (drawing) {
    TextColor(7);
    TextBackground(1);
    FillWindow(177);
    TextColor(15);
    TextBackground(1);
    DrawFrame(10, 11, 70, 13, true, true, true);
    WriteAt("Enter Name Of File To Index: ", 15, 12);
    ShowStatusLine(TitleLine);
  }
  if (argc == 2) {
    helpStem.Set(argv[1]);
    if (drawing) WriteAt(helpStem.Str(), 44, 12);
  } else if (drawing) {
    EditField(helpStem, TypedStemLength, 44, 12, FileNameChars);
  } else {
    helpStem.Set(StemFromInput());
  }
  // A backslash in the stem separates directories, as it did on DOS.
  const std::string stem = HelpStemPath(helpStem.Str());

  if (!FileExists(stem + ".Hlp")) {
    if (drawing) {
      TextColor(15);
      TextBackground(4);
      DrawFrame(10, 10, 70, 15, true, true, false);
      WriteAt(NiceTry, 0, 11);
      WriteAt(NoHelpFile, 0, 12);
      WriteAt(Goodbye, 0, 14);
      GotoXY(1, 23);
      ShutdownConsole();
    }
    PrintLines(stderr, {NiceTry, NoHelpFile, Goodbye});
    return 1;
  }

  uint16_t count = ScanHelpFile(stem, table);
  SortTopics(table, 1, count);
  WriteIndexFile(stem, table, count);
  if (drawing) {
    Delay(2000);
    ClrScr();
    WriteLine(NameLine);
    WriteLine(ReleaseLine);
    WriteLine("");
    ShutdownConsole();
  }
  PrintLines(stdout, {NameLine, ReleaseLine, ""});
  return 0;
}

int BuilderMain(int argc, char** argv) { return RunBuilder(argc, argv, ConsoleOnTerminal()); }
