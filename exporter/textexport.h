// quenexport --text: a help file's pages as plain UTF-8 text.
#pragma once

#include <ostream>
#include <string>

// The page of topic (all topics, in the menu's order, when topic is null) of the help file given,
// to out; lines for the user to err. Returns an ExportStatus.
int ExportText(const std::string& given, const char* topic, std::ostream& out, std::ostream& err);
