/*
 * Reads the command line and hands the work to ExportText or ExportHtml, whose result becomes the
 * exit status. Options and operands may come in any order, so the operands are collected first and
 * counted only once the mode is known. Help and version requests are answered as soon as they are
 * met, before those checks. The streams are passed in as parameters, and main alone binds them to
 * standard output and standard error.
 */
#include <cerrno>
#include <iostream>
#include <string>
#include <vector>

#include "console/runerror.h"
#include "console/visible.h"
#include "exporter/helpfile.h"
#include "exporter/site.h"
#include "exporter/textexport.h"

namespace {

// Printed whole on standard output for --help; BadCommandLine has its own short form for standard
// error. The exit statuses told here must agree with ExportStatus.
const char* const UsageText =
    "Usage: quenexport --text STEM [TOPIC]\n"
    "       quenexport --html STEM DIR\n"
    "Publishes the help file STEM.Hlp, through its topic index STEM.Hdx, outside the\n"
    "terminal: as plain text, or as a static web site.\n"
    "\n"
    "  --text STEM TOPIC  write the page of TOPIC to standard output as UTF-8 text,\n"
    "                     its lines as the page view shows them, without the frame\n"
    "  --text STEM        every topic in the menu's order, each after its name on a\n"
    "                     line of its own, a form feed line between two topics\n"
    "  --html STEM DIR    write a web site into DIR (made when missing): index.html\n"
    "                     with the topic menu and a search field, a page for each\n"
    "                     topic, the pictures and animations its links name (copied\n"
    "                     from the picture directory of Quendrix.QX), and a site of\n"
    "                     each other help file a link reaches, in DIR/help-NAME\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n"
    "\n"
    "STEM names the help file as it does for quendrix: a path, a trailing .Hlp or\n"
    ".Hdx; STEM#TOPIC names a topic too. TOPIC is found as quendrix 'STEM#TOPIC'\n"
    "finds it: the name in any case, else the first name it starts. Files in DIR\n"
    "that quenexport does not write are left alone; each file it writes is\n"
    "replaced whole. Reads the settings file Quendrix.QX in the current directory,\n"
    "if there is one; writes nothing but the output.\n"
    "\n"
    "Exit status: 0 done, 1 a picture, animation or help file that a link names is\n"
    "missing (told on standard error, a note on the page in its place), 2 the help\n"
    "file or the topic is not there, 3 a bad command line, 4 the output cannot be\n"
    "written.\n"
    "\n"
    "Manual: man quenexport; the help file format: man quenbild.\n";

const char* const VersionText = "quenexport 1.0 (Quendrix 3.3)\n";

int BadCommandLine(std::ostream& err, const std::string& why) {
  err << "quenexport: " << why << "\nUsage: quenexport --text STEM [TOPIC] | --html STEM DIR\n"
      << "Try 'quenexport --help'.\n";
  return ExportBadCommandLine;
}

// Output is buffered, so a full disk or closed pipe may show only at the flush; its result decides
// the status.
int Answer(std::ostream& out, std::ostream& err, const char* text) {
  // Cleared so that Reason adds nothing, rather than a stale error, when the stream fails without
  // setting errno.
  errno = 0;
  out << text;
  if (out.flush()) return ExportDone;
  err << ExportProgram << "cannot write" << Reason(errno) << "\n";
  return ExportCannotWrite;
}

int ExporterMain(int argc, char** argv, std::ostream& out, std::ostream& err) {
  std::string mode;
  std::vector<std::string> operands;
  bool optionsEnd = false;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    // A lone "-" and an empty word are operands, not options. After "--" a word such as "-x" is
    // one too, which allows a STEM that starts with a dash.
    if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
    } else if (arg == "--") {
      optionsEnd = true;
    } else if (arg == "-h" || arg == "--help") {
      return Answer(out, err, UsageText);
    } else if (arg == "-V" || arg == "--version") {
      return Answer(out, err, VersionText);
    } else if (arg == "--text" || arg == "--html") {
      // Repeating the same mode is refused as well, since only an empty mode may be set.
      if (!mode.empty()) return BadCommandLine(err, "give one of --text and --html");
      mode = arg;
    } else {
      return BadCommandLine(err, "unknown option '" + Visible(arg) + "'");
    }
  }
  if (mode.empty()) return BadCommandLine(err, "give --text or --html");
  if (mode == "--text") {
    if (operands.empty() || operands.size() > 2) return BadCommandLine(err, "--text takes STEM and an optional TOPIC");
    // Null tells ExportText that no TOPIC was given, which differs from an empty one. The pointer
    // is into operands, which outlives the call.
    return ExportText(operands[0], operands.size() == 2 ? operands[1].c_str() : nullptr, out, err);
  }
  if (operands.size() != 2) return BadCommandLine(err, "--html takes STEM and DIR");
  // An empty word, such as an unset variable, must not mean the current directory.
  if (operands[1].empty()) return BadCommandLine(err, "DIR is empty");
  // The site goes to files and ExportHtml gets only err, so standard output stays empty in this
  // mode.
  return ExportHtml(operands[0], operands[1], err);
}

}  // namespace

int main(int argc, char** argv) {
  // No console is started: the exporter writes files and plain text and needs no terminal.
  InstallOutOfMemoryStop();
  // Must come before the first output on the standard streams. From here on they are not kept in
  // step with C stdio, so mixing in printf could put output out of order.
  std::ios::sync_with_stdio(false);
  return ExporterMain(argc, argv, std::cout, std::cerr);
}
