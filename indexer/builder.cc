#include "indexer/builder.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "console/platform.h"
#include "console/runerror.h"
#include "console/toolkit.h"
#include "console/visible.h"
#include "indexer/indexing.h"
#include "shared/dospath.h"
#include "shared/helpname.h"
#include "shared/helpsource.h"
#include "shared/pstring.h"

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
// as the field editor would have taken them; line is that line, without a CR at its end.
std::string StemFromInput(std::string& line) {
  std::getline(std::cin, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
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

// One line on standard error for each way the index holds less than the source: topics past
// the 512 the index has room for, or a source with lines and no topic at all.
void ReportWhatWasLeftOut(const std::string& sourceName, const ScanCounts& counts) {
  const std::string source = Visible(sourceName);
  if (counts.topics > MaxTopics) {
    long left = counts.topics - MaxTopics;
    std::fprintf(
        stderr,
        "quenbild: %s has %ld topics; the index holds the first %d of them, sorted by name, and %ld %s left out\n",
        source.c_str(), counts.topics, MaxTopics, left, left == 1 ? "is" : "are");
  } else if (counts.topics == 0 && counts.lines > 0) {
    std::fprintf(stderr,
                 "quenbild: %s has no topic in its %ld line%s: a topic starts with a header line whose first "
                 "character is \"#\", such as \"##Keys\" for the topic Keys\n",
                 source.c_str(), counts.lines, counts.lines == 1 ? "" : "s");
  }
  std::fflush(stderr);
}

}  // namespace

long ScreenProgress::CountEvery() const { return CounterCheckLines; }

void ScreenProgress::ScanStarts() {
  TextColor(15);
  DrawFrame(20, 16, 60, 21, true, true, true);
  WriteAt(" Indexing ...... ", 0, 16);
  WriteAt("Lines  Read:", 30, 18);
  WriteAt("Topics Read:", 30, 19);
}

void ScreenProgress::Counting(long lines, long topics) {
  // The counters on the screen are only seen when it is presented: they are
  // written whenever a present is due, and once more at the end.
  ConsoleBackend* backend = GetConsoleBackend();
  if (backend && backend->PresentDue()) {
    ShowCounters(lines, topics);
    PresentScreen();
  }
}

void ScreenProgress::ScanEnds(long lines, long topics) { ShowCounters(lines, topics); }

void ScreenProgress::Sorting() {
  TextColor(143);
  WriteAt("Sorting ...", 25, 20);
}

void ScreenProgress::Writing() { WriteAt("Writing....", 40, 20); }

void ScreenProgress::Written() {
  TextColor(15);
  WriteAt("Sorting ...", 25, 20);
  WriteAt("Writing....", 40, 20);
  WriteAt("Done!", 54, 20);
  GotoXY(1, 23);
}

int RunBuilder(int argc, char** argv, bool onScreen) {
  const bool drawing = onScreen;
  PString<HelpStemLength> helpStem;
  std::string given;
  std::string inputLine;  // the line the stem was read from, without a terminal
  bool fromInput = false;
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
    given = argv[1];
    helpStem.Set(given);
    if (drawing) WriteAt(helpStem.Str(), 44, 12);
  } else if (drawing) {
    EditField(helpStem.b, TypedStemLength, 44, 12, FileNameChars);
    given = helpStem.Str();
  } else {
    given = StemFromInput(inputLine);
    fromInput = true;
  }
  const HelpFileName name = ResolveHelpFile(given, HelpFilesNeeded::SourceOnly);
  const std::string& stem = name.stem;

  if (!name.found) {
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
    for (const std::string& line : NotFoundLines(name, given)) std::fprintf(stderr, "quenbild: %s\n", Visible(line).c_str());
    if (fromInput && inputLine != given) {
      // A path or a long name piped in is cut without a word on the screen that would show it.
      std::fprintf(stderr,
                   "quenbild: of the line read from standard input only %s is taken, as the prompt takes a name (at "
                   "most %d file-name characters); give the whole name as the parameter: quenbild %s\n",
                   Visible(given).c_str(), TypedStemLength, Visible(ShellWord(inputLine)).c_str());
    }
    return 1;
  }

  ScreenProgress screen;
  SilentProgress silent;
  ScanCounts counts;
  if (FileError failure = BuildIndex(stem, drawing ? static_cast<IndexProgress&>(screen) : silent, &counts)) {
    RunError(failure.number, failure.where);
  }
  if (drawing) {
    Delay(2000);
    ClrScr();
    WriteLine(NameLine);
    WriteLine(ReleaseLine);
    WriteLine("");
    ShutdownConsole();
  }
  PrintLines(stdout, {NameLine, ReleaseLine, ""});
  ReportWhatWasLeftOut(stem + ".Hlp", counts);
  return 0;
}

int BuilderMain(int argc, char** argv) { return RunBuilder(argc, argv, ConsoleOnTerminal()); }
