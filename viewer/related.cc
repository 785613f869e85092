#include "viewer/related.h"

#include <string.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/platform.h"
#include "console/toolkit.h"
#include "shared/dospath.h"
#include "shared/helpname.h"
#include "shared/pictures.h"
#include "viewer/directory.h"
#include "viewer/pageview.h"
#include "viewer/settings.h"

namespace {

void OpenRelatedTopic(const ViewedHelp& help, const RelatedItem& item) {
  uint16_t found = FindTopic(*help.table, item.word.Str(), help.count);
  if (found != 0 && help.level < MaxViewLevel) {
    ShowTopicPage(OneLevelDeeper(help), found, 1);
  } else {
    Bell();
  }
}

// A DOS name of the picture directory's program or data file as the entry it stands for there.
std::string InPictureDir(const std::string& dosName) { return FindDosName(PosixPath(dosName)); }

// Runs the program of a picture or animation item on its data file in the picture directory and
// brings the viewer back. What cannot start, or may not, leaves its reason where its picture would have been.
void RunInPictureDir(const RelatedItem& item, const std::string& helpDir, bool waitForKey) {
  const std::string what = item.kind == Picture ? "GIF viewer" : "animation program";
  WindowState* saved = OpenScreenLevel();
  Settings.ReturnDir.Set(GetDir());
  // The record keeps at most 80 characters of the path; the way back goes through a
  // handle on the directory itself, so a longer path still returns where the viewer was.
  DirReturn back = OpenCurrentDir();
  // Taken before the change, as the program is given it: from the picture directory.
  const std::string helpDirPath = helpDir == "." ? GetDir() : JoinPath(GetDir(), helpDir);
  ChDir(Settings.PictureDir.Str());
  if (SettingsFileTrust != SettingsTrust::Own) {
    ShowOnNormalScreen(UntrustedSettingsLine(what, SettingsFileTrust), waitForKey);
  } else {
    ProgramChoice program = ChooseProgram(item, Settings, "", ProcessPathList());
    PictureFile picture = FindPictureFile(item, "", helpDirPath);
    std::string dataFile = InPictureDir(PictureFileName(item, Settings));
    const char* term = getenv("TERM");
    const bool linuxConsole = term && std::string_view(term) == "linux";
    std::vector<std::string> args = ProgramArguments(item, Settings, program, picture, dataFile, linuxConsole);
    if (int err = Exec(program.file, args, waitForKey)) {
      ShowOnNormalScreen(StartFailureLine(what, JoinPath(GetDir(), program.file), err,
                                          err == ENOENT ? LookedForElsewhere(item, Settings, program) : ""),
                         waitForKey);
    }
  }
  ReturnToDir(back);
  if (waitForKey) {
    // The screen is held, so the picture stays in view until this key.
    ReadKeyExtended();
  }
  TextMode(3);
  CloseScreenLevel(saved);
}

void ShowPicture(const RelatedItem& item, const std::string& helpDir) { RunInPictureDir(item, helpDir, true); }

void PlayAnimation(const RelatedItem& item, const std::string& helpDir) { RunInPictureDir(item, helpDir, false); }

// A second copy of this very viewer, in the current directory, on the item's word.
void OpenExternalHelp(const RelatedItem& item) {
  WindowState* saved = OpenScreenLevel();
  Exec(SelfExecutable(), SplitCommandTail(item.word.Str()), false);
  CloseScreenLevel(saved);
}

}  // namespace

std::string StartFailureLine(const std::string& what, const std::string& tried, int err, const std::string& elsewhere) {
  return "quendrix: cannot start the " + what + " " + tried + ": " + strerror(err) + elsewhere +
         ". Alt-S in the topic menu sets it up.";
}

std::string UntrustedSettingsLine(const std::string& what, SettingsTrust trust) {
  // A save by root keeps the file's owner, so it cannot make another user's file root's own.
  std::string advice = trust == SettingsTrust::OtherOwner && getuid() == 0
                           ? ". A save by root keeps its owner: run quendrix as that user."
                           : ". To make the file your own, save it: Alt-S in the topic menu, then F10.";
  return "quendrix: the " + what + " is not started: " + DistrustReason(trust) + advice;
}

void ShowRelatedItems(const ViewedHelp& help, const RelatedList& list) {
  WindowState* saved = OpenScreenLevel();
  TextColor(15);
  TextBackground(1);
  DrawFrame(20, 9, 60, 20, true, true, false);
  for (int i = 1; i <= list.count; i++) {
    const RelatedItem& item = list.items[i];
    uint8_t row = uint8_t(i + 9);
    WriteAt(item.word.Str(), 0, row);
    switch (item.kind) {
      case Picture: WriteAt("-[Picture]", 45, row); break;
      case ExternalHelp: WriteAt("-[Related]", 45, row); break;
      case Animation: WriteAt("-[Animation]", 43, row); break;
      default: break;
    }
  }

  int selection = 1;
  DrawSelectionMarkers(uint8_t(selection + 9), true);
  bool done = false;
  while (!done) {
    MouseEvent report;
    Key key = ReadKeyOrMouse(report);
    DrawSelectionMarkers(uint8_t(selection + 9), false);
    if (key == Key::Mouse) key = ListMouseAction(report, 20, 60, 9, list.count, selection);
    if (key == Key::Up) {
      selection--;
    } else if (key == Key::Down) {
      selection++;
    } else if (key == Key::Enter) {
      const RelatedItem& item = list.items[selection];
      switch (item.kind) {
        case RelatedTopic: OpenRelatedTopic(help, item); break;
        case Picture: ShowPicture(item, StemDirectory(help.stem)); break;
        case ExternalHelp: OpenExternalHelp(item); break;
        case Animation: PlayAnimation(item, StemDirectory(help.stem)); break;
        default: break;
      }
    } else if (key == Key::Esc) {
      done = true;
    }
    if (selection > list.count) selection = 1;
    if (selection == 0) selection = list.count;
    DrawSelectionMarkers(uint8_t(selection + 9), true);
  }
  CloseScreenLevel(saved);
}
