#include "viewer/messages.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "console/visible.h"
#include "shared/dospath.h"
#include "shared/helpname.h"
#include "shared/helpsource.h"

const std::string_view ViewerUsage =
    "Usage: quendrix STEM\n"
    "Shows the help file STEM.Hlp through its topic index STEM.Hdx on an 80 x 25\n"
    "terminal screen: a menu of its topics, framed pages, and each page's related\n"
    "topics, pictures, animations and other help files.\n"
    "\n"
    "STEM is the help file's name without extension, case as typed, cut to 12\n"
    "characters; a directory in it (\"/\" or \"\\\") is where both files are.\n"
    "\n"
    "Files:\n"
    "  STEM.Hlp     the help source (read)\n"
    "  STEM.Hdx     its topic index, built by \"quenbild STEM\" (read)\n"
    "  Quendrix.QX  the settings for pictures and animations, in the current\n"
    "               directory (read; created with the defaults when missing,\n"
    "               written by the set-up screen, Alt-S in the topic menu)\n"
    "\n"
    "Exit status: 0 the menu was left, 1 not exactly one parameter, 2 STEM.Hlp or\n"
    "STEM.Hdx cannot be opened, 4 no terminal; a failed file operation ends with\n"
    "\"Runtime error N at WHERE.\" and exit status N (2, 3, 5, 15, 100, 101, 203).\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Manual: man quendrix; the help file format: man quenbild.\n";

const std::string_view ViewerVersion = "quendrix (Quendrix) 3.3\n";

namespace {

constexpr std::string_view Program = "quendrix: ";

// The stem as a shell word: quoted when a shell would change it.
std::string ShellWord(std::string_view word) {
  bool plain = !word.empty();
  for (char c : word) {
    bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                c == '-' || c == '/' || uint8_t(c) >= 0x80;
    plain = plain && safe;
  }
  if (plain) return std::string(word);
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The directory part of a path, "" for none.
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

// The last part of a path.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A directory as the user reads it: absolute where the current directory is known.
std::string Absolute(const std::string& dir) {
  if (!dir.empty() && dir[0] == '/') return dir;
  std::error_code failed;
  std::filesystem::path here = std::filesystem::current_path(failed);
  if (failed) return dir.empty() ? "the current directory" : dir;
  return dir.empty() ? here.string() : (here / dir).lexically_normal().string();
}

// Why the file found for a help file name is not there to be opened: "" when it can be.
std::string WhyNotThere(const std::string& found) {
  struct stat st;
  if (stat(found.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? "missing" : "unreadable";
  if (S_ISDIR(st.st_mode)) return "a directory";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  return FileExists(found) ? "" : "unreadable";
}

// The line that says which help file is not there and what to do.
std::string MissingFileNote(std::string_view given, const std::string& posixStem) {
  // The names as the programs open them, whatever the case of their letters.
  const std::string hlp = FindDosName(posixStem + ".Hlp");
  const std::string hdx = FindDosName(posixStem + ".Hdx");
  const std::string dir = DirectoryOf(hdx);
  struct stat st;
  if (!dir.empty() && stat(dir.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    return std::string(Program) + "the directory " + Visible(Absolute(dir)) + " does not exist";
  }
  const std::string in = " in " + Visible(Absolute(dir));
  const std::string index = WhyNotThere(hdx);
  const std::string source = WhyNotThere(hlp);
  const std::string hlpName = Visible(NameOf(hlp));
  const std::string hdxName = Visible(NameOf(hdx));
  std::string note(Program);
  if (index == "missing" && source == "missing") {
    note += "neither " + hlpName + " nor " + hdxName + " is" + in +
            ": give the stem of a help file there, without extension, or run quendrix where it is";
  } else if (!index.empty() && source.empty()) {
    note += hdxName + ", the topic index of " + hlpName + ", is " + index + in;
    if (index == "missing") note += ": run quenbild " + Visible(ShellWord(given)) + " to build it";
  } else if (index.empty()) {
    note += hlpName + ", the help source of " + hdxName + ", is " + source + in;
    if (source == "missing") note += ": put the help source back, or give the stem of another help file";
  } else {
    note += hdxName + " is " + index + " and " + hlpName + " is " + source + in;
  }
  return note;
}

}  // namespace

std::string StaleIndexNote(const std::string& stem, std::string_view topic) {
  const std::string shown = Visible(stem);
  std::string_view name = topic.substr(0, topic.find_last_not_of(' ') + 1);
  return std::string(Program) + shown + ".Hdx does not match " + shown + ".Hlp (its topic " +
         Visible(name, TextBytes::HelpText) + " is not where the index says), run quenbild " + Visible(ShellWord(stem));
}

std::vector<std::string> ViewerExitNotes(int code, int argc, char** argv) {
  if (code == 1) {
    return {"Usage: quendrix STEM, for the help file STEM.Hlp and its index STEM.Hdx (quendrix --help tells more)"};
  }
  if (code != 2 || argc != 2) return {};
  std::string_view given = argv[1];
  const HelpFileName name = ResolveHelpFile(given, HelpFilesNeeded::SourceAndIndex);
  // The note is about the last name looked for, the one nearest to what was meant; a name looked
  // for as it was given is told as given.
  const std::string& last = name.looked.back();
  std::string_view shown = name.looked.size() == 1 ? given.substr(0, HelpStemLength) : std::string_view(last);
  std::vector<std::string> notes = {MissingFileNote(shown, last)};
  for (const std::string& line : NotFoundLines(name, given)) notes.push_back(std::string(Program) + Visible(line));
  return notes;
}
