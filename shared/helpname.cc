#include "shared/helpname.h"

#include "shared/dospath.h"
#include "shared/helpsource.h"

namespace {

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string Folded(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = FoldCase(c);
  return folded;
}

bool EndsWithFolded(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && Folded(text.substr(text.size() - end.size())) == Folded(end);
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
  if (hash != std::string_view::npos && TryNameOrExtension(given.substr(0, hash), needed, result)) {
    result.hasTopic = true;
    result.topic = std::string(given.substr(hash + 1));
  }
  return result;
}

std::vector<std::string> NotFoundLines(const HelpFileName& name, std::string_view given) {
  std::vector<std::string> lines;
  if (name.looked.size() > 1) {
    std::string line = "looked for the help file as";
    for (size_t i = 0; i < name.looked.size(); i++) line += (i == 0 ? " " : ", ") + name.looked[i];
    lines.push_back(line + " (STEM.Hlp, STEM.Hdx)");
  }
  if (name.cut) {
    lines.push_back("the help file name " + std::string(given) + " is longer than " + std::to_string(HelpStemLength) +
                    " characters; the name used is " + std::string(given.substr(0, HelpStemLength)) + "; ./" +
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
  const std::string foldedKey = Folded(key);
  for (uint16_t slot = 1; slot <= count; slot++) {
    if (Folded(NameOf(*table.slot[slot])) == foldedKey) return {slot, true};
  }
  const std::string prefix = Folded(text.substr(0, TopicNameLength));
  for (uint16_t slot = 1; slot <= count; slot++) {
    if (Folded(NameOf(*table.slot[slot]).substr(0, prefix.size())) == prefix) return {slot, true};
  }
  for (uint16_t slot = 1; slot <= count; slot++) {
    if (CompareStrings(Folded(NameOf(*table.slot[slot])), prefix) > 0) return {slot, false};
  }
  return {count, false};
}
