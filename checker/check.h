// quencheck: reads a help source, its index and the viewer's settings with the
// programs' own reading rules and reports what readers of the help would run into.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "shared/links.h"

enum FindingLevel : uint8_t { NoteLevel = 0, WarningLevel = 1, ErrorLevel = 2 };

// Source order of the files findings are about: findings are listed file by file in this order.
enum FindingFile : uint8_t { SourceFile = 0, IndexFile = 1, SettingsFile = 2 };

struct Finding {
  FindingFile file = SourceFile;
  FindingLevel level = WarningLevel;
  long line = 0;          // source line or index record, 1-based; 0 for the file as a whole
  std::string_view text;  // held by the report's TextStore
};

// The findings' texts, each different text kept once, in blocks that never move.
struct TextStore {
  std::vector<std::unique_ptr<char[]>> blocks;
  char* next = nullptr;  // the free end of the last block
  size_t room = 0;        // bytes free there
  std::unordered_set<std::string_view> held;
};

struct CheckReport {
  std::string stem;
  std::vector<Finding> findings;  // by file, then by line; the findings of one line in the order found
  TextStore texts;
};

// Offset and length of the first multi-byte UTF-8 sequence of a line whose bytes from 128 up all
// form valid sequences (one cut by the line's end aside); -1 when there is none or a byte fits none.
int FindUtf8Sequence(std::string_view line, int& length);
// A DOS path as the platform layer maps it: "\" separates, empty is the current directory ".".
std::string DosPathToPosix(std::string_view dosPath);
// The text of a help file for a finding: printable ASCII as is, other bytes and "\" as \xNN.
std::string ShowText(std::string_view text);

// A copy of text held by store for as long as store lives; equal texts share one copy.
std::string_view StoreText(TextStore& store, std::string_view text);

// Receives the findings of a check one by one, in report order.
using FindingSink = std::function<void(const Finding&)>;

// Checks stem + ".Hlp", stem + ".Hdx" and "Quendrix.QX" as seen from the current directory and
// hands each finding to sink, by file and then by line; texts holds the findings' texts.
void CheckHelpFile(const std::string& stem, TextStore& texts, const FindingSink& sink);
// The same, with the findings gathered in a report.
CheckReport CheckHelpFile(const std::string& stem);
// Appends "FILE:LINE: LEVEL: TEXT" to out, without ":LINE" for a finding about the whole file.
void AppendFinding(const std::string& stem, const Finding& finding, std::string& out);
// The finding as AppendFinding writes it.
std::string FormatFinding(const CheckReport& report, const Finding& finding);
// 2 when there is an error, 1 when there is a warning, else 0 (notes do not count).
int CheckExitCode(const CheckReport& report);
// The program: quencheck [--quiet] [--help] [--version] STEM; findings to out, complaints to err.
int CheckerMain(int argc, char** argv, std::ostream& out, std::ostream& err);
