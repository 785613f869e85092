/*
 * Checks how a picture's program is chosen, which picture file is found and which arguments the
 * program gets. The first two run on small files made in a temporary directory, where only names,
 * kinds and permissions matter, as nothing is ever started. The arguments are tested without
 * files, from choices and pictures put together by hand. Each table row sets up rival candidates
 * or a near miss, so the order of the search shows in which one wins.
 */
#include "shared/pictures.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/file_testing.h"
#include "shared/topic.h"

namespace {

// The word is padded as topic names are, so blanks follow it in the item; the file stem has to be
// taken from it without them.
RelatedItem Item(const std::string& word, uint8_t kind) {
  RelatedItem item;
  item.word.Set(PadTopicName(word));
  item.kind = kind;
  return item;
}

// Default settings with both programs replaced, so that a case can name its program without regard
// to whether its item is a picture or an animation.
ViewerSettings Programs(const std::string& gifViewer, const std::string& animProgram) {
  ViewerSettings s = DefaultSettings("/");
  s.GifViewer.Set(gifViewer);
  s.AnimProgram.Set(animProgram);
  return s;
}

// Makes the file name, executable or not, and the directories it is in.
void MakeFile(const std::string& name, bool executable = true) {
  // The name needs a directory part, as the names in the tables have; that directory may be
  // several levels deep and need not exist yet.
  std::filesystem::create_directories(std::filesystem::path(name).parent_path());
  WriteFile(name, "#!/bin/sh\n");
  // Set after the file is written, because chmod is not subject to the umask and so gives the
  // exact mode. The execute bit decides whether the search along PATH accepts a file.
  chmod(name.c_str(), executable ? 0755 : 0644);
}

// Words in place of numbers in a failure message. The switch has no default, so a compiler can
// warn when ProgramFrom gains a value; the "?" is for a value outside the enumeration.
const char* FromName(ProgramFrom from) {
  switch (from) {
    case ProgramFrom::PictureDir: return "picture directory";
    case ProgramFrom::Path: return "PATH";
    case ProgramFrom::TerminalViewer: return "terminal viewer";
    case ProgramFrom::Nowhere: return "nowhere";
  }
  return "?";
}

// The start rule on real files: pics/ is the picture directory; bin1/ and bin2/ (in that order)
// and the entries of path form the PATH.
TEST(ChooseProgram, PictureDirectoryThenPathThenATerminalViewer) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // executable unless they end in ".txt"
    uint8_t kind;
    std::string program;    // as the settings name it
    std::string path;       // the PATH, with DIR for the test's directory
    // For Nowhere the file expected is still filled in: it is the name as it would be started in
    // the picture directory, such as pics/show.
    ProgramFrom from;
    std::string file;       // with DIR for the test's directory
    std::string viewer;     // the terminal viewer's name
  };
  const std::string path = "DIR/bin1:DIR/bin2";
  // PATH is gone through twice, first for the exact spelling: with bin1/SHOW and bin2/show, "show"
  // is found in bin2 although bin1 comes first. Terminal viewers go by their own order before that
  // of PATH, so chafa in bin2 wins over timg in bin1. In the picture directory a file needs no
  // execute bit, while on PATH one without it is passed over.
  const Case cases[] = {
      {"in the picture directory first", {"pics/show", "bin1/show"}, Picture, "show", path, ProgramFrom::PictureDir,
       "pics/show", ""},
      {"picture directory without regard to case", {"pics/Show"}, Picture, "SHOW", path, ProgramFrom::PictureDir,
       "pics/Show", ""},
      {"a plain file in the picture directory still starts from there", {"pics/show.txt", "bin1/show.txt"}, Picture,
       "show.txt", path, ProgramFrom::PictureDir, "pics/show.txt", ""},
      {"on PATH in PATH order", {"bin1/show", "bin2/show"}, Animation, "show", path, ProgramFrom::Path,
       "DIR/bin1/show", ""},
      {"a PATH file that is not executable is passed over", {"bin1/show.txt", "bin2/show.txt"}, Picture, "show.txt",
       path, ProgramFrom::Nowhere, "pics/show.txt", ""},
      {"on PATH without regard to case", {"bin2/Show"}, Picture, "SHOW", path, ProgramFrom::Path, "DIR/bin2/Show", ""},
      {"on PATH as spelled before another case", {"bin1/SHOW", "bin2/show"}, Picture, "show", path, ProgramFrom::Path,
       "DIR/bin2/show", ""},
      {"a backslash makes a directory part: never on PATH", {"bin1/sub/show"}, Picture, "sub\\show", "DIR/bin1",
       ProgramFrom::Nowhere, "pics/sub/show", ""},
      {"an absolute name: never on PATH", {"bin1/show"}, Picture, "/no/show", path, ProgramFrom::Nowhere,
       "/no/show", ""},
      {"a relative PATH entry is taken from the picture directory", {"pics/sub/show"}, Picture, "show", "sub",
       ProgramFrom::Path, "pics/sub/show", ""},
      {"the default GIF viewer: the first terminal viewer on PATH", {"bin1/timg", "bin2/chafa"}, Picture, "VPIC.EXE",
       path, ProgramFrom::TerminalViewer, "DIR/bin2/chafa", "chafa"},
      {"the default name in any case", {"bin1/timg"}, Picture, "vpic.exe", path, ProgramFrom::TerminalViewer,
       "DIR/bin1/timg", "timg"},
      {"the default GIF viewer found itself", {"pics/VPIC.EXE", "bin1/chafa"}, Picture, "VPIC.EXE", path,
       ProgramFrom::PictureDir, "pics/VPIC.EXE", ""},
      {"another GIF viewer gets no terminal viewer", {"bin1/chafa"}, Picture, "show", path, ProgramFrom::Nowhere,
       "pics/show", ""},
      {"an animation gets no terminal viewer", {"bin1/chafa"}, Animation, "GRASPRT.EXE", path, ProgramFrom::Nowhere,
       "pics/GRASPRT.EXE", ""},
      {"no terminal viewer on PATH", {"bin1/viewer"}, Picture, "VPIC.EXE", path, ProgramFrom::Nowhere,
       "pics/VPIC.EXE", ""},
      {"an empty name", {"bin1/chafa"}, Animation, "", path, ProgramFrom::Nowhere, "pics/", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    // Made for every case, since some put no file in it and the picture directory should exist all
    // the same.
    std::filesystem::create_directories("pics");
    // The length is tested first because size() - 4 is unsigned: for a shorter name it would wrap
    // to a huge position and substr would throw.
    for (const std::string& f : c.files) MakeFile(f, f.size() < 4 || f.substr(f.size() - 4) != ".txt");
    // Replaces every DIR, as a PATH has one for each entry: "DIR/bin1:DIR/bin2" needs two rounds.
    // The search starts from the front each time, so the directory's own path must not contain
    // DIR, or the loop would not end.
    auto withDir = [&](std::string s) {
      for (size_t at; (at = s.find("DIR")) != std::string::npos;) s.replace(at, 3, dir.path);
      return s;
    };
    // The same name goes into both settings; the kind of the item decides which of them is used.
    ViewerSettings s = Programs(c.program, c.program);
    ProgramChoice choice = ChooseProgram(Item("Sunset", c.kind), s, "pics", withDir(c.path));
    EXPECT_STREQ(FromName(choice.from), FromName(c.from));
    EXPECT_EQ(choice.file, withDir(c.file));
    // A choice without a viewer has a null pointer, which is compared as the empty name the table
    // gives for it.
    EXPECT_EQ(choice.viewer ? choice.viewer->name : "", c.viewer);
  }
}

TEST(TerminalViewers, ChafaComesFirstAndTheListIsNamed) {
  // ASSERT, because the next line takes the first element, which an empty list does not have.
  ASSERT_FALSE(TerminalViewers().empty());
  EXPECT_STREQ(TerminalViewers()[0].name, "chafa");
  // Two separators are at work here: a comma between names and " or " before the last one.
  EXPECT_EQ(TerminalViewerNames(), "chafa, timg or img2txt");
}

// pics/ is the picture directory, help/ the help file's directory.
TEST(FindPictureFile, TheGifThenOtherFormatsThenTheHelpFilesDirectory) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::string word;
    uint8_t kind;
    PictureFrom from;
    std::string path;
  };
  // Most neighbouring formats are set against each other in pairs, png with jpg, then jpg with
  // jpeg. All formats are tried in one directory before the next, so a webp in pics wins over a
  // GIF in help. The file pics/Sunset.png/x makes Sunset.png a directory, which is not accepted. A
  // stem has at most eight characters, so "Panoramaview x" looks for Panorama.
  const Case cases[] = {
      {"the GIF first", {"pics/Sunset.GIF", "pics/Sunset.png"}, "Sunset", Picture, PictureFrom::PictureDir,
       "pics/Sunset.GIF"},
      {"the GIF in any case", {"pics/sunset.gif", "pics/Sunset.png"}, "SUNSET", Picture, PictureFrom::PictureDir,
       "pics/sunset.gif"},
      {"png", {"pics/Sunset.png", "pics/Sunset.jpg"}, "Sunset", Picture, PictureFrom::PictureDir, "pics/Sunset.png"},
      {"jpg", {"pics/Sunset.jpg", "pics/Sunset.jpeg"}, "Sunset", Picture, PictureFrom::PictureDir, "pics/Sunset.jpg"},
      {"jpeg", {"pics/Sunset.jpeg", "pics/Sunset.webp"}, "Sunset", Picture, PictureFrom::PictureDir,
       "pics/Sunset.jpeg"},
      {"webp", {"pics/Sunset.webp"}, "Sunset", Picture, PictureFrom::PictureDir, "pics/Sunset.webp"},
      {"an extension in capitals", {"pics/SUNSET.PNG"}, "Sunset", Picture, PictureFrom::PictureDir,
       "pics/SUNSET.PNG"},
      {"the picture directory before the help file's", {"pics/Sunset.webp", "help/Sunset.GIF"}, "Sunset", Picture,
       PictureFrom::PictureDir, "pics/Sunset.webp"},
      {"the help file's directory: GIF first", {"help/Sunset.png", "help/Sunset.gif"}, "Sunset", Picture,
       PictureFrom::HelpDir, "help/Sunset.gif"},
      {"the help file's directory: other formats", {"help/sunset.JPG"}, "Sunset", Picture, PictureFrom::HelpDir,
       "help/sunset.JPG"},
      {"the stem only: eight characters before a blank", {"help/Panorama.png"}, "Panoramaview x", Picture,
       PictureFrom::HelpDir, "help/Panorama.png"},
      {"a directory is no picture", {"pics/Sunset.png/x"}, "Sunset", Picture, PictureFrom::Nowhere, ""},
      {"other extensions are not tried", {"pics/Sunset.bmp", "help/Sunset"}, "Sunset", Picture, PictureFrom::Nowhere,
       ""},
      {"an empty word", {"pics/.GIF", "pics/.png"}, "", Picture, PictureFrom::Nowhere, ""},
      {"a backslash in the word: a directory of the picture directory", {"pics/Sub/Sun.png"}, "sub\\Sun",
       Picture, PictureFrom::PictureDir, "pics/Sub/Sun.png"},
      {"animations keep their names", {"pics/Spin.png"}, "Spin", Animation, PictureFrom::Nowhere, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    std::filesystem::create_directories("pics");
    std::filesystem::create_directories("help");
    for (const std::string& f : c.files) MakeFile(f, false);
    // New for each case: the directories have the same relative names every time, and a listing
    // kept from the case before would tell of files that are gone.
    DosNameCache cache;
    // Both ways must agree. With a cache, a plain name missing from the directory's listing is
    // dropped at once; a name with a slash, as from "sub\Sun", skips that shortcut and is looked
    // up in full. The cast gives both list elements one type.
    for (DosNameCache* listings : {static_cast<DosNameCache*>(nullptr), &cache}) {
      SCOPED_TRACE(listings ? "with listings kept" : "without");
      PictureFile found = FindPictureFile(Item(c.word, c.kind), "pics", "help", listings);
      // Compared as int so that a failure prints plain numbers.
      EXPECT_EQ(int(found.from), int(c.from));
      EXPECT_EQ(found.path, c.path);
    }
  }
}

TEST(ProgramArguments, TheFoundPictureTakesTheDataFilesPlace) {
  struct Case {
    const char* what;
    ProgramChoice program;
    PictureFile picture;
    std::vector<std::string> args;
    std::string word = "Sunset";
    bool linuxConsole = false;
  };
  // Not one of the real viewers, so the test does not depend on their options. The choices below
  // keep a pointer to it, so it has to outlive them.
  static const TerminalViewer viewer = {"show", {"-a", "-b"}, {"-c"}};
  // The file named here need not exist: the arguments depend on where the program was found and on
  // its viewer, not on its path.
  const ProgramChoice own = {ProgramFrom::Path, "/bin/show", nullptr, true};
  const ProgramChoice terminal = {ProgramFrom::TerminalViewer, "/bin/show", &viewer, true};
  // The settings' program gets "Sunset.GIF /R x" split at the blanks, and a picture found then
  // replaces the first argument only. A terminal viewer gets no /R x; the file comes last, after
  // the console arguments where there are any, and "-v.png" becomes "./-v.png".
  const Case cases[] = {
      {"the command line as it is", own, {}, {"Sunset.GIF", "/R", "x"}},
      {"a picture found", own, {PictureFrom::PictureDir, "sunset.png"}, {"sunset.png", "/R", "x"}},
      {"a path with a blank stays one argument", own, {PictureFrom::HelpDir, "/my help/Sunset.jpg"},
       {"/my help/Sunset.jpg", "/R", "x"}},
      {"a terminal viewer: its own arguments, no parameter", terminal, {PictureFrom::HelpDir, "/h/Sunset.png"},
       {"-a", "-b", "/h/Sunset.png"}},
      {"a terminal viewer and no picture found", terminal, {}, {"-a", "-b", "Sunset.GIF"}},
      {"a terminal viewer takes no option from a picture's name", terminal, {PictureFrom::PictureDir, "-v.png"},
       {"-a", "-b", "./-v.png"}, "-v"},
      {"nor from a name not found", terminal, {}, {"-a", "-b", "./-v.GIF"}, "-v"},
      {"the settings' program gets the name as it is", own, {}, {"-v.GIF", "/R", "x"}, "-v"},
      {"a terminal viewer on the Linux console: its console arguments too", terminal,
       {PictureFrom::HelpDir, "/h/Sunset.png"}, {"-a", "-b", "-c", "/h/Sunset.png"}, "Sunset", true},
      {"the settings' program on the Linux console: as it is", own, {}, {"Sunset.GIF", "/R", "x"}, "Sunset", true},
  };
  ViewerSettings s = DefaultSettings("/");
  s.GifParam.Set("/R x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The item is a picture in every case, so GifParam is the parameter used, and the data file is
    // the word with .GIF, the name that stays when no picture was found.
    EXPECT_EQ(ProgramArguments(Item(c.word, Picture), s, c.program, c.picture, c.word + ".GIF", c.linuxConsole),
              c.args);
  }
}

}  // namespace
