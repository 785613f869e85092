/*
 * Builds the text of findings, their output lines and the exit code that follows from them. The
 * Put overloads append typed pieces one after another to a string the caller owns, and
 * AppendFinding frames the finished text with file name, line and level. RaiseExitCode takes one
 * level at a time, so a caller that handles findings as they come ends with the same code as
 * CheckExitCode gets from a whole report.
 */
#include "checker/findings.h"

#include <charconv>
#include <cstdio>

#include "console/visible.h"
#include "shared/settings.h"
#include "shared/topic.h"

void Put(std::string& out, Quote q) {
  out += '"';
  // Names and link words are nearly always plain ASCII, which is shown as it is.
  bool plain = true;
  for (char c : q.text) plain &= c >= ' ' && c <= '~' && c != '\\';
  if (plain) {
    out.append(q.text);
  } else {
    AppendVisible(out, q.text, TextBytes::HelpText);
  }
  out += '"';
}
void Put(std::string& out, Name q) { Put(out, Quote{WithoutFilling(q.text)}); }
void Put(std::string& out, Number n) {
  // A long long takes at most 20 characters with its sign, so to_chars always has room and its
  // error result is not looked at.
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n.value).ptr);
}
void Put(std::string& out, CodePoint c) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "U+%04X", unsigned(c.value));
  out += digits;
}
void Put(std::string& out, Nth n) {
  Put(out, Number{n.value});
  // The last two digits are needed because 11 to 13 take "th" whatever their last digit: 111 gives
  // tens 11 and "111th", 121 gives tens 21, ones 1 and "121st".
  long long tens = n.value % 100;
  long long ones = n.value % 10;
  out += tens >= 11 && tens <= 13 ? "th" : ones == 1 ? "st" : ones == 2 ? "nd" : ones == 3 ? "rd" : "th";
}

std::string ShownFileName(const std::string& stem, FindingFile file) {
  if (file == SettingsFile) return SettingsFileName;
  return Visible(stem) + (file == SourceFile ? ".Hlp" : ".Hdx");
}

void AppendFinding(std::string_view fileName, const Finding& finding, std::string& out) {
  static const std::string_view levels[3] = {": note: ", ": warning: ", ": error: "};
  out += fileName;
  if (finding.line > 0) {
    out += ':';
    Put(out, Number{finding.line});
  }
  // The level is the index, so the strings must stay in the order of FindingLevel.
  out += levels[finding.level];
  out += finding.text;
  out += '\n';
}

std::string FormatFinding(const CheckReport& report, const Finding& finding) {
  std::string text;
  AppendFinding(ShownFileName(report.stem, finding.file), finding, text);
  text.pop_back();
  return text;
}

int RaiseExitCode(int code, FindingLevel level) {
  if (level == ErrorLevel) return 2;
  if (level == WarningLevel && code < 1) return 1;
  return code;
}

int CheckExitCode(const CheckReport& report) {
  int code = 0;
  for (const Finding& f : report.findings) code = RaiseExitCode(code, f.level);
  return code;
}
