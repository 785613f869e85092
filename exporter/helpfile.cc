/*
 * Resolves the name a user or a link gives to a stem, then loads that stem's topic index into the
 * HelpFile, whose destructor frees it. Failures go back as lines in why, not to a stream, so the
 * caller decides where they are printed.
 */
#include "exporter/helpfile.h"

#include <cstring>

#include "console/visible.h"
#include "exporter/pagetext.h"
#include "shared/helpname.h"

bool OpenHelpFile(const std::string& given, HelpFile& help, std::vector<std::string>& why) {
  help.given = given;
  const HelpFileName name = ResolveHelpFile(given, HelpFilesNeeded::SourceAndIndex);
  if (!name.found) {
    for (const std::string& line : MissingHelpFileLines(name, given, "quenexport")) {
      why.push_back(ExportProgram + Visible(line));
    }
    return false;
  }
  help.stem = name.stem;
  help.hasTopic = name.hasTopic;
  help.topic = name.topic;
  if (FileError failure = LoadTopicIndex(help.stem, help.table, help.count)) {
    why.push_back(ExportProgram + "cannot read the topic index: " + failure.where);
    return false;
  }
  return true;
}

// The last stem goes through ShellWord because it is part of a command to type.
std::string StaleIndexLine(const std::string& stem, std::string_view topic) {
  return Visible(stem) + ".Hdx does not match " + Visible(stem) + ".Hlp (its topic " +
         Visible(WithoutFilling(topic), TextBytes::HelpText) + " is not where the index says), run quenbild " +
         Visible(ShellWord(stem));
}

std::string Reason(int err) { return err ? std::string(": ") + std::strerror(err) : std::string(); }
