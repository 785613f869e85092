#include "shared/dospath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "shared/lettercase.h"

namespace {

bool EqualFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    if (AsciiSmall(a[i]) != AsciiSmall(b[i])) return false;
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

// Calls take(name) for each entry of dir; nothing when it cannot be listed.
template <typename Take>
void ListDirectory(const std::string& dir, Take take) {
  int saved = errno;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* entry = readdir(d)) take(std::string_view(entry->d_name));
    closedir(d);
  }
  errno = saved;
}

// The first entry of dir in byte order that equals part without regard to case; empty when none does.
std::string MatchInDirectory(const std::string& dir, std::string_view part, DosNameCache* cache) {
  if (cache) {
    auto emplaced = cache->listings.try_emplace(dir);
    auto& listing = emplaced.first->second;
    if (emplaced.second) {
      ListDirectory(dir, [&](std::string_view name) {
        std::string& first = listing[AsciiSmall(name)];
        if (first.empty() || name < std::string_view(first)) first.assign(name);
      });
    }
    auto match = listing.find(AsciiSmall(part));
    return match == listing.end() ? std::string() : match->second;
  }
  std::string best;
  ListDirectory(dir, [&](std::string_view name) {
    if (EqualFolded(name, part) && (best.empty() || name < std::string_view(best))) best.assign(name);
  });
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

std::string FindDosName(std::string_view path, DosNameCache* cache) {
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
      std::string match = MatchInDirectory(found.empty() ? "." : found, part, cache);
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

bool DirectoryHolds(const std::string& dir, std::string_view name, DosNameCache& cache) {
  std::string listed = dir.empty() ? "." : dir;
  // Keyed as FindDosName keys the directories it lists, so the two share one listing.
  if (listed != "." && listed.back() != '/') listed += '/';
  return !MatchInDirectory(listed, name, &cache).empty();
}
