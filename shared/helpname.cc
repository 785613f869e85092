#include "shared/helpname.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "shared/dospath.h"
#include "shared/helpsource.h"
#include "shared/lettercase.h"

namespace {

bool EndsWithFolded(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && AsciiSmall(text.substr(text.size() - end.size())) == AsciiSmall(end);
}

bool NamesFiles(const std::string& stem, HelpFilesNeeded needed) {
  // The index first, as the viewer tests it: when it is missing the source is not looked at.
  if (needed == HelpFilesNeeded::SourceAndIndex && !FileExists(stem + ".Hdx")) return false;
  return FileExists(stem + ".Hlp");
}

// Looks for stem as a help file, unless it was looked for before, and notes it in result; true when it names one.
bool Try(const std::string& stem, HelpFilesNeeded needed, HelpFileName& result) {
  for (const std::string& before : result.looked) {
    if (before == stem) return false;
  }
  result.looked.push_back(stem);
  if (!NamesFiles(stem, needed)) return false;
  result.found = true;
  result.stem = stem;
  result.directory = StemDirectory(stem);
  return true;
}

// The first two steps: the 12-character stem, then the whole name when it holds "/".
bool TryName(std::string_view name, HelpFilesNeeded needed, HelpFileName& result) {
  if (Try(HelpStemPath(name), needed, result)) return true;
  if (name.find('/') != std::string_view::npos) return Try(PosixPath(name), needed, result);
  if (name.size() > size_t(HelpStemLength)) result.cut = true;
  return false;
}

// The first three steps: the two above, then the same without a ".Hlp" or ".Hdx".
bool TryNameOrExtension(std::string_view name, HelpFilesNeeded needed, HelpFileName& result) {
  if (TryName(name, needed, result)) return true;
  if (!EndsWithFolded(name, ".Hlp") && !EndsWithFolded(name, ".Hdx")) return false;
  return TryName(name.substr(0, name.size() - 4), needed, result);
}

}  // namespace

std::string StemDirectory(std::string_view stem) {
  size_t slash = stem.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return std::string(stem.substr(0, slash == 0 ? 1 : slash));
}

HelpFileName ResolveHelpFile(std::string_view given, HelpFilesNeeded needed) {
  HelpFileName result;
  if (TryNameOrExtension(given, needed, result)) return result;
  size_t hash = given.rfind('#');
  if (hash == std::string_view::npos) return result;
  // With a topic the name that may be cut is the help file's, before the "#": a long topic cuts nothing.
  result.cut = false;
  if (TryNameOrExtension(given.substr(0, hash), needed, result)) {
    result.hasTopic = true;
    result.topic = std::string(given.substr(hash + 1));
  }
  return result;
}

std::vector<std::string> NotFoundLines(const HelpFileName& name, std::string_view given) {
  std::vector<std::string> lines;
  if (name.looked.size() > 1) {
    std::string line = "looked for the help file as";
    for (size_t i = 0; i < name.looked.size(); i++) {
      line += (i == 0 ? " " : ", ") + (name.looked[i].empty() ? std::string("''") : name.looked[i]);
    }
    lines.push_back(line + " (STEM.Hlp, STEM.Hdx)");
  }
  if (name.cut) {
    // A cut name with a "#" is the help file's part before it (ResolveHelpFile's cut).
    const std::string_view file = given.substr(0, given.rfind('#'));
    lines.push_back("the help file name " + std::string(file) + " is longer than " + std::to_string(HelpStemLength) +
                    " characters; the name used is " + std::string(file.substr(0, HelpStemLength)) + "; ./" +
                    std::string(given) + " gives the whole name");
  }
  return lines;
}

TopicMatch MatchTopicText(const TopicTable& table, uint16_t count, std::string_view text) {
  if (count == 0) return {};
  const std::string key = PadTopicName(text);
  for (uint16_t slot = 1; slot <= count; slot++) {
    if (NameOf(*table.slot[slot]) == key) return {slot, true};
  }
  const std::string foldedKey = AsciiSmall(key);
  for (uint16_t slot = 1; slot <= count; slot++) {
    if (AsciiSmall(NameOf(*table.slot[slot])) == foldedKey) return {slot, true};
  }
  const std::string prefix = AsciiSmall(text.substr(0, TopicNameLength));
  for (uint16_t slot = 1; slot <= count; slot++) {
    if (AsciiSmall(NameOf(*table.slot[slot]).substr(0, prefix.size())) == prefix) return {slot, true};
  }
  // The table is sorted by bytes, capitals first, so the nearest name after the text, case aside, can stand
  // anywhere in it.
  uint16_t after = 0;
  std::string afterName;
  for (uint16_t slot = 1; slot <= count; slot++) {
    std::string name = AsciiSmall(NameOf(*table.slot[slot]));
    if (CompareStrings(name, prefix) > 0 && (after == 0 || CompareStrings(name, afterName) < 0)) {
      after = slot;
      afterName = std::move(name);
    }
  }
  return {after != 0 ? after : count, false};
}

namespace {

// The directory part of a path, "" for none.
std::string DirectoryOf(const std::string& path) {
  return path.find('/') == std::string::npos ? std::string() : StemDirectory(path);
}

// The last part of a path.
std::string LastPartOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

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

}  // namespace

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

std::string MissingFileLine(std::string_view given, const std::string& posixStem, std::string_view program) {
  // The names as the programs open them, whatever the case of their letters.
  const std::string hlp = FindDosName(posixStem + ".Hlp");
  const std::string hdx = FindDosName(posixStem + ".Hdx");
  const std::string dir = DirectoryOf(hdx);
  struct stat st;
  if (!dir.empty() && stat(dir.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
    return "the directory " + Absolute(dir) + " does not exist";
  }
  if (posixStem.empty()) return "no help file is named: give the stem of a help file, without extension";
  if (LastPartOf(posixStem).empty()) {
    // A directory as tab completion gives it, "docs/": its files are not the help file's.
    return std::string(given) + " names the directory " + Absolute(dir) +
           ", not a help file: give the stem of a help file in it, as " + std::string(given) + "STEM";
  }
  const std::string in = " in " + Absolute(dir);
  const std::string index = WhyNotThere(hdx);
  const std::string source = WhyNotThere(hlp);
  const std::string hlpName = LastPartOf(hlp);
  const std::string hdxName = LastPartOf(hdx);
  std::string note;
  if (index == "missing" && source == "missing") {
    note += "neither " + hlpName + " nor " + hdxName + " is" + in +
            ": give the stem of a help file there, without extension, or run " + std::string(program) + " where it is";
  } else if (!index.empty() && source.empty()) {
    note += hdxName + ", the topic index of " + hlpName + ", is " + index + in;
    if (index == "missing") note += ": run quenbild " + ShellWord(given) + " to build it";
  } else if (index.empty()) {
    note += hlpName + ", the help source of " + hdxName + ", is " + source + in;
    if (source == "missing") note += ": put the help source back, or give the stem of another help file";
  } else {
    note += hdxName + " is " + index + " and " + hlpName + " is " + source + in;
  }
  return note;
}

std::vector<std::string> MissingHelpFileLines(const HelpFileName& name, std::string_view given,
                                              std::string_view program) {
  // The line is about the last name looked for, the one nearest to what was meant; a name looked
  // for as it was given is told as given.
  const std::string& last = name.looked.back();
  std::string_view shown = name.looked.size() == 1 ? given.substr(0, HelpStemLength) : std::string_view(last);
  std::vector<std::string> lines = {MissingFileLine(shown, last, program)};
  for (std::string& line : NotFoundLines(name, given)) lines.push_back(std::move(line));
  return lines;
}
