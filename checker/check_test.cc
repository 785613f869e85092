/*
 * Runs the help checker on small help sources, indexes and settings files and compares its
 * findings, as the lines a user reads, with exact expected text. Tables go through RunTable, which
 * empties the test's directory, lets a lambda write a case's files and then calls CheckHelpFile.
 * Other tests feed the same input to the viewer's own functions and require both to agree, and the
 * command-line tests start the built program through a shell. The current directory and the
 * environment belong to the whole process, so code that may end the process, or changes its limits
 * or user, runs in a forked child.
 */
#include "checker/check.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "console/platform.h"
#include "console/process.h"
#include "console/visible.h"
#include "indexer/indexing.h"
#include "shared/dospath.h"
#include "shared/file_testing.h"
#include "shared/helpname_testing.h"
#include "shared/helpsource.h"
#include "shared/links.h"
#include "shared/page.h"
#include "shared/topic.h"
#include "shared/words.h"
#include "viewer/directory.h"
#include "viewer/settings.h"
#include "viewer/startup.h"

namespace fs = std::filesystem;

namespace {

// Packs the pairs into index records in the order given, without sorting them or checking their
// lines, so a test can write a wrong index as easily as a right one. A record takes 35 bytes:
// three pairs give 105, and no pairs give an empty index.
std::string IndexBytes(const std::vector<std::pair<std::string, int32_t>>& records) {
  std::string bytes;
  for (const auto& [name, line] : records) {
    TopicEntry entry;
    // The name is stored in its padded form, the same one that the result of WordAtPosition is
    // compared with further down.
    entry.Name.Set(PadTopicName(name));
    entry.LineNo = line;
    uint8_t out[TopicEntryBytes];
    EncodeTopicEntry(entry, out);
    // The length is passed because the record is binary and may hold zero bytes, at which a plain
    // C string would end.
    bytes.append(reinterpret_cast<const char*>(out), TopicEntryBytes);
  }
  return bytes;
}

// Writes stem.Hdx from stem.Hlp with the builder's core.
void BuildIndexOf(const std::string& stem) {
  SilentProgress silent;
  FileError failure = BuildIndex(stem, silent);
  // An EXPECT, not an ASSERT: a failed build is reported with its place, and the test runs on with
  // whatever index is there.
  EXPECT_FALSE(failure) << failure.where;
}

// Writes stem.Hlp and the index built from it.
void WriteHelp(const std::string& stem, const std::string& source) {
  // The source goes first, because the builder is given no more than the stem and reads the source
  // from disk.
  WriteFile(stem + ".Hlp", source);
  BuildIndexOf(stem);
}

// Starts from the default settings, so the fields that are not parameters keep the values the
// viewer has without a settings file. The whole record is written to the current directory,
// replacing a settings file already there. The extension is given with its dot.
void WriteSettings(const std::string& pictureDir, const std::string& animExtension = ".GL",
                   const std::string& gifViewer = "VPIC.EXE", const std::string& animProgram = "GRASPRT.EXE") {
  ViewerSettings s = DefaultSettings();
  s.PictureDir.Set(pictureDir);
  s.AnimExtension.Set(animExtension);
  s.GifViewer.Set(gifViewer);
  s.AnimProgram.Set(animProgram);
  uint8_t out[SettingsBytes];
  EncodeSettings(s, out);
  WriteFile(SettingsFileName, std::string(reinterpret_cast<const char*>(out), SettingsBytes));
}

// A shell script that may be run, as a picture program.
void WriteProgram(const std::string& path) {
  // The script has no command after its first line, so when it is started it ends at once with
  // code 0. Tests that really run it can take 0 to mean that it was found and started.
  WriteFile(path, "#!/bin/sh\n");
  // Without the execute bits the checker reports the file as not executable. The ASSERT leaves
  // just this function when it fails; the calling test goes on.
  ASSERT_EQ(chmod(path.c_str(), 0755), 0) << path;
}

// Formats the findings in report order. Comparing these lines checks file, line number, severity,
// text and order at once, and an empty list means that nothing at all was reported.
std::vector<std::string> Lines(const CheckReport& report) {
  std::vector<std::string> lines;
  for (const Finding& f : report.findings) lines.push_back(FormatFinding(report, f));
  return lines;
}

// Every test runs in a fresh, empty directory of its own.
class CheckerTest : public TempDirTest {
 protected:
  // Programs on PATH are found only where a test puts them.
  ScopedEnvironment pathList{"PATH", dir.path + "/path"};

  // Runs each case in an emptied directory, with the help written as "Help".
  template <typename Case, typename Prepare>
  void RunTable(const std::vector<Case>& cases, Prepare prepare) {
    // The cases share one directory, so what an earlier case left, a settings file above all,
    // would change the findings of the next. The lambda must write everything its case needs, with
    // the help as "Help", before the checker runs. The exit code is checked apart from the lines:
    // notes alone give 0, a warning gives 1 and an error gives 2.
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      for (const auto& entry : fs::directory_iterator(dir.path)) fs::remove_all(entry.path());
      prepare(c);
      CheckReport report = CheckHelpFile("Help");
      EXPECT_EQ(Lines(report), c.expected);
      EXPECT_EQ(CheckExitCode(report), c.exitCode);
    }
  }
};

// A page of n body lines after a header on line 1.
std::string PageOf(int n) {
  std::string text = "##Long\r\n";
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text + "!#\r\n";
}

// n topics T1 .. Tn, one line each, and a body line holding extra.
std::string ManyTopics(int n, const std::string& extra) {
  std::string text = "##T1\r\n" + extra + "\r\n!#\r\n";
  for (int i = 2; i <= n; ++i) text += "##T" + std::to_string(i) + "\r\n!#\r\n";
  return text;
}

// One row of the source table. The index is built from the same source, so expected holds findings
// of the source alone, in full and in order; what labels the row in a failure message.
struct SourceCase {
  const char* what;
  std::string source;
  std::vector<std::string> expected;
  int exitCode;
};

// The rows fix the order of findings as well as their text. A finding that needs the rest of the
// file, such as a link to no topic, still comes out at its own line, after the other findings of
// that line. Limits have rows on both sides: 19 and 20 page lines, 75 and 76 columns, 10 and 11
// links. A change to a message or a limit has to be made here too.
TEST_F(CheckerTest, FindingsOfTheSource) {
  // A link word is used up to its 30th character. The row with w30 + "X" as both topic name and
  // link word therefore gets the length warning but no missing-topic error: the two names agree in
  // the part that counts.
  const std::string w30 = Repeat("W", 30);
  std::vector<SourceCase> cases = {
      {"clean help",
       CrLfText({"Outside text is ignored: @ ^ ~ caf\xC3\xA9", "##Intro", "Welcome. See @Usage@ or Usage.", "!#",
                 "##Usage", "Type a word.", "!#"}),
       {},
       0},
      {"duplicate names",
       CrLfText({"##A", "x", "!#", "##A", "y", "!#"}),
       {"Help.Hlp:4: warning: topic \"A\" is also defined on line 1: word lookup and links reach only one of them"},
       1},
      {"no topic end before the next topic",
       CrLfText({"##A", "x", "##B", "y", "!#"}),
       {"Help.Hlp:1: warning: topic \"A\" has no \"!#\": its page runs on into topic \"B\" (line 3)"},
       1},
      {"no topic end at the end of the file",
       CrLfText({"##A", "x", "!# "}),
       {"Help.Hlp:1: warning: topic \"A\" has no \"!#\": its page runs on to the end of the file"},
       1},
      {"19 lines fit the frame", PageOf(19), {}, 0},
      {"20 lines: a note, and the file passes",
       PageOf(20),
       {"Help.Hlp:21: note: page of topic \"Long\" has 20 lines: it needs scrolling (the window shows 19)"},
       0},
      {"1001 lines",
       PageOf(1001),
       {"Help.Hlp:21: note: page of topic \"Long\" has 1001 lines: it needs scrolling (the window shows 19)",
        "Help.Hlp:1002: warning: page of topic \"Long\" has 1001 lines: lines past 1000 are dropped"},
       1},
      {"a line of 75 columns, and one that is 75 once its markers are out",
       CrLfText({"##A", Repeat("x", 75), Repeat("y", 70) + " @A@", "!#"}),
       {},
       0},
      {"a line with one link, 76 columns once its markers are out",
       CrLfText({"##A", Repeat("y", 74) + " @A@", "!#"}),
       {"Help.Hlp:2: warning: line is 76 columns wide on the page, which has room for 75: it runs past the frame"},
       1},
      {"a line of 76 columns",
       CrLfText({"##A", Repeat("x", 76), "!#"}),
       {"Help.Hlp:2: warning: line is 76 columns wide on the page, which has room for 75: it runs past the frame"},
       1},
      {"names word lookup cannot reach are notes",
       CrLfText({"##Two Words", "!#", "## Lead", "!#", "##", "!#", "##(x)-[y]{z}_09", "!#", "##.Dot", "!#"}),
       {"Help.Hlp:1: note: topic name \"Two Words\" holds \" \" at position 4, which is not a word character: word "
        "lookup cannot reach it, only a \"@\" link can",
        "Help.Hlp:3: note: topic name \" Lead\" begins with \" \", which is not a word character: word lookup reaches "
        "it only with the cursor on a \" \" in front of the word",
        "Help.Hlp:5: note: topic has no name: only Enter past the end of a page line reaches it",
        "Help.Hlp:9: note: topic name \".Dot\" begins with \".\", which is not a word character: word lookup reaches "
        "it only with the cursor on a \".\" in front of the word"},
       0},
      {"more than 512 topics",
       ManyTopics(514, "@T513@ @T512@"),
       {"Help.Hlp:2: warning: second \"@\" link on the line, at column 8, is not collected: its markers show on the "
        "page",
        "Help.Hlp:2: error: \"@\" link \"T513\" names a topic that the index drops (past the first 512)",
        "Help.Hlp:1026: warning: topic \"T513\" is the 513th topic: the index holds the first 512, so it is dropped",
        "Help.Hlp:1028: warning: topic \"T514\" is the 514th topic: the index holds the first 512, so it is dropped"},
       2},
      {"a link after a topic that the index drops, on a page that runs on past it",
       ManyTopics(511, "@T1@") + CrLfText({"##Last", "##T513", "@T513@", "!#"}),
       {"Help.Hlp:1024: warning: topic \"Last\" has no \"!#\": its page runs on into topic \"T513\" (line 1025)",
        "Help.Hlp:1025: warning: topic \"T513\" is the 513th topic: the index holds the first 512, so it is dropped",
        "Help.Hlp:1026: error: \"@\" link \"T513\" names a topic that the index drops (past the first 512)"},
       2},
      {"lines past the 1000th of a page, which no page shows, are not looked at as page lines",
       "##A\r\n" + Repeat("x\r\n", 1000) + Repeat("y", 76) + " @Nowhere@ ^\r\n~Gone~\r\n!#\r\n",
       {"Help.Hlp:21: note: page of topic \"A\" has 1002 lines: it needs scrolling (the window shows 19)",
        "Help.Hlp:1002: warning: page of topic \"A\" has 1002 lines: lines past 1000 are dropped"},
       1},
      {"the pages of topics that the index drops are not looked at; only names they repeat of topics it holds",
       ManyTopics(512, "x") + CrLfText({"##T1", "##Late", "##Late"}) + Repeat("x\r\n", 30),
       {"Help.Hlp:1026: warning: topic \"T1\" is the 513th topic: the index holds the first 512, so it is dropped",
        "Help.Hlp:1026: warning: topic \"T1\" is also defined on line 1: word lookup and links reach only one of them",
        "Help.Hlp:1027: warning: topic \"Late\" is the 514th topic: the index holds the first 512, so it is dropped",
        "Help.Hlp:1028: warning: topic \"Late\" is the 515th topic: the index holds the first 512, so it is dropped"},
       1},
      {"links to topics above and below them",
       CrLfText({"##A", "@B@", "!#", "##B", "@A@", "@Gone@", "!#"}),
       {"Help.Hlp:6: error: \"@\" link \"Gone\" names no topic"},
       2},
      {"no topics at all",
       CrLfText({"just text", "!#"}),
       {"Help.Hlp: warning: no line starts with \"#\": the help has no topics"},
       1},
      {"a link to no topic",
       CrLfText({"##A", "See @Nowhere@ and @a@.", "!#"}),
       {"Help.Hlp:2: warning: second \"@\" link on the line, at column 19, is not collected: its markers show on the "
        "page",
        "Help.Hlp:2: error: \"@\" link \"Nowhere\" names no topic"},
       2},
      {"a link word of 31 characters",
       CrLfText({"##" + w30 + "X", "see @" + w30 + "X@", "!#"}),
       {"Help.Hlp:2: warning: \"@\" link word at column 5 is 31 characters long: only its first 30 are used"},
       1},
      {"eleven links on a page",
       CrLfText({"##A", "@A@", "@A@", "@A@", "@A@", "@A@", "@A@", "@A@", "@A@", "@A@", "@A@", "@A@ ~~", "!#"}),
       {"Help.Hlp:12: warning: \"~\" link \"\" names no help file: the second viewer stops with its command-line "
        "message",
        "Help.Hlp:12: warning: \"@\" link \"A\" is the 11th link on the page of topic \"A\", which collects 10: it and "
        "the link after it are dropped"},
       1},
      {"the eleventh link alone on its line, to a topic further down",
       "##A\r\n" + Repeat("@A@\r\n", 10) + "@B@\r\n!#\r\n##B\r\n!#\r\n",
       {"Help.Hlp:12: warning: \"@\" link \"B\" is the 11th link on the page of topic \"A\", which collects 10: it is "
        "dropped"},
       1},
      {"the links past the tenth are counted in one finding, up to the page's 1000th line",
       "##A\r\n" + Repeat("@A@\r\n", 9) + "~Help~ @A@\r\n" + Repeat("x\r\n", 988) + Repeat("@A@\r\n", 3) + "!#\r\n",
       {"Help.Hlp:11: warning: \"~\" link \"Help\" is the 11th link on the page of topic \"A\", which collects 10: it "
        "and the 2 links after it are dropped",
        "Help.Hlp:21: note: page of topic \"A\" has 1001 lines: it needs scrolling (the window shows 19)",
        "Help.Hlp:1002: warning: page of topic \"A\" has 1001 lines: lines past 1000 are dropped"},
       1},
      {"a link to no topic comes after the other findings of its line",
       "##A\r\n" + Repeat("@A@\r\n", 10) + Repeat("x\r\n", 9) + "@Nowhere@\r\n!#\r\n",
       {"Help.Hlp:21: note: page of topic \"A\" has 20 lines: it needs scrolling (the window shows 19)",
        "Help.Hlp:21: warning: \"@\" link \"Nowhere\" is the 11th link on the page of topic \"A\", which collects 10: "
        "it is dropped",
        "Help.Hlp:21: error: \"@\" link \"Nowhere\" names no topic"},
       2},
      {"links past line 25 of a page are collected too",
       "##A\r\n" + Repeat("@A@\r\n", 10) + Repeat("x\r\n", 15) + "@A@ @A\r\n!#\r\n",
       {"Help.Hlp:21: note: page of topic \"A\" has 26 lines: it needs scrolling (the window shows 19)",
        "Help.Hlp:27: warning: unpaired \"@\" marker at column 5 shows on the page",
        "Help.Hlp:27: warning: \"@\" link \"A\" is the 11th link on the page of topic \"A\", which collects 10: it is "
        "dropped"},
       1},
      {"unpaired markers",
       CrLfText({"##A", "mail me@home", "a^b ~c \x92", "@A@ b@c", "!#"}),
       {"Help.Hlp:2: warning: unpaired \"@\" marker at column 8 shows on the page",
        "Help.Hlp:3: warning: unpaired \"^\" marker at column 2 shows on the page",
        "Help.Hlp:3: warning: unpaired \"~\" marker at column 5 shows on the page",
        "Help.Hlp:3: warning: unpaired byte-146 marker at column 8 shows on the page",
        "Help.Hlp:4: warning: unpaired \"@\" marker at column 6 shows on the page"},
       1},
      {"links inside a topic without its end count on the page it runs into",
       CrLfText({"##A", "@B@ @B@", "##B", "x", "!#"}),
       {"Help.Hlp:1: warning: topic \"A\" has no \"!#\": its page runs on into topic \"B\" (line 3)",
        "Help.Hlp:2: warning: second \"@\" link on the line, at column 5, is not collected: its markers show on the "
        "page"},
       1},
      {"help file links",
       CrLfText({"##A", "~Help~ ~Other~", "~Gone~", "~Two Names~", "~HalfGone~", "~Other~ and ~ Help~", "!#"}),
       {"Help.Hlp:2: warning: second \"~\" link on the line, at column 8, is not collected: its markers show on the "
        "page",
        "Help.Hlp:3: warning: help files \"Gone.Hlp\" and \"Gone.Hdx\" of \"~\" link \"Gone\" are missing",
        "Help.Hlp:4: warning: \"~\" link \"Two Names\" names more than one help file: the second viewer stops with its "
        "command-line message",
        "Help.Hlp:5: warning: help file \"HalfGone.Hlp\" of \"~\" link \"HalfGone\" is missing",
        "Help.Hlp:6: warning: second \"~\" link on the line, at column 13, is not collected: its markers show on the "
        "page",
        "Help.Hlp:6: warning: help file \"Other.Hdx\" of \"~\" link \"Other\" is missing"},
       1},
      {"UTF-8 text, and code page 437 text that is not",
       CrLfText({"##A", "Caf\xC3\xA9 and \xE2\x80\x94", "Caf\x82 \xC9\xCD\xBB, caf\xC3\xA9 among code page 437",
                 "\xF0\x9F\x98\x80", "!#"}),
       // No conversion from UTF-8 takes a file with code page 437 text too.
       {"Help.Hlp:2: warning: bytes C3 A9 at column 4 look like UTF-8 text, but help files are code page 437",
        "Help.Hlp:4: warning: bytes F0 9F 98 80 at column 1 look like UTF-8 text, but help files are code page 437"},
       1},
      {"UTF-8 text in a file that is all UTF-8, past its byte 26 too",
       CrLfText({"##A", "plain", "Caf\xC3\xA9 and \xE2\x80\x94", "!#"}) + "\x1a\xC3\xA9",
       {"Help.Hlp:3: warning: bytes C3 A9 at column 4 look like UTF-8 text, but help files are code page 437",
        "Help.Hlp:3: note: convert the file to code page 437 with: iconv -f UTF-8 -t CP437//TRANSLIT -o Help.Hlp.437 "
        "Help.Hlp && mv Help.Hlp.437 Help.Hlp (or end its lines with LF alone, and its UTF-8 is read as such)"},
       1},
      {"UTF-8 text in a file with a byte that is not UTF-8 past its byte 26",
       CrLfText({"##A", "Caf\xC3\xA9", "!#"}) + "\x1a\xE9",
       {"Help.Hlp:2: warning: bytes C3 A9 at column 4 look like UTF-8 text, but help files are code page 437"},
       1},
      {"a Linux text file in Latin-1: each line shown is read byte for byte, and converting it helps",
       "##Caf\xE9\nLa caf\xE9 na\xEFve\nplain\n\xE0 la carte\n!#\n\xE9 outside any page\n",
       {"Help.Hlp: note: a Linux text file (LF line ends, no CR in its first 18432 bytes): each line in UTF-8 is read "
        "as code page 437",
        "Help.Hlp:1: warning: byte E9 at column 6 is not UTF-8: the line is read byte for byte as code page 437",
        "Help.Hlp:1: note: if the file is Latin-1, convert it to UTF-8 with: iconv -f LATIN1 -t UTF-8 -o Help.Hlp.utf8 "
        "Help.Hlp && mv Help.Hlp.utf8 Help.Hlp (if it is code page 437, end its lines with CR LF instead: unix2dos "
        "Help.Hlp)",
        "Help.Hlp:1: note: topic name \"Caf\\xE9\" holds \"\\xE9\" at position 4, which is not a word character: word "
        "lookup cannot reach it, only a \"@\" link can",
        "Help.Hlp:2: warning: byte E9 at column 7 is not UTF-8: the line is read byte for byte as code page 437",
        "Help.Hlp:4: warning: byte E0 at column 1 is not UTF-8: the line is read byte for byte as code page 437"},
       1},
      {"a Linux text file with UTF-8 and Latin-1 lines: no one conversion mends it",
       // A byte past the 80 that are read still makes the line's UTF-8 read byte for byte.
       "##A\ncaf\xC3\xA9\nna\xEFve \xC3\xA9\n" + Repeat("x", 60) + "\xC3\xA9" + Repeat("x", 30) + "\xFF\n!#\n",
       {"Help.Hlp: note: a Linux text file (LF line ends, no CR in its first 18432 bytes): each line in UTF-8 is read "
        "as code page 437",
        "Help.Hlp:3: warning: byte EF at column 3 is not UTF-8: the line is read byte for byte as code page 437",
        "Help.Hlp:4: warning: byte FF at column 93 is not UTF-8: the line is read byte for byte as code page 437",
        "Help.Hlp:4: warning: line is 80 columns wide on the page, which has room for 75: it runs past the frame"},
       1},
      {"a Linux text file: its UTF-8 is read, and characters code page 437 lacks are warnings",
       "##A\nCaf\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC and \xF0\x9F\x98\x80\n\xE4\xB8\xAD\n!#\n",
       {"Help.Hlp: note: a Linux text file (LF line ends, no CR in its first 18432 bytes): each line in UTF-8 is read "
        "as code page 437",
        "Help.Hlp:2: warning: character U+20AC at column 8 has no code page 437 form: the page shows \"?\"",
        "Help.Hlp:2: warning: character U+1F600 at column 14 has no code page 437 form: the page shows \"?\"",
        "Help.Hlp:3: warning: character U+4E2D at column 1 has no code page 437 form: the page shows \"?\""},
       1},
      {"a Linux text file's line widths count characters as read",
       "##A\n" + Repeat("\xC3\xA9", 75) + "\n" + Repeat("\xE2\x80\xA6", 25) + "x\n\x82 " + Repeat("x", 73) + "\n!#\n",
       {"Help.Hlp: note: a Linux text file (LF line ends, no CR in its first 18432 bytes): each line in UTF-8 is read "
        "as code page 437",
        "Help.Hlp:3: warning: line is 76 columns wide on the page, which has room for 75: it runs past the frame",
        "Help.Hlp:4: warning: byte 82 at column 1 is not UTF-8: the line is read byte for byte as code page 437"},
       1},
      {"a line feed without a carriage return",
       "##A\r\nline one\nline two\r\n!#\r\n",
       {"Help.Hlp:2: warning: line feed without a carriage return at column 9: lines end with CR LF, so this line "
        "runs on to the next CR (convert with unix2dos)"},
       1},
      {"names are shown with unprintable bytes escaped",
       CrLfText({"##A\\\x1B"
                 "B",
                 "!#",
                 "##A\\\x1B"
                 "B",
                 "!#"}),
       {"Help.Hlp:1: note: topic name \"A\\x5C\\x1BB\" holds \"\\x5C\" at position 2, which is not a word character: "
        "word lookup cannot reach it, only a \"@\" link can",
        "Help.Hlp:3: warning: topic \"A\\x5C\\x1BB\" is also defined on line 1: word lookup and links reach only one "
        "of them",
        "Help.Hlp:3: note: topic name \"A\\x5C\\x1BB\" holds \"\\x5C\" at position 2, which is not a word character: "
        "word lookup cannot reach it, only a \"@\" link can"},
       1},
  };
  // Sets up the targets of the "~" links beside the help itself. "Gone" is never written, so both
  // of its files are missing. The index of "Help" comes from the builder and so leaves out the
  // same topics past the 512th that the checker expects it to leave out.
  RunTable(cases, [](const SourceCase& c) {
    WriteHelp("Help", c.source);
    // Each target is written whole and then loses one file: "Other" keeps its source without an
    // index, "HalfGone" its index without a source. The expected findings name just the missing
    // half.
    WriteHelp("Other", CrLfText({"##X", "!#"}));
    std::remove("Other.Hdx");
    WriteHelp("HalfGone", CrLfText({"##X", "!#"}));
    std::remove("HalfGone.Hlp");
  });
}

// A help whose second line waits for the end of the file, with a finding on each of the many
// lines after it, and the findings it gives.
void WriteWaitingHelp(std::vector<std::string>& expected) {
  // The finding on each faulty line has more than 100 characters, so 120000 of them come to over
  // 12 million, far past the megabyte up to which findings wait in memory.
  const int faulty = 120000;
  std::string source = "##A\r\n@Nowhere@\r\n";
  for (int i = 0; i < faulty; ++i) source += "line\nfeed\r\n";
  WriteHelp("Help", source + "!#\r\n");
  expected = {"Help.Hlp:2: error: \"@\" link \"Nowhere\" names no topic"};
  // The page also holds the line with the link, hence one more than the faulty lines: 120001.
  const std::string pageLines = std::to_string(faulty + 1);
  for (int n = 3; n < faulty + 3; ++n) {
    expected.push_back("Help.Hlp:" + std::to_string(n) +
                       ": warning: line feed without a carriage return at column 5: lines end with CR LF, so this "
                       "line runs on to the next CR (convert with unix2dos)");
    if (n == 21) {
      expected.push_back("Help.Hlp:21: note: page of topic \"A\" has " + pageLines +
                         " lines: it needs scrolling (the window shows 19)");
    }
    if (n == 1002) {
      expected.push_back("Help.Hlp:1002: warning: page of topic \"A\" has " + pageLines +
                         " lines: lines past 1000 are dropped");
    }
  }
}

// Findings behind one that waits for the end of the file keep their order, however many there are
// (past a megabyte they wait in a temporary file).
TEST_F(CheckerTest, FindingsThatWaitComeOutInLineOrder) {
  std::vector<std::string> expected;
  WriteWaitingHelp(expected);
  CheckReport report = CheckHelpFile("Help");
  EXPECT_EQ(Lines(report), expected);
  EXPECT_EQ(CheckExitCode(report), 2);
}

// Whether any finding of report holds text.
bool Reports(const CheckReport& report, const std::string& text) {
  for (const std::string& line : Lines(report)) {
    // The search runs over the formatted line, so a severity such as "warning:" can be looked for
    // as well as a piece of the message.
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// The exit code of body run in a child process with its output thrown away, as the viewer would end.
template <typename Body>
int ExitCodeOf(Body body) {
  // Flushes all output streams before the fork. Otherwise the child would get a copy of unwritten
  // data, and an exit inside body would write it a second time.
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    // Both standard output and standard error are replaced, so what the viewer prints when it
    // stops does not mix with the test's own output. The descriptors change in the child alone.
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    body();
    // Reached when body returns, which counts as success; a body with something to tell calls
    // _exit itself. Leaving by _exit keeps the child from running on into the rest of the test and
    // from running exit handlers taken over from the parent.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal has no exit code; -1 stands for that and differs from all codes the
  // tests expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// When the temporary file cannot take them, the findings wait in memory and none is lost.
TEST_F(CheckerTest, FindingsWaitInMemoryWhenTheTemporaryFileIsFull) {
  std::vector<std::string> expected;
  // The help has to be written before the limit is set: its faulty lines alone take 120000 * 11
  // bytes, about 1.3 million, against the 65536 that a file may reach in the child.
  WriteWaitingHelp(expected);
  int code = ExitCodeOf([&] {
    // Files may grow to 64 KiB: the first write of the queue fails part way.
    signal(SIGXFSZ, SIG_IGN);
    // A write past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with an error instead, which the checker can answer. The limit is
    // lowered in the child, since a hard limit cannot in general be raised again and would bind
    // later tests.
    struct rlimit limit = {64 << 10, 64 << 10};
    setrlimit(RLIMIT_FSIZE, &limit);
    // The comparison is made in the child, because its report is lost when it ends; the exit code
    // is all that comes back. A difference therefore shows as 1, without the lines that differ.
    _exit(Lines(CheckHelpFile("Help")) == expected ? 0 : 1);
  });
  EXPECT_EQ(code, 0);
}

// Past a megabyte, waiting findings go to a temporary file in $TMPDIR, else /tmp; where none can
// be made, they wait in memory. Either way none is lost.
TEST_F(CheckerTest, WaitingFindingsUseTheTemporaryDirectoryNamed) {
  std::vector<std::string> expected;
  WriteWaitingHelp(expected);
  // Lies inside the test's directory, so the test can watch it without other programs writing to
  // it, as they may to /tmp.
  const fs::path tmp = fs::path(dir.path) / "tmp";
  fs::create_directory(tmp);
  const fs::path notDir = fs::path(dir.path) / "file";
  std::fclose(std::fopen(notDir.c_str(), "w"));
  struct Case {
    const char* what;
    const char* tmpdir;  // nullptr: not set
    // Whether a temporary file is expected in tmp. It is false for a TMPDIR that is empty or not
    // set, too: the file is then made in /tmp, which the test does not watch.
    bool madeInTmp;
  };
  // The rows hold pointers into tmp and notDir, so both paths must outlive this table and stay
  // unchanged.
  const std::vector<Case> cases = {
      {"a directory", tmp.c_str(), true},
      {"a file, which is no directory", notDir.c_str(), false},
      {"empty", "", false},
      {"not set", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes the directory's time before the run. It has to be taken anew for each case, as the
    // case before may have changed it.
    struct stat before {};
    ASSERT_EQ(stat(tmp.c_str(), &before), 0);
    // A file made there and unlinked at once changes the directory's time.
    usleep(20000);
    // The environment is changed in the child, so the parent's TMPDIR stays as it was for the next
    // case and for other tests.
    int code = ExitCodeOf([&] {
      if (c.tmpdir) {
        setenv("TMPDIR", c.tmpdir, 1);
      } else {
        unsetenv("TMPDIR");
      }
      CheckReport report = CheckHelpFile("Help");
      // The report must be marked whole as well as hold the expected lines: the mark is how a
      // caller learns whether findings were lost on the way back from the temporary file.
      _exit(Lines(report) == expected && report.whole ? 0 : 1);
    });
    EXPECT_EQ(code, 0);
    struct stat after {};
    ASSERT_EQ(stat(tmp.c_str(), &after), 0);
    // The nanoseconds are compared too. The pause before the run is just 20 milliseconds, so both
    // times often fall in the same second.
    const bool changed =
        after.st_mtim.tv_sec != before.st_mtim.tv_sec || after.st_mtim.tv_nsec != before.st_mtim.tv_nsec;
    EXPECT_EQ(changed, c.madeInTmp);
    EXPECT_TRUE(fs::is_empty(tmp)) << "the file is gone";
  }
}

struct PictureCase {
  const char* what;
  const char* pictureDir;  // nullptr: no settings file
  std::string source;
  std::vector<std::string> expected;
  int exitCode;
};

TEST_F(CheckerTest, PicturesAndAnimations) {
  // The tail that follows a missing picture. A missing animation does not get it: other formats
  // and the help file's directory are tried for "^" links only. The directory is "." because the
  // stem "Help" has no path.
  const std::string notElsewhere = ", nor as .png, .jpg, .jpeg or .webp, nor in the help file's directory \".\"";
  // A link's word turns into a file name by ending at the first space and being cut to 8
  // characters. "There and more" gives There.GIF, "Therefore" Therefor.GIF and "NoSuchPicture"
  // NoSuchPi.GIF. A directory counts toward the 8: "sub\There" leaves "sub\Ther", which is
  // missing, while "sub\Deep" has exactly 8 and is found.
  std::vector<PictureCase> cases = {
      {"files present in the picture directory",
       "pics",
       CrLfText({"##A", "^There^ \x92Spin\x92", "^There and more^", "^Therefore^", "!#"}),
       {"Quendrix.QX: note: the GIF viewer \"VPIC.EXE\" starts from the picture directory as \"pics/VPIC.EXE\"",
        "Quendrix.QX: note: the animation program \"GRASPRT.EXE\" starts from the picture directory as "
        "\"pics/GRASPRT.EXE\""},
       0},
      {"a picture in another format, or in the help file's directory",
       "pics",
       CrLfText({"##A", "^Sun^", "^Moon^", "^Sun^", "!#"}),
       {"Help.Hlp:2: note: \"^\" link \"Sun\" shows \"pics/sun.PNG\" from the picture directory \"pics\"",
        "Help.Hlp:3: note: \"^\" link \"Moon\" shows \"Moon.jpeg\" from the help file's directory",
        "Help.Hlp:4: note: \"^\" link \"Sun\" shows \"pics/sun.PNG\" from the picture directory \"pics\"",
        "Quendrix.QX: note: the GIF viewer \"VPIC.EXE\" starts from the picture directory as \"pics/VPIC.EXE\""},
       0},
      {"files missing from the picture directory",
       "pics",
       CrLfText({"##A", "^Logo^ \x92Whirl\x92", "^Logo.gif^", "!#"}),
       {"Help.Hlp:2: warning: picture \"Logo.GIF\" of \"^\" link \"Logo\" is not in the picture directory \"pics\""
            + notElsewhere,
        "Help.Hlp:2: warning: animation \"Whirl.GL\" of byte-146 link \"Whirl\" is not in the picture directory "
        "\"pics\"",
        "Help.Hlp:3: warning: picture \"Logo.gif.GIF\" of \"^\" link \"Logo.gif\" is not in the picture directory "
        "\"pics\"" + notElsewhere,
        "Quendrix.QX: note: the GIF viewer \"VPIC.EXE\" starts from the picture directory as \"pics/VPIC.EXE\"",
        "Quendrix.QX: note: the animation program \"GRASPRT.EXE\" starts from the picture directory as "
        "\"pics/GRASPRT.EXE\""},
       1},
      {"a DOS path with backslashes",
       "pics\\sub",
       CrLfText({"##A", "^Deep^ ^There^", "^There^", "!#"}),
       {"Help.Hlp:2: warning: second \"^\" link on the line, at column 8, is not collected: its markers show on the "
        "page",
        "Help.Hlp:3: warning: picture \"There.GIF\" of \"^\" link \"There\" is not in the picture directory "
        "\"pics/sub\"" + notElsewhere,
        "Quendrix.QX: note: the GIF viewer \"VPIC.EXE\" starts from the picture directory as \"pics/sub/VPIC.EXE\""},
       1},
      {"a backslash in a picture's word ends a directory's name",
       "pics",
       CrLfText({"##A", "^sub\\Deep^", "^sub\\There^", "!#"}),
       {"Help.Hlp:3: warning: picture \"sub\\x5CTher.GIF\" of \"^\" link \"sub\\x5CThere\" is not in the picture "
        "directory \"pics\"" + notElsewhere,
        "Quendrix.QX: note: the GIF viewer \"VPIC.EXE\" starts from the picture directory as \"pics/VPIC.EXE\""},
       1},
      {"an empty picture directory is the current one",
       "",
       CrLfText({"##A", "^Here^ ^^", "!#"}),
       {"Help.Hlp:2: warning: second \"^\" link on the line, at column 8, is not collected: its markers show on the "
        "page",
        "Quendrix.QX: note: the GIF viewer \"VPIC.EXE\" starts from the picture directory as \"VPIC.EXE\""},
       1},
      {"no settings file: the default directory \\ is /",
       nullptr,
       CrLfText({"##A", "^NoSuchPicture^", "!#"}),
       {"Help.Hlp:2: warning: picture \"NoSuchPi.GIF\" of \"^\" link \"NoSuchPicture\" is not in the default picture "
        "directory \"/\"" + notElsewhere,
        "Quendrix.QX: warning: the GIF viewer \"VPIC.EXE\", started as \"/VPIC.EXE\", does not exist, and neither it "
        "nor a terminal picture viewer (chafa, timg or img2txt) is on PATH: the viewer shows no picture; Alt-S in the "
        "topic menu sets it up"},
       1},
      {"a picture directory that does not exist",
       "nowhere",
       CrLfText({"##A", "^Logo^", "!#"}),
       {"Quendrix.QX: error: picture directory \"nowhere\" does not exist: the viewer stops at the first picture or "
        "animation"},
       2},
      {"a picture directory on a drive",
       "C:\\PICS",
       CrLfText({"##A", "\x92Spin\x92", "!#"}),
       {"Quendrix.QX: error: picture directory \"C:\\x5CPICS\" names a drive, which this system does not have: the "
        "viewer stops at the first picture or animation"},
       2},
      {"a missing picture directory does not matter without pictures", "nowhere", CrLfText({"##A", "x", "!#"}), {}, 0},
  };
  // All rows share these files and differ in the source and the picture directory. There.GIF is in
  // "pics" but not in "pics/sub", so the same link passes in one row and is reported in another.
  RunTable(cases, [](const PictureCase& c) {
    WriteHelp("Help", c.source);
    fs::create_directories("pics/sub");
    WriteFile("pics/There.GIF", "GIF89a");
    WriteFile("pics/Therefor.GIF", "GIF89a");
    WriteFile("pics/Spin.GL", "x");
    WriteFile("pics/sub/Deep.GIF", "GIF89a");
    WriteFile("Here.GIF", "GIF89a");
    WriteFile(".GIF", "GIF89a");
    // Two files fit "^Sun^" when there is no Sun.GIF. The rows expect sun.PNG, so .png is
    // preferred to .webp, and the case of both name and extension does not matter.
    WriteFile("pics/sun.PNG", "PNG");
    WriteFile("pics/Sun.webp", "webp");
    // Lies beside the help and not in "pics", which makes it the picture found in the help file's
    // directory.
    WriteFile("Moon.jpeg", "JPEG");
    // A program is looked for from inside the picture directory, so each directory that a row may
    // name gets both. Otherwise rows about pictures would also bring warnings about programs.
    for (const char* dir : {".", "pics", "pics/sub"}) {
      for (const char* program : {"VPIC.EXE", "GRASPRT.EXE"}) WriteProgram(std::string(dir) + "/" + program);
    }
    // With a null pictureDir no settings file is written, and the checker falls back on the
    // default settings.
    if (c.pictureDir) WriteSettings(c.pictureDir);
  });
}

struct ProgramCase {
  const char* what;
  const char* gifViewer;
  const char* animProgram;
  std::string source;
  std::vector<std::string> expected;
};

// The programs are looked for as the viewer starts them: from inside the picture directory, by
// their DOS names, found without regard to case, and only for the kinds of link the help has.
TEST_F(CheckerTest, PictureAndAnimationPrograms) {
  // A program is checked only when the help has its kind of link. The rows with pictureOnly show
  // it: their animation program may be missing without a word.
  const std::string both = CrLfText({"##A", "^There^", "\x92Spin\x92", "!#"});
  const std::string pictureOnly = CrLfText({"##A", "^There^", "!#"});
  const std::string noneShown = "; Alt-S in the topic menu sets it up";
  // PATH is searched for plain names alone: "bin\gone" is reported without "nor is it on PATH". A
  // terminal viewer steps in for the default "VPIC.EXE" but not for another name, so "gone" stays
  // a warning although timg is on PATH in all rows. "here" exists beside the help, yet is not
  // found, because the search starts in the picture directory.
  std::vector<ProgramCase> cases = {
      {"both programs in the picture directory",
       "show",
       "bin\\play",
       both,
       {"Quendrix.QX: note: the GIF viewer \"show\" starts from the picture directory as \"pics/show\"",
        "Quendrix.QX: note: the animation program \"bin\\x5Cplay\" starts from the picture directory as "
        "\"pics/bin/play\""}},
      {"found without regard to case",
       "SHOW",
       "BIN\\PLAY",
       both,
       {"Quendrix.QX: note: the GIF viewer \"SHOW\" starts from the picture directory as \"pics/show\"",
        "Quendrix.QX: note: the animation program \"BIN\\x5CPLAY\" starts from the picture directory as "
        "\"pics/bin/play\""}},
      {"an absolute path",
       "/bin/true",
       "/bin/true",
       both,
       {"Quendrix.QX: note: the GIF viewer \"/bin/true\" starts as \"/bin/true\"",
        "Quendrix.QX: note: the animation program \"/bin/true\" starts as \"/bin/true\""}},
      {"on PATH",
       "onpath",
       "onpath",
       both,
       {"Quendrix.QX: note: the GIF viewer \"onpath\" starts from PATH as \"DIR/path/onpath\"",
        "Quendrix.QX: note: the animation program \"onpath\" starts from PATH as \"DIR/path/onpath\""}},
      {"the default GIF viewer and a terminal viewer on PATH",
       "VPIC.EXE",
       "onpath",
       pictureOnly,
       {"Quendrix.QX: note: the GIF viewer \"VPIC.EXE\" is found nowhere: pictures are shown by \"DIR/path/timg\" "
        "from PATH"}},
      {"missing programs",
       "gone",
       "bin\\gone",
       both,
       {"Quendrix.QX: warning: the GIF viewer \"gone\", started as \"pics/gone\", does not exist, nor is it on PATH: "
        "the viewer shows no picture" +
            noneShown,
        "Quendrix.QX: warning: the animation program \"bin\\x5Cgone\", started as \"pics/bin/gone\", does not exist: "
        "the viewer plays no animation" +
            noneShown}},
      {"a program beside the viewer, not in the picture directory",
       "here",
       "bin\\play",
       both,
       {"Quendrix.QX: warning: the GIF viewer \"here\", started as \"pics/here\", does not exist, nor is it on PATH: "
        "the viewer shows no picture" +
            noneShown,
        "Quendrix.QX: note: the animation program \"bin\\x5Cplay\" starts from the picture directory as "
        "\"pics/bin/play\""}},
      {"not executable, and a directory",
       "plain",
       "bin",
       both,
       {"Quendrix.QX: warning: the GIF viewer \"plain\", started as \"pics/plain\", is not an executable file: the "
        "viewer shows no picture" +
            noneShown,
        "Quendrix.QX: warning: the animation program \"bin\", started as \"pics/bin\", is not an executable file: the "
        "viewer plays no animation" +
            noneShown}},
      {"no program set",
       "",
       "gone",
       pictureOnly,
       {"Quendrix.QX: warning: no GIF viewer is set: the viewer shows no picture" + noneShown}},
      {"a help without pictures needs no program", "gone", "gone", CrLfText({"##A", "x", "!#"}), {}},
  };
  // RunTable compares with a row's lines as they stand. Here they are completed with the test's
  // path first, and afterwards the programs are started as a second check.
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(dir.path)) fs::remove_all(entry.path());
    WriteHelp("Help", c.source);
    fs::create_directories("pics/bin");
    WriteFile("pics/There.GIF", "GIF89a");
    WriteFile("pics/Spin.GL", "x");
    WriteProgram("pics/show");
    WriteProgram("pics/bin/play");
    WriteProgram("here");
    WriteFile("pics/plain", "#!/bin/sh\n");
    // The fixture sets PATH to this one directory, so no picture viewer installed on the machine
    // can change the findings.
    fs::create_directories("path");
    WriteProgram("path/onpath");
    WriteProgram("path/timg");
    WriteSettings("pics", ".GL", c.gifViewer, c.animProgram);
    CheckReport report = CheckHelpFile("Help");
    std::vector<std::string> expected;
    for (std::string line : c.expected) {
      // "DIR" marks where the test directory's path goes, which is not known when the table is
      // written. The 3 is the length of the mark, and just the first one in a line is replaced.
      if (size_t at = line.find("DIR"); at != std::string::npos) line.replace(at, 3, dir.path);
      expected.push_back(line);
    }
    EXPECT_EQ(Lines(report), expected);
    // No row here leads to an error, so the exit code depends on whether there is a warning.
    EXPECT_EQ(CheckExitCode(report), Reports(report, "warning:") ? 1 : 0);
    // As the viewer starts it: in the picture directory, by its DOS name found there.
    for (const char* program : {c.gifViewer, c.animProgram}) {
      // As a shell would start it from there: where it is not in the picture directory, along PATH.
      int started = ExitCodeOf([&] {
        // The change of directory happens in the child; relative names then start from the picture
        // directory, as they do for the viewer.
        ChDir("pics");
        if (RunChildProgram(FindDosName(PosixPath(program)), {}) == 0) _exit(0);
        std::string name = PosixPath(program);
        // Reached when the name did not start from the picture directory. A name with a slash is
        // not searched along PATH, which is the checker's rule too. When execlp finds the program
        // it does not return, and the child ends with that program's code; when it fails, the next
        // line gives 1.
        if (!name.empty() && name.find('/') == std::string::npos) execlp(name.c_str(), name.c_str(), nullptr);
        _exit(1);
      });
      // The words "started as" are in the warnings about a program, while the notes say "starts".
      // The name has to pass through Visible first, because the findings show a backslash as \x5C.
      bool warned = Reports(report, "\"" + Visible(program, TextBytes::HelpText) + "\", started as");
      // With pictureOnly the animation program is not mentioned, whether it starts or not, and an
      // empty name has a message without "started as". Neither could be compared with the outcome
      // of a start.
      if (c.source == both && *program) {
        EXPECT_EQ(warned, started != 0) << program;
      }
    }
  }
}

// A settings file that is not the reader's own starts nothing, so nothing is said of its programs.
TEST_F(CheckerTest, SettingsThatAreNotTheReadersOwnStartNoProgram) {
  struct Case {
    const char* what;
    mode_t mode;
    uid_t owner;
    std::string source;
    std::vector<std::string> expected;
    int exitCode;
  };
  const std::string pictures = CrLfText({"##A", "^There^", "!#"});
  const std::string tail =
      ": the viewer starts no picture or animation program by it; saving it from the set-up screen (Alt-S in the "
      "topic menu, then F10) makes it the reader's own";
  std::vector<Case> cases = {
      {"the reader's own", 0644, getuid(), pictures,
       {"Quendrix.QX: note: the GIF viewer \"show\" starts from the picture directory as \"pics/show\""},
       0},
      {"others may write it", 0666, getuid(), pictures, {"Quendrix.QX: warning: other users may write Quendrix.QX" + tail},
       1},
      {"no pictures, nothing to start", 0666, getuid(), CrLfText({"##A", "x", "!#"}), {}, 0},
  };
  // Giving a file to another user takes root's rights, so the row exists only when the test runs
  // as root.
  if (getuid() == 0) {
    cases.push_back({"another user's", 0644, 4321, pictures,
                     {"Quendrix.QX: warning: Quendrix.QX belongs to another user: the viewer starts no picture or "
                      "animation program by it; a save by root keeps its owner: run quendrix as that user"},
                     1});
  }
  RunTable(cases, [](const Case& c) {
    WriteHelp("Help", c.source);
    fs::create_directories("pics");
    WriteFile("pics/There.GIF", "GIF89a");
    WriteProgram("pics/show");
    WriteSettings("pics", ".GL", "show");
    // The mode is set after writing, because the mode of a new file is narrowed by the umask: 0666
    // would usually end up as 0644, and the row would test nothing.
    ASSERT_EQ(chmod(SettingsFileName, c.mode), 0);
    if (c.owner != getuid()) {
      ASSERT_EQ(chown(SettingsFileName, c.owner, c.owner), 0);
    }
  });
}

TEST_F(CheckerTest, SettingsFileThatTheViewerCannotRead) {
  WriteHelp("Help", CrLfText({"##A", "x", "!#"}));
  // The help has no picture, and still the finding comes: the settings file is read at every start
  // of the viewer, whatever links the help holds. 100 bytes cannot fill the record of 625.
  WriteFile(SettingsFileName, std::string(100, 'x'));
  CheckReport report = CheckHelpFile("Help");
  EXPECT_EQ(Lines(report), std::vector<std::string>{"Quendrix.QX: error: the settings file is 100 bytes long, "
                                                    "shorter than its 625-byte record: the viewer stops at start"});
  EXPECT_EQ(CheckExitCode(report), 2);
}

// The checker says the viewer stops at start for want of its settings file exactly where the
// viewer's own start does. Each case runs as a user whom file permissions bind (not root).
TEST_F(CheckerTest, SettingsFileThatTheViewerCannotOpenOrMake) {
  // One state of the settings file and its directory, made by a function that runs in the child as
  // the user without root's rights.
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"a file it may write", [] { WriteSettings("pics"); }},
      {"a file it may only read",
       [] {
         WriteSettings("pics");
         fs::permissions(SettingsFileName, fs::perms::owner_read);
       }},
      {"a link to a file",
       [] {
         WriteSettings("pics");
         fs::rename(SettingsFileName, "real.QX");
         fs::create_symlink("real.QX", SettingsFileName);
       }},
      {"a link that leads nowhere", [] { fs::create_symlink("nowhere.QX", SettingsFileName); }},
      {"no file, in a directory it may write", [] {}},
      {"no file, in a directory it may only read",
       [] { fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec); }},
  };
  // The customary id of the user "nobody" on Linux. Root is not held back by file permissions, so
  // a test run by root must change to another user for the read-only cases to mean anything.
  const uid_t nobody = 65534;
  // The cases' directories are reached through this one.
  fs::permissions(dir.path, fs::perms::others_exec, fs::perm_options::add);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string caseDir = "case" + std::to_string(n++);
    fs::create_directory(caseDir);
    if (geteuid() == 0) {
      // The directory was made by root; unless it is handed over, the child could not write the
      // help into it.
      ASSERT_EQ(chown(caseDir.c_str(), nobody, nobody), 0);
    }
    const int code = ExitCodeOf([&] {
      // The group is changed first: once the user is no longer root, the process may not change
      // its group. Both calls are skipped when the test does not run as root.
      if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(10);
      if (chdir(caseDir.c_str()) != 0) _exit(10);
      WriteHelp("Help", CrLfText({"##A", "x", "!#"}));
      fs::create_directory("pics");
      // Comes after all other files are written, because one case takes away the right to write in
      // the directory.
      c.make();
      // The checker is asked before the viewer starts, since the viewer's start may itself make a
      // settings file and so change the case.
      const bool said = Reports(CheckHelpFile("Help"), "stops at start");
      // A child within the child: LoadSettings ends the process when it cannot open or make the
      // file, and the outer child must live on to compare. A return from it gives 0.
      const int viewerCode = ExitCodeOf([] {
        ViewerSettings settings;
        LoadSettings(settings);
      });
      _exit(said == (viewerCode != 0) ? 0 : said ? 11 : 12);
    });
    EXPECT_EQ(code, 0) << "10: no case, 11: the viewer starts, 12: the checker says nothing of its stop";
    // One case left the directory without the right to write, and the files in it could then not
    // be deleted when the test's directory is cleared away.
    fs::permissions(caseDir, fs::perms::owner_all);
  }
}

// One row of the index table. The index is given as raw bytes and not built, so it can disagree
// with the source.
struct IndexCase {
  const char* what;
  std::string source;
  std::string index;
  std::vector<std::string> expected;
  int exitCode;
};

TEST_F(CheckerTest, FindingsOfTheIndex) {
  std::string source = CrLfText({"##B", "!#", "##A", "!#", "##C", "!#"});
  std::vector<IndexCase> cases = {
      {"up to date", source, IndexBytes({{"A", 3}, {"B", 1}, {"C", 5}}), {}, 0},
      {"empty index of a help without topics",
       CrLfText({"text"}),
       "",
       {"Help.Hlp: warning: no line starts with \"#\": the help has no topics"},
       1},
      {"not a whole number of records",
       source,
       IndexBytes({{"A", 3}}) + "x",
       {"Help.Hdx: error: 36 bytes are not a whole number of 35-byte records: the viewer stops with run-time error "
        "100: run quenbild Help"},
       2},
      {"not sorted",
       source,
       IndexBytes({{"B", 1}, {"A", 3}, {"C", 5}}),
       {"Help.Hdx:2: error: entry \"A\" is out of order after \"B\": the viewer's search can miss topics: run quenbild "
        "Help"},
       2},
      {"lower case sorts after upper case",
       CrLfText({"##a", "!#", "##B", "!#"}),
       IndexBytes({{"a", 1}, {"B", 3}}),
       {"Help.Hdx:2: error: entry \"B\" is out of order after \"a\": the viewer's search can miss topics: run quenbild "
        "Help"},
       2},
      {"a line was added above the topics",
       "new line\r\n" + source,
       IndexBytes({{"A", 3}, {"B", 1}, {"C", 5}}),
       {"Help.Hdx:1: error: entry \"A\" points to line 3, which is not a topic header: the viewer would show the wrong "
        "page: run quenbild Help",
        "Help.Hdx:2: error: entry \"B\" points to line 1, which is not a topic header: the viewer would show the wrong "
        "page: run quenbild Help",
        "Help.Hdx:3: error: entry \"C\" points to line 5, which is not a topic header: the viewer would show the wrong "
        "page: run quenbild Help"},
       2},
      {"an entry on the header of another topic",
       source,
       IndexBytes({{"A", 1}, {"B", 3}, {"C", 5}}),
       {"Help.Hdx:1: error: entry \"A\" points to line 1, the header of topic \"B\": the viewer would show the wrong "
        "page: run quenbild Help",
        "Help.Hdx:2: error: entry \"B\" points to line 3, the header of topic \"A\": the viewer would show the wrong "
        "page: run quenbild Help"},
       2},
      {"a topic that is not in the index",
       source,
       IndexBytes({{"A", 3}, {"B", 1}}),
       {"Help.Hlp:5: error: topic \"C\" is not in the index: run quenbild Help"},
       2},
      {"an entry past the end of the source",
       source,
       IndexBytes({{"A", 3}, {"B", 1}, {"C", 5}, {"D", 99}}),
       {"Help.Hdx:4: error: entry \"D\" points to line 99, which is not a topic header: the viewer would show the "
        "wrong page: run quenbild Help"},
       2},
  };
  RunTable(cases, [](const IndexCase& c) {
    WriteFile("Help.Hlp", c.source);
    WriteFile("Help.Hdx", c.index);
  });
}

TEST_F(CheckerTest, MissingFiles) {
  CheckReport none = CheckHelpFile("Nope");
  // A missing source is the only finding: nothing is said of the index, which is missing too.
  EXPECT_EQ(Lines(none), std::vector<std::string>{"Nope.Hlp: error: no such help source file"});
  EXPECT_EQ(CheckExitCode(none), 2);

  // A directory of that name exists but cannot be read as a source, which gives another message
  // than a missing file.
  fs::create_directory("Dir.Hlp");
  EXPECT_EQ(Lines(CheckHelpFile("Dir")),
            std::vector<std::string>{"Dir.Hlp: error: cannot be read as a help source file"});

  WriteFile("Help.Hlp", CrLfText({"##A", "!#"}));
  CheckReport noIndex = CheckHelpFile("Help");
  EXPECT_EQ(Lines(noIndex), std::vector<std::string>{"Help.Hdx: error: the index is missing, so the viewer does not "
                                                     "start: run quenbild Help"});
  EXPECT_EQ(CheckExitCode(noIndex), 2);

  // A stem with a path names files there; the settings file is still the current directory's.
  fs::create_directory("sub");
  // The words of "~" links are looked up from the current directory, not from that of the help
  // holding them. "~sub/Help~" finds both files. "~Help~" finds the Help.Hlp written above but no
  // Help.Hdx, and is reported.
  WriteHelp("sub/Help", CrLfText({"##A", "~sub/Help~", "~Help~", "!#"}));
  EXPECT_EQ(Lines(CheckHelpFile("sub/Help")),
            std::vector<std::string>{"sub/Help.Hlp:3: warning: help file \"Help.Hdx\" of \"~\" link \"Help\" is "
                                     "missing"});
}

TEST_F(CheckerTest, HelpFileLinksNamingATopic) {
  WriteHelp("Other", CrLfText({"##Keys", "k", "!#", "##Lists", "l", "!#"}));
  WriteFile("Half.Hlp", CrLfText({"##Keys", "!#"}));
  // One link a line: each line's finding, or none, is its link's.
  WriteHelp("Help", CrLfText({"##A", "~Other#Keys~", "~Other#keys~", "~Other#Li~", "~Other#Nope~", "~Other#~",
                              "~Other.hlp#Lists~", "~Other#Zz~", "~Gone#Keys~", "~Half#Keys~", "~Other#Nope~", "!#"}));
  EXPECT_EQ(
      Lines(CheckHelpFile("Help")),
      (std::vector<std::string>{
          "Help.Hlp:5: error: topic \"Nope\" of \"~\" link \"Other#Nope\" is not in \"Other.Hdx\": the second viewer "
          "opens its menu instead, with the bell",
          "Help.Hlp:8: error: topic \"Zz\" of \"~\" link \"Other#Zz\" is not in \"Other.Hdx\": the second viewer "
          "opens its menu instead, with the bell",
          "Help.Hlp:9: warning: help files \"Gone.Hlp\" and \"Gone.Hdx\" of \"~\" link \"Gone#Keys\" are missing",
          "Help.Hlp:10: warning: help file \"Half.Hdx\" of \"~\" link \"Half#Keys\" is missing",
          "Help.Hlp:11: error: topic \"Nope\" of \"~\" link \"Other#Nope\" is not in \"Other.Hdx\": the second viewer "
          "opens its menu instead, with the bell"}));
}

TEST_F(CheckerTest, AHelpFileLinkNamingATopicOfADamagedIndex) {
  // A whole record and five bytes more: the second viewer stops on it, whether the topic is read or not.
  WriteFile("Other.Hlp", CrLfText({"##Keys", "k", "!#"}));
  // 35 + 5 = 40 bytes, not a whole number of records.
  WriteFile("Other.Hdx", IndexBytes({{"Keys", 1}}) + "12345");
  WriteHelp("Help", CrLfText({"##A", "~Other#Keys~", "~Other#Nope~", "!#"}));
  // Both links get the same error, although "Keys" is in the whole first record: the index is
  // refused before a topic is looked up. The advice names "Other", the help to rebuild, not the
  // help being checked.
  EXPECT_EQ(Lines(CheckHelpFile("Help")),
            (std::vector<std::string>{
                "Help.Hlp:2: error: index \"Other.Hdx\" of \"~\" link \"Other#Keys\" cannot be loaded: the second "
                "viewer stops with run-time error 100: run quenbild Other",
                "Help.Hlp:3: error: index \"Other.Hdx\" of \"~\" link \"Other#Nope\" cannot be loaded: the second "
                "viewer stops with run-time error 100: run quenbild Other"}));
}

TEST_F(CheckerTest, FilesThatAreNoRegularFilesAreNeverRead) {
  // A FIFO without a writer or an endless device would hold the check up: the alarm ends a hung one.
  alarm(20);
  struct Case {
    const char* what;
    std::string name;
    std::vector<std::string> expected;
  };
  // The help itself is in order, so the one finding expected comes from the file that is replaced.
  const std::string source = CrLfText({"##A", "x", "!#"});
  const std::vector<Case> cases = {
      {"source", "Help.Hlp", {"Help.Hlp: error: cannot be read as a help source file"}},
      {"index",
       "Help.Hdx",
       {"Help.Hdx: error: the index cannot be read, so the viewer does not start: run quenbild Help"}},
      {"settings file",
       SettingsFileName,
       {"Quendrix.QX: error: the settings file cannot be read: the viewer stops at start"}},
  };
  for (const Case& c : cases) {
    for (bool fifo : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (fifo ? " as a FIFO" : " as a link to /dev/zero"));
      for (const auto& entry : fs::directory_iterator(dir.path)) fs::remove_all(entry.path());
      WriteHelp("Help", source);
      // The help and its index are made whole first, and then one file gives way to the FIFO or
      // the link. The settings file does not exist at this point; removing a missing file is no
      // error.
      fs::remove(c.name);
      if (fifo) {
        ASSERT_EQ(mkfifo(c.name.c_str(), 0600), 0);
      } else {
        fs::create_symlink("/dev/zero", c.name);
      }
      CheckReport report = CheckHelpFile("Help");
      EXPECT_EQ(Lines(report), c.expected);
      EXPECT_EQ(CheckExitCode(report), 2);
    }
  }
  // Cancels the alarm, which would otherwise end the test program during a later test.
  alarm(0);
}

TEST_F(CheckerTest, DosNamesAreFoundWithoutRegardToCase) {
  WriteFile("GARDEN.HLP", CrLfText({"##A", "^Rose^", "~other~", "!#"}));
  WriteFile("GARDEN.HDX", IndexBytes({{"A", 1}}));
  fs::create_directories("Pics");
  WriteFile("Pics/ROSE.gif", "GIF89a");
  // Empty files are enough here: a "~" link without a topic needs both files to exist, and they
  // are not read further.
  WriteFile("OTHER.hlp", "");
  WriteFile("Other.HDX", "");
  WriteProgram("Pics/vpic.exe");
  WriteSettings("pics");
  // The settings file is renamed to upper case as well. The finding still uses the usual name of
  // the settings file, but shows the program's path as it is on disk, "Pics/vpic.exe".
  fs::rename(SettingsFileName, "QUENDRIX.QX");
  CheckReport report = CheckHelpFile("garden");
  EXPECT_EQ(Lines(report), std::vector<std::string>{"Quendrix.QX: note: the GIF viewer \"VPIC.EXE\" starts from the "
                                                    "picture directory as \"Pics/vpic.exe\""});
  EXPECT_EQ(CheckExitCode(report), 0);
}

// The checker warns exactly where the viewer's own code fails: word lookup, the picture
// directory, the picture files and the help files of "~" links.
TEST_F(CheckerTest, AgreesWithTheViewersRules) {
  {
    SCOPED_TRACE("topic names that word lookup reaches from their first character");
    for (std::string name : {"Index", "two words", "(notes)", "a.b", ".dot", "x-y_z", "caf\x82"}) {
      SCOPED_TRACE(name);
      WriteHelp("Help", CrLfText({"##" + name, "!#"}));
      // Puts the cursor on the first character of the name and compares the word found there with
      // the whole name. "two words" gives a part of it and so is not reached. For ".dot" the
      // checker has another message, without "cannot reach it", so it counts as reached.
      bool reached = WordAtPosition(name, 1) == PadTopicName(name);
      EXPECT_EQ(Reports(CheckHelpFile("Help"), "word lookup cannot reach it"), !reached);
    }
  }
  fs::create_directories("pics/sub");
  WriteFile("pics/Sunset.GIF", "gif");
  WriteFile("pics/Panorama.GIF", "gif");
  WriteFile("pics/sub/two.FLI", "fli");
  WriteFile("Here.GIF", "gif");
  struct PictureCase {
    std::string dir;
    std::string link;
  };
  // The rows cross existing and missing directories, drives and a file used as a directory with
  // links that hit or miss. "Panoramaview" is there for the cut to 8 characters, which leaves
  // "Panorama".
  const PictureCase pictures[] = {
      {"pics", "^Sunset^"},
      {"pics\\", "^Panoramaview^"},
      {"pics", "^Sunrise^"},
      {"pics\\sub", "\x92two words\x92"},
      {"pics/sub", "\x92two\x92"},
      {"", "^Here^"},
      {"", "^Sunset^"},
      {"C:\\PICS", "^Sunset^"},
      {"c:", "^Here^"},
      {"1:", "^Here^"},
      {"nowhere", "^Sunset^"},
      {"pics\\Sunset.GIF", "^Sunset^"},
  };
  for (const PictureCase& c : pictures) {
    SCOPED_TRACE(c.dir + " " + c.link);
    // The extension ".FLI" must match the one set for the viewer's side below; with two different
    // ones both sides would look for different animations.
    WriteSettings(c.dir, ".FLI");
    WriteHelp("Help", CrLfText({"##A", c.link, "!#"}));
    CheckReport report = CheckHelpFile("Help");
    // ChDir ends the process when it fails, so it runs in a child and its exit code is the answer:
    // 15 goes with the finding about a drive, 3 with the one about a missing directory, and 0
    // means it was entered.
    int dirCode = ExitCodeOf([&] { ChDir(c.dir); });
    EXPECT_EQ(Reports(report, "names a drive"), dirCode == 15);
    // The quotation mark keeps the search to the picture directory. The warning about a program
    // has a comma between the mark and "does not exist" and is not matched.
    EXPECT_EQ(Reports(report, "\" does not exist"), dirCode == 3);
    // Without the directory the viewer never comes to look for the file, so there is nothing more
    // to compare.
    if (dirCode != 0) continue;
    PageLines page;
    // Page lines and collected items both count from 1; the page here has just the line with the
    // link.
    page.lines[1].Set(c.link);
    page.count = 1;
    RelatedList list;
    ASSERT_EQ(CollectLinks(page, list), 1);
    ViewerSettings settings = DefaultSettings();
    settings.AnimExtension.Set(".FLI");
    const std::string file = PictureFileName(list.items[1], settings);
    // The name is looked for from inside the picture directory, as the viewer does. The lookup by
    // DOS rules runs there too, since it depends on the current directory.
    int fileCode = ExitCodeOf([&] {
      ChDir(c.dir);
      _exit(FileExists(FindDosName(PosixPath(file))) ? 0 : 1);
    });
    EXPECT_EQ(Reports(report, "is not in the"), fileCode != 0) << file;
  }
  // The last row's settings must not carry over: the viewer is started for real below and would
  // read them.
  fs::remove(SettingsFileName);
  fs::create_directory("other");
  WriteHelp("Other", CrLfText({"##O", "!#"}));
  WriteHelp("other/Deep", CrLfText({"##D", "!#"}));
  WriteHelp("LongHelpName", CrLfText({"##L", "!#"}));
  WriteFile("OnlySource.Hlp", CrLfText({"##S", "!#"}));
  // Leads out of the test's directory and back in by its own name: for /tmp/abc it is
  // "..\abc\Other". The + 1 steps over the slash that rfind finds.
  const std::string up = "..\\" + dir.path.substr(dir.path.rfind('/') + 1) + "\\Other";
  for (std::string word : std::vector<std::string>{"Other", "other\\Deep", "other/Deep", "LongHelpNameAndMore",
                                                   "Other Help", " ", "OnlySource", "Missing", up}) {
    SCOPED_TRACE(word);
    WriteHelp("Help", CrLfText({"##A", "~" + word + "~", "!#"}));
    CheckReport report = CheckHelpFile("Help");
    // The second viewer is this viewer started on the item's word: 4 is its stop for want of a
    // terminal, after it found its files; 1 and 2 are its command-line and missing-file stops.
    PageLines page;
    page.lines[1].Set("~" + word + "~");
    page.count = 1;
    RelatedList list;
    ASSERT_EQ(CollectLinks(page, list), 1);
    // The word is split into arguments like a command line, so "Other Help" gives two. That is why
    // such a link ends in the command-line message and not in a missing file.
    std::vector<std::string> args = SplitCommandTail(list.items[1].word.Str());
    int code = ExitCodeOf([&] {
      // The argument list is laid out as main gets it: the program's name first and a null pointer
      // last, which the count leaves out. The pointers lead into args, which must not change while
      // they are in use.
      std::vector<char*> argv = {const_cast<char*>("quendrix")};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      StartConsole();
      _exit(ViewerMain(int(argv.size()) - 1, argv.data()));
    });
    // The viewer's start may leave a settings file behind; without this the next word would be
    // checked with it.
    fs::remove(SettingsFileName);
    EXPECT_EQ(Reports(report, "\"~\" link"), code != 4) << "viewer ended with " << code;
    EXPECT_EQ(Reports(report, "command-line message"), code == 1);
  }
}

// The markers come out of a line exactly as the page view takes them out.
TEST(ScanLineLinks, AgreesWithTheViewer) {
  // Longer than the 30 characters that a link word keeps, so the cut is compared as well.
  const std::string w35 = std::string(35, 'L');
  // The last two lines are 80 characters long, all that is read of a line, with a marker in the
  // last column. The literal of byte 146 is closed before "Anim" because a \x escape takes all
  // hexadecimal digits that follow, and "A" is one.
  std::vector<std::string> lines = {
      "no links at all",
      "a @Topic@ b",
      "a lone @ marker",
      "@one@ and @two@",
      "@a@ b@c",
      "\x92"
      "Anim\x92 ~Other~ ^Pic^ @Topic@",
      "@@ adjacent",
      "@" + w35 + "@",
      "@outer ^inner^ word@",
      "mail me@home and @Topic@",
      "^a^^b^^c^",
      std::string(79, 'x') + "@",
      "@" + std::string(78, 'y') + "@",
  };
  for (const std::string& text : lines) {
    SCOPED_TRACE(text);
    LineLinks mine;
    ScanLineLinks(text, mine);
    PageLines page;
    page.lines[1].Set(text);
    page.count = 1;
    RelatedList list;
    // Taking the links also removes their markers from the page's own copy of the line. The
    // comparison with the scanner's shown text has to come after this call.
    uint8_t count = CollectLinks(page, list);
    EXPECT_EQ(mine.shown.Str(), page.lines[1].Str());
    // An ASSERT, because the loop below uses the count as the limit for both lists of items.
    ASSERT_EQ(mine.count, int(count));
    for (int i = 1; i <= mine.count; ++i) {
      EXPECT_EQ(mine.items[i].word.Str(), list.items[i].word.Str());
      EXPECT_EQ(mine.itemKind[i], list.items[i].kind);
    }
  }
}

TEST(ScanLineLinks, ColumnsAndLengthsOfTheSourceLine) {
  LineLinks ll;
  // The columns, counted from 1: "@" at 3, the 35 letters at 4 to 38, then "@" at 39, 41, 43 and
  // 45. That makes five markers, the third at 41 and the last at 45. One link is collected, as a
  // line gives just one of a kind, and rawLength keeps the 35 from before the cut.
  ScanLineLinks("x @" + std::string(35, 'L') + "@ @a@ @b", ll);
  ASSERT_EQ(ll.count, 1);
  EXPECT_EQ(ll.rawLength[1], 35);
  EXPECT_EQ(ll.openColumn[1], 3);
  EXPECT_EQ(ll.markers[RelatedTopic], 5);
  EXPECT_EQ(ll.thirdColumn[RelatedTopic], 41);
  EXPECT_EQ(ll.lastColumn[RelatedTopic], 45);
}

TEST(FindUtf8Sequence, ValidSequencesOnly) {
  struct Case {
    std::string text;
    int at;
    int length;
  };
  // Offsets count from 0: in "caf\xC3\xA9" the sequence starts at 3 and is 2 bytes long. Two-byte
  // and longer forms that are well formed but not allowed are refused: C0 80 and E0 80 80 are
  // overlong, ED A0 80 is a surrogate, and F4 90 80 80 would be 110000, one past the last code
  // point. A cut sequence at the end does not spoil a whole one before it, but is not enough
  // alone.
  std::vector<Case> cases = {
      {"plain ASCII", -1, 0},
      {"caf\xC3\xA9", 3, 2},
      {"\xE2\x82\xAC euro", 0, 3},
      {"x\xF0\x9F\x98\x80", 1, 4},
      {"\xC0\x80 overlong", -1, 0},
      {"\xE0\x80\x80 overlong", -1, 0},
      {"\xED\xA0\x80 surrogate", -1, 0},
      {"\xF4\x90\x80\x80 past 10FFFF", -1, 0},
      {"\xF5\x80\x80\x80", -1, 0},
      {"cut at the end \xE2\x82", -1, 0},
      {"code page 437: \x82\x8A\x85 \xC9\xCD\xBB \xB0\xB1\xB2", -1, 0},
      {"\xC3\xA9 then \xE2\x82\xAC", 0, 2},
      {"\xC3\x28 is no sequence, so \xC3\xA9 is no UTF-8 here", -1, 0},
      {"box \xC9\xCD\xCD\xBB: CD BB alone would pass", -1, 0},
      {"\xC3\xA9 then a cut \xE2\x82", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts at a value that no case expects, so the test also shows that the function sets the
    // length to 0 when it finds nothing.
    int length = -1;
    EXPECT_EQ(FindUtf8Sequence(c.text, length), c.at);
    EXPECT_EQ(length, c.length);
  }
}

// The shell's quoting of word: any bytes but NUL.
std::string Quoted(const std::string& word) {
  std::string q = "'";
  // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped quote
  // added and the quoting opened again: it's becomes 'it'\''s'. All other bytes stay as they are,
  // as the shell changes nothing between single quotes.
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs the quencheck program in the current directory with args after its name.
int RunMain(std::vector<std::string> args, std::string& out, std::string& err) {
  // The outputs have a directory of their own, so they never appear among the help files that a
  // test looks at.
  TempDirectory outputs(DirUse::Stay);
  std::string command = QUENCHECK_PROGRAM;
  // Starts at 1: the first argument stands for the program's name, as in argv, and is not passed
  // on. The program that runs is always the one built with the tests.
  for (size_t i = 1; i < args.size(); ++i) command += " " + Quoted(args[i]);
  command += " >" + outputs.path + "/out 2>" + outputs.path + "/err </dev/null";
  int status = std::system(command.c_str());
  // Both strings are replaced by each run, so a test can use one pair for several runs and sees
  // the output of the last.
  out = ReadFile(outputs.path + "/out");
  err = ReadFile(outputs.path + "/err");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(CheckerTest, FindsTheHelpFileAsTheResolutionTableSays) {
  WriteResolutionFiles();
  for (const ResolutionCase& c : ResolutionCases()) {
    SCOPED_TRACE(c.what);
    const std::string given = InFixture(c.given, dir.path);
    // Both files where the viewer finds them, else the source alone, as the builder does.
    const std::string stem = InFixture(c.stem.empty() ? c.builderStem : c.stem, dir.path);
    std::string out, err;
    // The exit code is 2 whether the file is found or not, as both a missing source and the
    // fixture's broken link are errors. The output below tells the two apart.
    EXPECT_EQ(RunMain({"quencheck", given}, out, err), 2);
    if (stem.empty()) {
      EXPECT_NE(out.find(".Hlp: error: no such help source file\n"), std::string::npos) << out;
      continue;
    }
    // The one finding of the fixture's source names the file found.
    const std::string finding = Visible(stem) + ".Hlp:2: error: \"@\" link \"Nowhere\" names no topic\n";
    EXPECT_NE(out.find(finding), std::string::npos) << out;
    // True when the file found is the one that the plain stem rule gives. When it is another, the
    // output must also say which source and index the name stands for; when it is the same, it
    // must not.
    const bool byTwelve = stem == HelpStemPath(given);
    EXPECT_EQ(out.find("names this help file and its index " + Visible(stem) + ".Hdx") != std::string::npos, !byTwelve)
        << out;
    EXPECT_EQ(err, "");
  }
}

TEST_F(CheckerTest, CommandLine) {
  WriteHelp("Help", CrLfText({"##A", "x", "@A@ @A@", "See @None@.", "!#"}));
  std::string out, err;

  EXPECT_EQ(RunMain({"quencheck", "Help"}, out, err), 2);
  EXPECT_EQ(out,
            "Help.Hlp:3: warning: second \"@\" link on the line, at column 5, is not collected: its markers show on "
            "the page\n"
            "Help.Hlp:4: error: \"@\" link \"None\" names no topic\n");
  EXPECT_EQ(err, "");

  // The quiet option leaves out warnings and notes but keeps errors. The name is also accepted
  // with its extension.
  EXPECT_EQ(RunMain({"quencheck", "--quiet", "Help.Hlp"}, out, err), 2);
  EXPECT_EQ(out, "Help.Hlp:4: error: \"@\" link \"None\" names no topic\n");

  WriteHelp("Warn", CrLfText({"##A", "@A@ @A@", "!#"}));
  // The warning is not printed, but it still sets the exit code, so a script can run quietly and
  // learn of it.
  EXPECT_EQ(RunMain({"quencheck", "-q", "Warn"}, out, err), 1);
  EXPECT_EQ(out, "");

  WriteHelp("Note", CrLfText({"##A B", "!#"}));
  EXPECT_EQ(RunMain({"quencheck", "Note"}, out, err), 0);
  EXPECT_NE(out.find("Note.Hlp:1: note: "), std::string::npos);

  EXPECT_EQ(RunMain({"quencheck", "--help"}, out, err), 0);
  // Finding the text from position 0 backwards can succeed only at the very start, so this asks
  // whether the output begins with it.
  EXPECT_EQ(out.rfind("Usage: quencheck [--quiet] STEM\n", 0), 0u);
  EXPECT_EQ(RunMain({"quencheck", "--version"}, out, err), 0);
  EXPECT_EQ(out.rfind("quencheck ", 0), 0u);

  // A wrong command line ends with 3, apart from the codes 0 to 2 that tell the result of a check.
  // Its message goes to standard error, and standard output stays empty.
  EXPECT_EQ(RunMain({"quencheck"}, out, err), 3);
  EXPECT_EQ(out, "");
  EXPECT_NE(err.find("Usage: quencheck"), std::string::npos);
  EXPECT_EQ(RunMain({"quencheck", "A", "B"}, out, err), 3);
  EXPECT_EQ(RunMain({"quencheck", "--loud", "Help"}, out, err), 3);
  EXPECT_EQ(err, "quencheck: unknown option '--loud'\nTry 'quencheck --help'.\n");

  WriteHelp("-dash", CrLfText({"##A", "!#"}));
  // After "--" an argument is no longer taken as an option, which is the way to check a help whose
  // name begins with "-".
  EXPECT_EQ(RunMain({"quencheck", "--", "-dash"}, out, err), 0);
  EXPECT_EQ(out, "");
}

// The stem is cut to 12 characters and its backslashes separate directories, as the viewer and
// the builder take it.
TEST_F(CheckerTest, StemsAreTakenAsTheProgramsTakeThem) {
  WriteHelp("LongHelpName", CrLfText({"##A", "@None@", "!#"}));
  std::string out, err;
  // "LongHelpName" has exactly 12 characters, so the longer name given is cut to it and finds its
  // files.
  EXPECT_EQ(RunMain({"quencheck", "LongHelpNameAndMore"}, out, err), 2);
  EXPECT_EQ(out, "LongHelpName.Hlp:2: error: \"@\" link \"None\" names no topic\n");
  WriteHelp("F", CrLfText({"##A", "@None@", "!#"}));
  fs::create_directory("in");
  // Moves the test process itself; the program started by RunMain takes over this directory. The
  // last line of the test goes back to the directory that the fixture made.
  fs::current_path("in");
  EXPECT_EQ(RunMain({"quencheck", "..\\F"}, out, err), 2);
  EXPECT_EQ(out, "../F.Hlp:2: error: \"@\" link \"None\" names no topic\n");
  EXPECT_EQ(Lines(CheckHelpFile("..\\F")),
            std::vector<std::string>{"../F.Hlp:2: error: \"@\" link \"None\" names no topic"});
  // The cut comes first, as in the programs: the directory counts toward the 12.
  EXPECT_EQ(RunMain({"quencheck", "..\\LongHelpName"}, out, err), 2);
  // "..\" takes 3 of the 12 characters and leaves 9 for the name, "LongHelpN", which does not
  // exist. If the directory were taken off before the cut, the name would keep its 12 characters.
  EXPECT_EQ(out, "../LongHelpN.Hlp: error: no such help source file\n");
  fs::current_path(dir.path);
}

// Names from the command line and the settings file reach the output with nothing a terminal acts on.
TEST_F(CheckerTest, HostileNamesAreEscaped) {
  struct Case {
    const char* what;
    std::string stem;
    std::string shown;
  };
  // Bytes C3 A9 are a printable letter in UTF-8 and stay as they are, while FF fits no sequence
  // and is escaped. C2 9B is valid UTF-8 too, but for a control character, so both of its bytes
  // are escaped.
  const Case cases[] = {
      {"ESC and BEL", "T\x1B]0;X\x07", "T\\x1B]0;X\\x07"},
      {"a raw and a UTF-8-encoded C1 CSI",
       "C\x9B"
       "2J\xC2\x9B"
       "2J",
       "C\\x9B2J\\xC2\\x9B2J"},
      {"invalid UTF-8 beside valid", "caf\xC3\xA9\xFF", "caf\xC3\xA9\\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The source has no index beside it, which brings a second finding. That one holds the name
    // twice, once as a file and once in the advised command, and both must be escaped.
    WriteFile(c.stem + ".Hlp", CrLfText({"##A", "@None@", "!#"}));
    std::string out, err;
    EXPECT_EQ(RunMain({"quencheck", c.stem}, out, err), 2);
    EXPECT_EQ(out, c.shown + ".Hlp:2: error: \"@\" link \"None\" names no topic\n" + c.shown +
                       ".Hdx: error: the index is missing, so the viewer does not start: run quenbild " + c.shown +
                       "\n");
    // The same bytes as an unknown option take another way to the output, the message on standard
    // error, and must be escaped there as well.
    EXPECT_EQ(RunMain({"quencheck", "--" + c.stem}, out, err), 3);
    EXPECT_EQ(err, "quencheck: unknown option '--" + c.shown + "'\nTry 'quencheck --help'.\n");
  }

  // A name from the settings file reaches the output by the finding about a missing directory,
  // which needs a picture link in the help to be reported at all.
  WriteSettings("\x1B]0;X\x07nodir");
  WriteHelp("Pic", CrLfText({"##A", "^Logo^", "!#"}));
  std::string out, err;
  EXPECT_EQ(RunMain({"quencheck", "Pic"}, out, err), 2);
  EXPECT_EQ(out,
            "Quendrix.QX: error: picture directory \"\\x1B]0;X\\x07nodir\" does not exist: the viewer stops at "
            "the first picture or animation\n");
}

// The demo help that ships with the system passes without a finding, set up as it runs.
TEST_F(CheckerTest, DemoHelpPasses) {
  fs::path demo = fs::path(QUENDRIX_SOURCE_DIR) / "demo";
  // As demo/setup.sh sets it up: the help files, their pictures in "pictures", the settings
  // that quendrix-settings writes there, chafa on PATH, and both indexes built.
  fs::create_directory("pictures");
  for (const auto& entry : fs::directory_iterator(demo / "pictures")) {
    // Takes the .GIF files alone; other files in that directory are not needed for the links to be
    // found.
    if (entry.path().extension() == ".GIF") fs::copy(entry.path(), fs::path("pictures") / entry.path().filename());
  }
  ViewerSettings settings = DefaultSettings();
  settings.PictureDir.Set("pictures");
  // The GIF viewer is left at its default, which is not there, so pictures fall back on the
  // terminal viewer on PATH. The animation program is named outright. Both notes therefore end at
  // the same file.
  settings.AnimProgram.Set("chafa");
  settings.AnimExtension.Set(".GIF");
  settings.AnimParam.Set("-d 3");
  uint8_t record[SettingsBytes];
  EncodeSettings(settings, record);
  WriteFile(SettingsFileName, std::string(reinterpret_cast<const char*>(record), SettingsBytes));
  fs::create_directory("path");
  WriteProgram("path/chafa");
  // Both helps get source and index before either is checked, because a "~" link passes only when
  // its target has both files.
  for (const char* stem : {"Demo", "Authors"}) {
    std::string source = std::string(stem) + ".Hlp";
    fs::copy(demo / source, source);
    BuildIndexOf(stem);
  }
  const std::string chafa = dir.path + "/path/chafa";
  const std::string pictures =
      "Quendrix.QX: note: the GIF viewer \"VPIC.EXE\" is found nowhere: pictures are shown by \"" + chafa + "\" from PATH";
  const std::string animations = "Quendrix.QX: note: the animation program \"chafa\" starts from PATH as \"" + chafa + "\"";
  CheckReport demoReport = CheckHelpFile("Demo");
  EXPECT_EQ(Lines(demoReport), (std::vector<std::string>{pictures, animations}));
  EXPECT_EQ(CheckExitCode(demoReport), 0);
  CheckReport authorsReport = CheckHelpFile("Authors");
  // No note on the animation program is expected here, as this help has pictures but no animation,
  // with the same settings.
  EXPECT_EQ(Lines(authorsReport), std::vector<std::string>{pictures});
  EXPECT_EQ(CheckExitCode(authorsReport), 0);
}

}  // namespace
