#include "viewer/startup.h"

#include <string>

#include "console/console.h"
#include "console/platform.h"
#include "console/runerror.h"
#include "shared/dospath.h"
#include "shared/helpname.h"
#include "shared/helpsource.h"
#include "shared/textfile.h"
#include "shared/topic.h"
#include "viewer/menu.h"
#include "viewer/settings.h"
#include "viewer/title.h"

namespace {

uint8_t HelpTextBuffer[HelpTextBufferSize];
TopicTable Topics;

const char* const CommandLineLines[3] = {
    "Invalid Command-Line Parameters To Quendrix.",
    "Usage: Quendrix Helpfile (Without Extension)",
    "Program Aborting.  Goodbye!",
};
const char* const MissingFileLines[3] = {
    "Nice Try, But....",
    "Help File(S) Do Not Exist In The Current Directory.",
    "Goodbye!",
};

// One step of the effects: the tone, the window, and its nine clears down to black.
void EffectStep(int n) {
  Sound(unsigned(n) * 100);
  Window(2 * n + 1, n + 1, 80 - 2 * n, 25 - n);
  for (int b = 8; b >= 0; b--) {
    TextBackground(b);
    ClrScr();
    // A step ends black like the screen around it, so the frame shown is its light
    // grey clear: the window is seen growing or shrinking, one frame a step.
    if (b == 7) PresentScreen();
  }
}

// Draws an early-exit window over the opening screen and frees the start-up level unrestored.
int EndEarly(WindowState* state, int code, uint8_t x1, uint8_t x2) {
  const char* const* lines = code == 1 ? CommandLineLines : MissingFileLines;
  TextColor(15);
  TextBackground(1);
  DrawFrame(x1, 10, x2, 15, true, true, false);
  WriteAt(lines[0], 0, 11);
  WriteAt(lines[1], 0, 12);
  WriteAt(lines[2], 0, 14);
  GotoXY(1, 23);
  PresentScreen();
  delete[] state->Area;
  delete state;
  return code;
}

}  // namespace

void PlayOpeningEffect(WindowState& state) {
  FullScreenWindow();
  SaveWindowState(state);
  state.Area = new uint8_t[ScreenAreaSize()];
  SaveScreenArea(state.Area);
  TextMode(3);
  PresentScreen();
  for (int n = 12; n >= 1; n--) EffectStep(n);
  NoSound();
  FullScreenWindow();
  TextBackground(7);
  TextColor(1);
  FillWindow(0xB1);
  TextColor(15);
  TextBackground(1);
  ShowStatusLine(ViewerTitle());
  PresentScreen();
}

void PlayClosingEffect(WindowState& state) {
  FullScreenWindow();
  TextBackground(0);
  ClrScr();
  PresentScreen();
  for (int i = 1; i <= 12; i++) EffectStep(i);
  NoSound();
  FullScreenWindow();
  RestoreScreenArea(state.Area);
  delete[] state.Area;
  state.Area = nullptr;
  RestoreWindowState(state);
  GotoXY(1, 23);
  PresentScreen();
}

std::vector<std::string> ViewerExitLines(int code) {
  if (code != 1 && code != 2) return {};
  const char* const* lines = code == 1 ? CommandLineLines : MissingFileLines;
  return {lines[0], lines[1], lines[2]};
}

int ViewerMain(int argc, char** argv) {
  DirectVideo = true;
  CheckSnow = true;
  WindowState* state = new WindowState;
  PlayOpeningEffect(*state);
  LoadSettings(Settings);
  if (argc != 2) return EndEarly(state, 1, 15, 65);
  const HelpFileName name = ResolveHelpFile(argv[1], HelpFilesNeeded::SourceAndIndex);
  if (!name.found) return EndEarly(state, 2, 10, 70);
  const std::string& helpStem = name.stem;
  uint16_t count = 0;
  if (FileError failure = LoadTopicIndex(helpStem, Topics, count)) RunError(failure.number, failure.where);
  MenuStart start;
  if (name.hasTopic && !name.topic.empty() && count > 0) {
    // The topic after "#": its page over the menu, or, for a text that names none, the menu where it would sort.
    TopicMatch match = MatchTopicText(Topics, count, name.topic);
    start = {match.slot, match.found, !match.found};
  }
  RunTopicMenu(ViewedHelp{&Topics, count, helpStem, HelpTextBuffer, 0}, start);
  FreeTopicTable(Topics, count);
  PlayClosingEffect(*state);
  delete state;
  return 0;
}
