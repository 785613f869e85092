// What the viewer prints outside its screen: its usage and version, and the lines
// after an early exit's window that say what went wrong and what to do.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text of quendrix --help.
extern const std::string_view ViewerUsage;
// The text of quendrix --version.
extern const std::string_view ViewerVersion;
// The line told after the viewer ends when a page of topic (its name, filled or not) was read from a
// line of stem + ".Hlp" that is not its header: the index is older than the source.
std::string StaleIndexNote(const std::string& stem, std::string_view topic);
// The lines printed after the window lines of early exit code (1 or 2) for the command line
// argv: the usage for 1; for 2 which help file is missing, in which directory, what to do,
// and, when the stem was cut, the name used. None for other codes.
std::vector<std::string> ViewerExitNotes(int code, int argc, char** argv);
