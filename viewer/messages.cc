/*
 * Holds the viewer's fixed usage and version texts and builds the lines it prints outside its
 * screen. The texts are plain constants. The notes are put together on demand from the help file's
 * name or the command line, and names pass through Visible before they are joined to the output.
 * Nothing is printed here; the caller gets strings without a line end.
 */
#include "viewer/messages.h"

#include "console/visible.h"
#include "shared/helpname.h"
#include "shared/topic.h"

const std::string_view ViewerUsage =
    "Usage: quendrix STEM[#TOPIC]\n"
    "Shows the help file STEM.Hlp through its topic index STEM.Hdx on an 80 x 25\n"
    "terminal screen: a menu of its topics, framed pages, and each page's related\n"
    "topics, pictures, animations and other help files.\n"
    "\n"
    "STEM is the help file's name without extension, cut to 12 characters,\n"
    "found without regard to case; a directory in it (\"/\" or \"\\\") is where\n"
    "both files are.\n"
    "When those 12 name no help file: a STEM with \"/\" is taken whole\n"
    "(/usr/share/myapp/MyApp, ./LongHelpName), a trailing .Hlp or .Hdx is taken off,\n"
    "and the text after the last \"#\" is a topic to open at: quendrix 'Demo#Keys'\n"
    "shows the page of Keys (or of the first topic that starts so) over the menu.\n"
    "\n"
    "Files:\n"
    "  STEM.Hlp     the help source (read)\n"
    "  STEM.Hdx     its topic index, built by \"quenbild STEM\" (read)\n"
    "  Quendrix.QX  the settings for pictures and animations, in the current\n"
    "               directory (read; created with the defaults when missing,\n"
    "               written by the set-up screen, Alt-S in the topic menu)\n"
    "\n"
    "Exit status: 0 the menu was left, 1 not exactly one parameter, 2 STEM.Hlp or\n"
    "STEM.Hdx cannot be opened, 4 no terminal; a failed file operation ends with\n"
    "\"Runtime error N at WHERE.\" and exit status N (2, 3, 5, 15, 100, 101, 203).\n"
    "An index older than its source (a page not at its header) is told on standard\n"
    "error after the viewer ends.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Manual: man quendrix; the help file format: man quenbild.\n";

const std::string_view ViewerVersion = "quendrix (Quendrix) 3.3\n";

namespace {

constexpr std::string_view Program = "quendrix: ";

}  // namespace

std::string StaleIndexNote(const std::string& stem, std::string_view topic) {
  const std::string shown = Visible(stem);
  // The topic may come padded to its stored width, so the filling is taken off before it stands in
  // a sentence.
  std::string_view name = WithoutFilling(topic);
  // The topic is shown as help text, the stem as ordinary text. For demo and Keys the note begins
  // "quendrix: demo.Hdx does not match demo.Hlp (its topic Keys".
  return std::string(Program) + shown + ".Hdx does not match " + shown + ".Hlp (its topic " +
         Visible(name, TextBytes::HelpText) + " is not where the index says), run quenbild " + Visible(ShellWord(stem));
}

std::vector<std::string> ViewerExitNotes(int code, int argc, char** argv) {
  if (code == 1) {
    return {"Usage: quendrix STEM, for the help file STEM.Hlp and its index STEM.Hdx (quendrix --help tells more)"};
  }
  // argv[1] is read only past this check, so exactly one parameter must have been given.
  if (code != 2 || argc != 2) return {};
  std::string_view given = argv[1];
  // The name is resolved again from the parameter, asking for both files, to find out which one is
  // missing.
  const HelpFileName name = ResolveHelpFile(given, HelpFilesNeeded::SourceAndIndex);
  std::vector<std::string> notes;
  for (const std::string& line : MissingHelpFileLines(name, given, "quendrix")) {
    // Visible runs over the finished line because it can contain the name as typed.
    notes.push_back(std::string(Program) + Visible(line));
  }
  return notes;
}
