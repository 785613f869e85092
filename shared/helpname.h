// Which help file a program's parameter names, and which topic a text names: the 12-character
// DOS stem first, then a path, a name given with its extension, a name with "#TOPIC" after it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/topic.h"

// What has to exist for a stem to name a help file: both files (the viewer, the checker), or
// the source alone (the builder, which writes the index).
enum class HelpFilesNeeded : uint8_t { SourceAndIndex, SourceOnly };

struct HelpFileName {
  bool found = false;
  std::string stem;                 // found: the POSIX stem the files are opened by, stem + ".Hlp" / ".Hdx"
  std::string directory;            // found: the help file's own directory, "." for the current one
  bool hasTopic = false;            // found through "#": topic holds the text after the last "#"
  std::string topic;                // the topic text, as given (it may be empty)
  std::vector<std::string> looked;  // the POSIX stems looked for, in order, the found one last
  bool cut = false;                 // a name without "/" was looked for by its first 12 characters only
};

// The help file given names: its first 12 characters; else, when it holds "/", the whole of it;
// else, ending in ".Hlp" or ".Hdx" in any case, those two without the extension; else, when it
// holds "#", the part before the last "#" by the three steps before, with the rest as a topic.
// A backslash separates directories wherever it stands. found is false when none names files.
HelpFileName ResolveHelpFile(std::string_view given, HelpFilesNeeded needed);

// What a program says after a name that named no help file (found false), without its own name in
// front and before any escaping for the terminal: the stems looked for, when there were several,
// and, when the name was cut, that "./" + given gives the whole name.
std::vector<std::string> NotFoundLines(const HelpFileName& name, std::string_view given);

// word as a shell word: quoted when a shell would change it.
std::string ShellWord(std::string_view word);

// The line a program (named program) says when posixStem, the stem looked for last after given,
// names no help file: which of its two files is missing, or why it cannot be opened, in which
// directory, and what to do; before any escaping for the terminal.
std::string MissingFileLine(std::string_view given, const std::string& posixStem, std::string_view program);

// Every line a program (named program) says after a name given that named no help file (found
// false): the MissingFileLine of the last stem looked for, then the NotFoundLines.
std::vector<std::string> MissingHelpFileLines(const HelpFileName& name, std::string_view given,
                                              std::string_view program);

// The directory part of a POSIX stem: "." when it has none, "/" for a stem right under the root.
std::string StemDirectory(std::string_view stem);

struct TopicMatch {
  uint16_t slot = 0;   // 1 to count; 0 only when count is 0
  bool found = false;  // false: slot is only where the text would sort
};

// The topic text names among slots 1 to count, without regard to ASCII case and with text cut to
// 30 characters: the slot whose name equals it (a byte-exact one first); else the first slot whose
// name starts with it; else, not found, the first slot whose name sorts after it, or the last one.
TopicMatch MatchTopicText(const TopicTable& table, uint16_t count, std::string_view text);
