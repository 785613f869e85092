// Names and texts from files and the command line, made safe to print: no byte
// of them can act on the terminal they are printed to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the bytes of a text are.
enum class TextBytes : uint8_t {
  Name,     // a file or directory name or a command-line word: UTF-8 where valid, "\" a separator
  HelpText  // text of a help file or settings record: code page 437, "\" escaped so the escapes are unambiguous
};

// Appends text to out with every byte that could act on a terminal written as \xNN (two capital
// hex digits): bytes below 20h, 7Fh, C1 controls (80h-9Fh alone or UTF-8-encoded) and bytes of no
// valid UTF-8 sequence. A HelpText's bytes from 80h up and its "\" are escaped as well.
void AppendVisible(std::string& out, std::string_view text, TextBytes bytes = TextBytes::Name);
// text as AppendVisible shows it.
std::string Visible(std::string_view text, TextBytes bytes = TextBytes::Name);
// True when AppendVisible would append text unchanged.
bool IsVisible(std::string_view text, TextBytes bytes = TextBytes::Name);
