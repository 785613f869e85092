// The findings of quencheck, a report that gathers them, and their output lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

enum FindingLevel : uint8_t { NoteLevel = 0, WarningLevel = 1, ErrorLevel = 2 };

// Source order of the files findings are about: findings are listed file by file in this order.
enum FindingFile : uint8_t { SourceFile = 0, IndexFile = 1, SettingsFile = 2 };

struct Finding {
  FindingFile file = SourceFile;
  FindingLevel level = WarningLevel;
  long line = 0;          // source line or index record, 1-based; 0 for the file as a whole
  std::string_view text;  // held by the report's texts, or by the checker while a sink has it
};

struct CheckReport {
  std::string stem;
  std::vector<Finding> findings;  // by file, then by line; the findings of one line in the order found
  std::deque<std::string> texts;  // the findings' texts, which stay where they are as more come
  bool whole = true;              // false when findings were lost (CheckHelpFile)
};

// The pieces a finding's text is put together from.
struct Quote {
  std::string_view text;  // help file text, shown in double quotes: printable ASCII as is, other bytes and "\" as \xNN
};
// A topic name or link word: quoted like Quote, without the spaces that fill it up.
struct Name {
  std::string_view text;
};
struct Number {
  long long value;
};
struct Nth {
  long long value;  // shown as "1st", "2nd", "11th", ...
};
struct CodePoint {
  char32_t value;  // shown as U+ and at least four hex digits
};

// Appends the piece to a finding's text.
inline void Put(std::string& out, std::string_view s) { out.append(s); }
inline void Put(std::string& out, const char* s) { out.append(s); }
void Put(std::string& out, Quote q);
void Put(std::string& out, Name q);
void Put(std::string& out, Number n);
void Put(std::string& out, Nth n);
void Put(std::string& out, CodePoint c);

// How the file a finding is about is named in its line: stem (shown as by Visible) + ".Hlp" or
// ".Hdx", or the settings file.
std::string ShownFileName(const std::string& stem, FindingFile file);
// Appends "FILE:LINE: LEVEL: TEXT" and a line end to out, FILE being fileName (ShownFileName),
// without ":LINE" for a finding about the whole file.
void AppendFinding(std::string_view fileName, const Finding& finding, std::string& out);
// The finding as AppendFinding writes it, without the line end.
std::string FormatFinding(const CheckReport& report, const Finding& finding);
// code, raised to 2 by an error and to 1 by a warning (notes do not count).
int RaiseExitCode(int code, FindingLevel level);
// 2 when there is an error, 1 when there is a warning, else 0.
int CheckExitCode(const CheckReport& report);
