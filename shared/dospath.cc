#include "shared/dospath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

// 1 when an entry of that name exists, 0 when it does not, -1 when that cannot be told (no search permission).
int EntryExists(const std::string& path) {
  int saved = errno;
  struct stat st;
  int result = lstat(path.c_str(), &st) == 0 ? 1 : errno == ENOENT ? 0 : -1;
  errno = saved;
  return result;
}

// The first entry of dir in byte order that equals part without regard to case; empty when none does.
std::string MatchInDirectory(const std::string& dir, std::string_view part) {
  int saved = errno;
  std::string best;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* entry = readdir(d)) {
      std::string_view name(entry->d_name);
      if (!EqualFolded(name, part)) continue;
      if (best.empty() || name < std::string_view(best)) best.assign(name);
    }
    closedir(d);
  }
  errno = saved;
  return best;
}

}  // namespace

std::string PosixPath(std::string_view dosPath) {
  std::string posix(dosPath.substr(0, dosPath.find('\0')));
  for (char& c : posix) {
    if (c == '\\') c = '/';
  }
  return posix;
}

std::string DirectoryPath(std::string_view dosDir) { return dosDir.empty() ? "." : PosixPath(dosDir); }

bool NamesDrive(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return false;
  char c = path[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string HelpStemPath(std::string_view given) { return PosixPath(given.substr(0, HelpStemLength)); }

std::string FindDosName(std::string_view path) {
  std::string spelled(path);
  // Most names are spelled as they are stored: one look settles them.
  if (spelled.empty() || EntryExists(spelled) != 0) return spelled;
  std::string found;
  size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '/') {
      found += '/';
      i++;
      continue;
    }
    size_t end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(i, end - i);
    std::string here = found + std::string(part);
    if (part != "." && part != ".." && EntryExists(here) == 0) {
      std::string match = MatchInDirectory(found.empty() ? "." : found, part);
      if (match.empty()) {
        found += path.substr(i);
        return found;
      }
      here = found + match;
    }
    found = std::move(here);
    i = end;
  }
  return found;
}
