// quenexport --html: a help file as a static web site.
#pragma once

#include <ostream>
#include <string>

// The web site of the help file given, and of the help files its links reach, into dir; lines for the
// user to err. Returns an ExportStatus.
int ExportHtml(const std::string& given, const std::string& dir, std::ostream& err);
