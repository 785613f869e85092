// The checks of quencheck: a help source, its index and the viewer's settings read with the
// programs' own reading rules, and what readers of the help would run into.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "checker/findings.h"
#include "shared/helpname.h"

// Offset and length of the first multi-byte UTF-8 sequence of a line whose bytes from 128 up all
// form valid sequences (one cut by the line's end aside); -1 when there is none or a byte fits none.
int FindUtf8Sequence(std::string_view line, int& length);
// Receives the findings of a check one by one, in report order; a finding's text lasts until it returns.
using FindingSink = std::function<void(const Finding&)>;

// The help file quencheck checks for the name given: both files as the viewer finds them, else the
// source alone as the builder does; when neither, stem is the last name looked for (found false).
HelpFileName ResolveCheckedHelpFile(std::string_view given);
// Checks the help file of name (as ResolveCheckedHelpFile gives it) and "Quendrix.QX" as seen from the
// current directory and hands each finding to sink, by file and then by line, reading the source
// once: memory does not grow with its size or its number of topics. False when findings were lost: the temporary file
// they waited in could not be read back.
bool CheckHelpFile(const HelpFileName& name, const FindingSink& sink);
// The same for the help file given names, with the findings gathered in a report.
CheckReport CheckHelpFile(const std::string& given);
