// A help file as quenexport reads it: found as the viewer finds it, its topic index loaded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/topic.h"

// The exit statuses of quenexport.
enum ExportStatus : int {
  ExportDone = 0,
  ExportWarned = 1,    // a picture, an animation or a help file a link names is missing
  ExportNotFound = 2,  // the help file or the topic is not there
  ExportBadCommandLine = 3,
  ExportCannotWrite = 4,  // the output cannot be written
};

// What the program's lines to the user start with.
inline const std::string ExportProgram = "quenexport: ";

// A help file and its loaded topic index.
struct HelpFile {
  std::string given;      // the name as the user or the link gave it
  std::string stem;       // the stem the files are opened by
  bool hasTopic = false;  // the name held "#TOPIC": topic is its text
  std::string topic;
  TopicTable table;
  uint16_t count = 0;
  HelpFile() = default;
  HelpFile(const HelpFile&) = delete;
  HelpFile& operator=(const HelpFile&) = delete;
  ~HelpFile() { FreeTopicTable(table, count); }
};

// Opens the help file given names, as the viewer finds it (a path, a long name, .Hlp or .Hdx,
// "#TOPIC"), and loads its index; false with the lines to print (each a "quenexport: " line, as
// the viewer prints them) when it cannot be opened.
bool OpenHelpFile(const std::string& given, HelpFile& help, std::vector<std::string>& why);

// The warning for a page whose entry does not stand on its header: the index is older than the source.
std::string StaleIndexLine(const std::string& stem, std::string_view topic);
// ": " and the reason errno err gives, for a line to the user; "" for 0.
std::string Reason(int err);
