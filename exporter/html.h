// Help text as HTML and JavaScript text: escaped so that nothing in it can become markup, a
// script or a link of its own, and file names safe for any topic or picture name.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Appends UTF-8 text with "&", "<", ">", '"' and "'" as character references.
void AppendHtmlText(std::string& out, std::string_view utf8);
// Appends the glyphs of code page 437 bytes[from, to) as HTML text, the acting bytes left out.
void AppendHtmlGlyphs(std::string& out, std::string_view bytes, size_t from, size_t to);
// Appends UTF-8 text as a JavaScript string literal in double quotes: "\", '"', "<", ">", "&",
// the control characters and the line separators U+2028 and U+2029 as escapes.
void AppendJsString(std::string& out, std::string_view utf8);

// A file name for a name of any bytes: ASCII letters, digits and "-" stay, every other byte is "_"
// and two small hex digits; an empty name is "_".
std::string SafeFileName(std::string_view name);

// File names handed out once each, told apart without regard to ASCII case, so that a site copied to a
// file system that ignores case keeps them apart.
struct FileNames {
  std::unordered_set<std::string> taken;  // in small letters
};
// prefix + SafeFileName(name) + suffix, with "-2", "-3", ... before the suffix when that is taken.
std::string TakeFileName(FileNames& names, std::string_view prefix, std::string_view name, std::string_view suffix);
