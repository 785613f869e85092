// For tests: a directory of help files and a table of names given for them, shared by the
// resolution's own test and by the tests that run the same table through each program.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/dospath.h"
#include "shared/file_testing.h"

// One help file of the fixture. Its topics are "File" + tag (first in the menu) and "Keys", whose
// page says "Keys of " + tag + ".". Its index names a link to a missing topic, a finding quencheck
// always reports with the source's name.
struct ResolutionFile {
  std::string stem;
  std::string tag;
  bool index = true;  // false: the source alone, for the builder to index
};

inline const std::vector<ResolutionFile>& ResolutionFiles() {
  static const std::vector<ResolutionFile> files = {
      {"Demo", "1"},
      {"ExactlyTwelv", "2"},
      {"sub/GardenLo", "3"},
      {"sub/GardenLonger", "4"},
      {"sub/MyApplicationHelp", "5"},
      {"MyApplicationHelp", "6"},
      {"Odd#Name", "7"},
      {"dir#1/Demo", "8"},
      {"SourceOnly", "9", false},
  };
  return files;
}

// Index bytes for the fixture's two topics, written without the builder: the help source's
// topic "File" + tag on line 1 and "Keys" on line 4.
inline std::string ResolutionIndex(const std::string& tag) {
  auto record = [](const std::string& name, int line) {
    std::string r(35, ' ');
    r[0] = char(30);
    r.replace(1, name.size(), name);
    for (int i = 0; i < 4; i++) r[size_t(31 + i)] = char((line >> (8 * i)) & 0xFF);
    return r;
  };
  return record("File" + tag, 1) + record("Keys", 4);
}

// The time the fixture's index files carry, long before any test runs.
constexpr time_t ResolutionIndexTime = 1000000000;

// Writes the fixture's files under the current directory.
inline void WriteResolutionFiles() {
  for (const ResolutionFile& f : ResolutionFiles()) {
    std::filesystem::path dir = std::filesystem::path(f.stem).parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir);
    WriteCrLfFile(f.stem + ".Hlp",
                  {"##File" + f.tag, "See @Nowhere@.", "!#", "##Keys", "Keys of " + f.tag + ".", "!#"});
    if (!f.index) continue;
    WriteFile(f.stem + ".Hdx", ResolutionIndex(f.tag));
    struct timespec times[2] = {{ResolutionIndexTime, 0}, {ResolutionIndexTime, 0}};
    utimensat(AT_FDCWD, (f.stem + ".Hdx").c_str(), times, 0);
  }
}

// The fixture's tag of the help file stem names, in any case or by any path ("" when none).
inline std::string ResolutionTag(const std::string& stem) {
  std::error_code failed;
  for (const ResolutionFile& f : ResolutionFiles()) {
    if (std::filesystem::equivalent(FindDosName(stem + ".Hlp"), f.stem + ".Hlp", failed)) return f.tag;
  }
  return "";
}

// A name given, and what it names. In given and the stems, a leading "@" stands for the
// fixture directory's absolute path.
struct ResolutionCase {
  const char* what;
  std::string given;
  std::string stem;         // both files there (viewer, checker); "" when none is found
  std::string builderStem;  // the source there (builder); "" when none is found
  const char* topic;        // the topic text after "#", nullptr when none
};

inline const std::vector<ResolutionCase>& ResolutionCases() {
  static const std::vector<ResolutionCase> cases = {
      {"the 12-character name", "Demo", "Demo", "Demo", nullptr},
      {"small letters, found as the files are spelled", "demo", "demo", "demo", nullptr},
      {"a stem of exactly 12", "ExactlyTwelv", "ExactlyTwelv", "ExactlyTwelv", nullptr},
      {"a longer name without / is looked for by its first 12", "ExactlyTwelveAndMore", "ExactlyTwelv", "ExactlyTwelv",
       nullptr},
      {"a long name without / is not taken whole", "MyApplicationHelp", "", "", nullptr},
      {"./ gives the whole name", "./MyApplicationHelp", "./MyApplicationHelp", "./MyApplicationHelp", nullptr},
      {"a path into a subdirectory", "sub/MyApplicationHelp", "sub/MyApplicationHelp", "sub/MyApplicationHelp",
       nullptr},
      {"an absolute path", "@/sub/MyApplicationHelp", "@/sub/MyApplicationHelp", "@/sub/MyApplicationHelp", nullptr},
      {"12 characters that name files win over the whole path", "sub/GardenLonger", "sub/GardenLo", "sub/GardenLo",
       nullptr},
      {"a backslash separates directories", "sub\\GardenLo", "sub/GardenLo", "sub/GardenLo", nullptr},
      {"the extension .Hlp", "Demo.Hlp", "Demo", "Demo", nullptr},
      {"the extension .Hdx in other case", "Demo.hDX", "Demo", "Demo", nullptr},
      {"an extension after a path", "sub/MyApplicationHelp.HLP", "sub/MyApplicationHelp", "sub/MyApplicationHelp",
       nullptr},
      {"an extension on a long name without /", "MyApplicationHelp.Hlp", "", "", nullptr},
      {"an extension not of a help file", "Demo.txt", "", "", nullptr},
      {"a topic", "Demo#Keys", "Demo", "Demo", "Keys"},
      {"a topic after the extension", "Demo.hlp#Keys", "Demo", "Demo", "Keys"},
      {"a topic after a path", "sub/MyApplicationHelp#Keys", "sub/MyApplicationHelp", "sub/MyApplicationHelp", "Keys"},
      {"an empty topic", "Demo#", "Demo", "Demo", ""},
      {"several #: the last one splits", "Odd#Name#Keys", "Odd#Name", "Odd#Name", "Keys"},
      {"a # of the name itself", "Odd#Name", "Odd#Name", "Odd#Name", nullptr},
      {"a # inside a directory name", "dir#1/Demo", "dir#1/Demo", "dir#1/Demo", nullptr},
      {"a # inside a directory name, and a topic", "dir#1/Demo#Keys", "dir#1/Demo", "dir#1/Demo", "Keys"},
      {"a topic of a missing help file", "Nope#Keys", "", "", nullptr},
      {"a directory that does not exist", "nowhere/Demo", "", "", nullptr},
      {"the source alone: only the builder takes it", "SourceOnly", "", "SourceOnly", nullptr},
      {"the source alone, with its extension", "SourceOnly.Hlp", "", "SourceOnly", nullptr},
  };
  return cases;
}

// text with a leading "@" replaced by dir.
inline std::string InFixture(const std::string& text, const std::string& dir) {
  return !text.empty() && text[0] == '@' ? dir + text.substr(1) : text;
}
