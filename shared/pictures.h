// Which program shows a picture or plays an animation item, and which file it is given: the
// picture directory first, then PATH, then a terminal picture viewer in place of the DOS default;
// the picture's GIF, else the same picture in another format, else the same in the help file's directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/dospath.h"
#include "shared/links.h"
#include "shared/settings.h"

// A program that draws a picture in the terminal and returns, tried where the GIF viewer is the default one.
struct TerminalViewer {
  const char* name;
  std::vector<std::string> args;  // before the picture file: fit the picture to 80 x 24 cells, first frame only
  // After args on the Linux console, whose fonts hold code page 437's half and whole blocks but no finer ones.
  std::vector<std::string> consoleArgs;
};
// The terminal picture viewers in the order they are tried.
const std::vector<TerminalViewer>& TerminalViewers();
// Their names as a list for a sentence: "chafa, timg or img2txt".
std::string TerminalViewerNames();

// True when name is the GIF viewer of a new settings file ("VPIC.EXE", in any case).
bool IsDefaultGifViewer(std::string_view name);

enum class ProgramFrom : uint8_t {
  PictureDir,      // the settings' program, in the picture directory
  Path,            // the settings' program, on PATH
  TerminalViewer,  // a terminal picture viewer on PATH, for the default GIF viewer
  Nowhere,         // none: the settings' program as it would be started in the picture directory
};

struct ProgramChoice {
  ProgramFrom from = ProgramFrom::Nowhere;
  std::string file;                        // what is started, as reachable from the caller's current directory
  const TerminalViewer* viewer = nullptr;  // for ProgramFrom::TerminalViewer
  bool searchedPath = false;               // the name has no directory part, so PATH was looked along
};

// path/name, or name alone where it is absolute or path is "" or ".".
std::string JoinPath(const std::string& path, const std::string& name);

// The program of a picture or animation item (PictureProgramName): the entry of that DOS name in
// pictureDir ("" or "." for the current directory); else, for a name without a directory part, the
// first executable file of that name along pathList (as execvp looks, ":"-separated, empty and
// relative entries taken from pictureDir), else the first without regard to case; else, for a
// picture whose viewer is the default one, the first TerminalViewers() entry along pathList.
ProgramChoice ChooseProgram(const RelatedItem& item, const ViewerSettings& settings, const std::string& pictureDir,
                            std::string_view pathList);
// Where else a program found nowhere was looked for, put after the reason it cannot start:
// ", nor is it on PATH", or for the default GIF viewer the terminal viewers too; empty where it
// was looked for nowhere else, or was found.
std::string LookedForElsewhere(const RelatedItem& item, const ViewerSettings& settings, const ProgramChoice& program);
// The PATH of this process, or execvp's default list where it has none.
std::string_view ProcessPathList();

enum class PictureFrom : uint8_t { PictureDir, HelpDir, Nowhere };

struct PictureFile {
  PictureFrom from = PictureFrom::Nowhere;
  std::string path;  // JoinPath of the directory and the entry found; empty for Nowhere
};

// The extensions tried for a picture, in order; ".GIF" first.
const std::vector<std::string>& PictureExtensions();

// The file of a picture item: its stem with each of PictureExtensions() as a DOS name (any case),
// in pictureDir, then in helpDir; Nowhere for an empty stem, an animation, or no file found. With a
// cache, each directory is listed once (FindDosName).
PictureFile FindPictureFile(const RelatedItem& item, const std::string& pictureDir, const std::string& helpDir,
                            DosNameCache* cache = nullptr);

// The arguments program is given for item: for the settings' program the command line of the
// item split as the program receives it (SplitCommandTail), with picture in place of the data
// file where one was found; for a terminal viewer its own arguments (and its console ones on
// linuxConsole) and then picture, or the item's GIF name where none was found.
std::vector<std::string> ProgramArguments(const RelatedItem& item, const ViewerSettings& settings,
                                          const ProgramChoice& program, const PictureFile& picture,
                                          const std::string& dataFile, bool linuxConsole = false);
