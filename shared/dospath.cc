#include "shared/dospath.h"

std::string PosixPath(std::string_view dosPath) {
  std::string posix(dosPath);
  for (char& c : posix) {
    if (c == '\\') c = '/';
  }
  return posix;
}

bool NamesDrive(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return false;
  char c = path[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string HelpStemPath(std::string_view given) { return PosixPath(given.substr(0, HelpStemLength)); }
