#include "checker/findings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "console/visible.h"
#include "shared/settings.h"

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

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
void Put(std::string& out, Name q) { Put(out, Quote{TrimRight(q.text)}); }
void Put(std::string& out, Number n) {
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
  long long tens = n.value % 100;
  long long ones = n.value % 10;
  out += tens >= 11 && tens <= 13 ? "th" : ones == 1 ? "st" : ones == 2 ? "nd" : ones == 3 ? "rd" : "th";
}

std::string ShowText(std::string_view text) { return Visible(text, TextBytes::HelpText); }

std::string_view StoreText(TextStore& store, std::string_view text) {
  if (store.room < text.size()) {
    size_t size = std::max(text.size(), size_t(1) << 20);
    store.blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
    store.next = store.blocks.back().get();
    store.room = size;
  }
  if (!text.empty()) std::memcpy(store.next, text.data(), text.size());
  std::string_view copy(store.next, text.size());
  store.next += text.size();
  store.room -= text.size();
  return copy;
}

void AppendFinding(const std::string& stem, const Finding& finding, std::string& out) {
  static const std::string_view levels[3] = {": note: ", ": warning: ", ": error: "};
  if (finding.file == SettingsFile) {
    out += SettingsFileName;
  } else {
    AppendVisible(out, stem);
    out += finding.file == SourceFile ? ".Hlp" : ".Hdx";
  }
  if (finding.line > 0) {
    out += ':';
    Put(out, Number{finding.line});
  }
  out += levels[finding.level];
  out += finding.text;
}

std::string FormatFinding(const CheckReport& report, const Finding& finding) {
  std::string text;
  AppendFinding(report.stem, finding, text);
  return text;
}

int CheckExitCode(const CheckReport& report) {
  int code = 0;
  for (const Finding& f : report.findings) {
    if (f.level == ErrorLevel) code = 2;
    if (f.level == WarningLevel && code < 1) code = 1;
  }
  return code;
}
