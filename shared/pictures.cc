#include "shared/pictures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "shared/dospath.h"
#include "shared/lettercase.h"

namespace {

bool IsEntryButNoDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The directories of pathList in order, each as reachable from the caller's current directory.
std::vector<std::string> PathDirectories(std::string_view pathList, const std::string& pictureDir) {
  std::vector<std::string> dirs;
  size_t start = 0;
  while (start <= pathList.size()) {
    size_t end = pathList.find(':', start);
    if (end == std::string_view::npos) end = pathList.size();
    std::string dir(pathList.substr(start, end - start));
    // execvp takes an empty entry as the current directory, which is the picture directory when it runs.
    if (dir.empty()) dir = ".";
    dirs.push_back(dir[0] == '/' ? dir : JoinPath(pictureDir, dir));
    start = end + 1;
  }
  return dirs;
}

// The first executable file name along dirs (exact, else without regard to case when fold); empty when none.
std::string FindAlong(const std::vector<std::string>& dirs, const std::string& name, bool fold) {
  for (const std::string& dir : dirs) {
    std::string candidate = dir + "/" + name;
    if (fold) candidate = FindDosName(candidate);
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

}  // namespace

const std::vector<TerminalViewer>& TerminalViewers() {
  // Each draws the first frame only, so an animated GIF returns too, and leaves row 25 for the cursor.
  static const std::vector<TerminalViewer> viewers = {
      {"chafa", {"--size=80x24", "--animate=off"}, {"--symbols=space+solid+half"}},
      {"timg", {"-g80x24", "--frames=1"}, {"-ph"}},
      {"img2txt", {"--width=80", "--height=24", "--format=utf8"}, {}},  // ASCII, which every font has
  };
  return viewers;
}

std::string TerminalViewerNames() {
  const std::vector<TerminalViewer>& viewers = TerminalViewers();
  std::string names;
  for (size_t i = 0; i < viewers.size(); i++) {
    if (i > 0) names += i + 1 == viewers.size() ? " or " : ", ";
    names += viewers[i].name;
  }
  return names;
}

bool IsDefaultGifViewer(std::string_view name) { return AsciiSmall(name) == AsciiSmall("VPIC.EXE"); }

std::string JoinPath(const std::string& path, const std::string& name) {
  if (path.empty() || path == "." || (!name.empty() && name[0] == '/')) return name;
  return path + (path.back() == '/' ? "" : "/") + name;
}

std::string LookedForElsewhere(const RelatedItem& item, const ViewerSettings& settings, const ProgramChoice& program) {
  if (program.from != ProgramFrom::Nowhere) return {};
  if (item.kind == Picture && IsDefaultGifViewer(settings.GifViewer.Str())) {
    return std::string(program.searchedPath ? ", and neither it nor a" : ", and no") + " terminal picture viewer (" +
           TerminalViewerNames() + ") is on PATH";
  }
  return program.searchedPath ? ", nor is it on PATH" : "";
}

std::string_view ProcessPathList() {
  const char* path = getenv("PATH");
  return path ? std::string_view(path) : std::string_view("/bin:/usr/bin");
}

ProgramChoice ChooseProgram(const RelatedItem& item, const ViewerSettings& settings, const std::string& pictureDir,
                            std::string_view pathList) {
  ProgramChoice choice;
  std::string name = PictureProgramName(item, settings);
  choice.file = FindDosName(JoinPath(pictureDir, name));
  if (!name.empty() && IsEntryButNoDirectory(choice.file)) {
    choice.from = ProgramFrom::PictureDir;
    return choice;
  }
  std::vector<std::string> dirs = PathDirectories(pathList, pictureDir);
  choice.searchedPath = !name.empty() && name.find('/') == std::string::npos;
  if (choice.searchedPath) {
    // As execvp finds it first; a DOS name spelled in other letters only where execvp finds none.
    std::string found = FindAlong(dirs, name, false);
    if (found.empty()) found = FindAlong(dirs, name, true);
    if (!found.empty()) {
      choice.from = ProgramFrom::Path;
      choice.file = found;
      return choice;
    }
  }
  if (item.kind == Picture && IsDefaultGifViewer(settings.GifViewer.Str())) {
    for (const TerminalViewer& viewer : TerminalViewers()) {
      if (std::string found = FindAlong(dirs, viewer.name, false); !found.empty()) {
        choice.from = ProgramFrom::TerminalViewer;
        choice.file = found;
        choice.viewer = &viewer;
        return choice;
      }
    }
  }
  return choice;
}

const std::vector<std::string>& PictureExtensions() {
  static const std::vector<std::string> extensions = {".GIF", ".png", ".jpg", ".jpeg", ".webp"};
  return extensions;
}

PictureFile FindPictureFile(const RelatedItem& item, const std::string& pictureDir, const std::string& helpDir,
                            DosNameCache* cache) {
  PictureFile picture;
  std::string stem = ItemFileStem(item);
  if (item.kind != Picture || stem.empty()) return picture;
  for (PictureFrom from : {PictureFrom::PictureDir, PictureFrom::HelpDir}) {
    // Found once, as the directory of every name tried, so its listing is the one kept.
    const std::string dir = FindDosName(from == PictureFrom::PictureDir ? pictureDir : helpDir, cache);
    for (const std::string& extension : PictureExtensions()) {
      std::string name = PosixPath(stem + extension);
      // Most of the names are not there: a listing kept in the cache says so without a look at the disk.
      if (cache && name.find('/') == std::string::npos && !DirectoryHolds(dir, name, *cache)) continue;
      std::string path = FindDosName(JoinPath(dir, name), cache);
      if (IsEntryButNoDirectory(path)) {
        picture.from = from;
        picture.path = path;
        return picture;
      }
    }
  }
  return picture;
}

std::vector<std::string> ProgramArguments(const RelatedItem& item, const ViewerSettings& settings,
                                          const ProgramChoice& program, const PictureFile& picture,
                                          const std::string& dataFile, bool linuxConsole) {
  if (program.from == ProgramFrom::TerminalViewer) {
    std::vector<std::string> args = program.viewer->args;
    if (linuxConsole) args.insert(args.end(), program.viewer->consoleArgs.begin(), program.viewer->consoleArgs.end());
    std::string file = picture.from == PictureFrom::Nowhere ? dataFile : picture.path;
    // The name comes from the help text: one that begins with "-" must not be read as an option.
    args.push_back(file.empty() || file[0] != '-' ? file : "./" + file);
    return args;
  }
  const std::string& param = item.kind == Picture ? settings.GifParam.Str() : settings.AnimParam.Str();
  std::vector<std::string> args = SplitCommandTail(dataFile + " " + param);
  // Put in after the split, so a directory with blanks in its name stays one argument.
  if (picture.from != PictureFrom::Nowhere && !args.empty()) args[0] = picture.path;
  return args;
}
