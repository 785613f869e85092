// DOS names as the help files and the settings file give them, mapped to POSIX ones.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

// Characters of a help file's stem that the programs keep.
constexpr int HelpStemLength = 12;

// A DOS path as a POSIX one: the name ends at its first NUL byte and every backslash becomes a slash.
std::string PosixPath(std::string_view dosPath);
// A directory given the DOS way as a POSIX path; empty is the current directory ".".
std::string DirectoryPath(std::string_view dosDir);
// True when path starts with a drive, a letter and ":", which no directory here can be.
bool NamesDrive(std::string_view path);
// The help file stem a program is given, cut to HelpStemLength and mapped with PosixPath.
std::string HelpStemPath(std::string_view given);
// Directory listings kept for many look-ups, by a run that changes none of those directories.
struct DosNameCache {
  // Directory as looked in -> name in small letters -> the first entry in byte order of that name.
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> listings;
};

// The entry that the POSIX path stands for when names are compared without regard to ASCII case:
// each part is kept when an entry of that spelling exists (a dangling link counts), else it becomes
// the first entry of its directory in byte order that equals it without regard to case; from the
// first part that matches nothing on, the rest stays as spelled. With a cache, each directory is
// listed once.
std::string FindDosName(std::string_view path, DosNameCache* cache = nullptr);
// Whether the directory dir ("" or "." for the current one) has an entry that equals name (one
// part, no "/") without regard to ASCII case; the directory is listed once into cache.
bool DirectoryHolds(const std::string& dir, std::string_view name, DosNameCache& cache);
