#include "exporter/helpfile.h"

#include <cstring>

#include "console/visible.h"
#include "exporter/pagetext.h"
#include "shared/dospath.h"
#include "shared/helpname.h"

bool OpenHelpFile(const std::string& given, HelpFile& help, std::vector<std::string>& why) {
  help.given = given;
  const HelpFileName name = ResolveHelpFile(given, HelpFilesNeeded::SourceAndIndex);
  if (!name.found) {
    // The note is about the last name looked for, the one nearest to what was meant.
    const std::string& last = name.looked.back();
    std::string_view shown =
        name.looked.size() == 1 ? std::string_view(given).substr(0, HelpStemLength) : std::string_view(last);
    why.push_back(ExportProgram + Visible(MissingFileLine(shown, last, "quenexport")));
    for (const std::string& line : NotFoundLines(name, given)) why.push_back(ExportProgram + Visible(line));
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

std::string StaleIndexLine(const std::string& stem, std::string_view topic) {
  return Visible(stem) + ".Hdx does not match " + Visible(stem) + ".Hlp (its topic " +
         Visible(WithoutFilling(topic), TextBytes::HelpText) + " is not where the index says): run quenbild " +
         Visible(ShellWord(stem));
}

std::string Reason(int err) { return err ? std::string(": ") + std::strerror(err) : std::string(); }
