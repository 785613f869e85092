/*
 * Runs the checker from the command line: reads the options, resolves the one name given, streams
 * the findings to standard output and returns the exit status. CheckHelpFile hands findings one by
 * one to a callback, which raises the exit code and adds lines to a shared buffer. Complaints
 * about a name not found or findings lost go to standard error only once the report is flushed. A
 * report that cannot be written or is not whole gives 4 in place of the code its findings add up
 * to.
 */
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "checker/check.h"
#include "checker/findings.h"
#include "console/runerror.h"
#include "console/visible.h"
#include "shared/dospath.h"
#include "shared/settings.h"

namespace {

const char* const UsageText =
    "Usage: quencheck [--quiet] STEM\n"
    "Checks the help source STEM.Hlp, its index STEM.Hdx and the pictures, animations\n"
    "and help files its links name, and reports what readers would run into, one\n"
    "finding a line: FILE:LINE: error|warning|note: TEXT.\n"
    "\n"
    "STEM names the help file as it does for quendrix and quenbild: a path, a\n"
    "trailing .Hlp or .Hdx and a #TOPIC after it are taken as they take them (the\n"
    "topic itself is not checked); a note first names the files found when they\n"
    "are not the first 12 characters of STEM.\n"
    "\n"
    "  -q, --quiet    report errors only\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Reads STEM.Hlp, STEM.Hdx and the viewer's settings file Quendrix.QX in the\n"
    "current directory (where there is none, the defaults the viewer makes it\n"
    "with), and looks for the files the links name; writes nothing.\n"
    "\n"
    "Exit status: 0 no warning or error, 1 warnings, 2 errors, 3 a bad command line,\n"
    "4 a report that could not be written or put together whole.\n"
    "\n"
    "Manual: man quencheck; the help file format: man quenbild.\n";

// Flushes out; false, with a complaint to err, when what was written to it did not all get there.
bool Written(std::ostream& out, std::ostream& err) {
  // The flush can fail just because an earlier write left the stream bad, without setting errno;
  // clearing it first keeps an unrelated old reason out of the complaint.
  errno = 0;
  if (out.flush()) return true;
  err << "quencheck: cannot write the report" << (errno ? std::string(": ") + std::strerror(errno) : "") << "\n";
  return false;
}

// The program: quencheck [--quiet] [--help] [--version] STEM; findings to out, complaints to err.
int CheckerMain(int argc, char** argv, std::ostream& out, std::ostream& err) {
  bool quiet = false;
  bool optionsEnd = false;
  std::vector<std::string> stems;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A lone "-" is too short to be an option and counts as a stem, as does everything after "--".
    if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        optionsEnd = true;
      } else if (arg == "-q" || arg == "--quiet") {
        quiet = true;
      } else if (arg == "-h" || arg == "--help") {
        // Help and version end the run at once, so the order of arguments matters: "-h --bad"
        // prints the usage, "--bad -h" returns 3.
        out << UsageText;
        return Written(out, err) ? 0 : 4;
      } else if (arg == "-V" || arg == "--version") {
        out << "quencheck 1.0 (Quendrix 3.3)\n";
        return Written(out, err) ? 0 : 4;
      } else {
        err << "quencheck: unknown option '" << Visible(arg) << "'\nTry 'quencheck --help'.\n";
        return 3;
      }
    } else {
      stems.push_back(arg);
    }
  }
  if (stems.size() != 1) {
    err << "quencheck: " << (stems.empty() ? "no help file named" : "give one help file") << "\n"
        << "Usage: quencheck [--quiet] STEM\nTry 'quencheck --help'.\n";
    return 3;
  }
  const std::string& given = stems[0];
  const HelpFileName name = ResolveCheckedHelpFile(given);

  // Findings are put together in one buffer, written out whenever it holds a megabyte.
  std::string lines;
  int code = 0;
  const std::string& path = name.stem;
  // Made once, in the order of FindingFile, so that the callback can pick a name by f.file.
  const std::string fileNames[3] = {ShownFileName(path, SourceFile), ShownFileName(path, IndexFile),
                                    ShownFileName(path, SettingsFile)};
  // Files found otherwise than by the 12-character stem are told: the report is about them.
  if (name.found && !quiet && name.stem != HelpStemPath(given)) {
    // Finding holds only a view of this string, which must live until AppendFinding has copied it
    // into lines.
    std::string text = "the name " + Visible(given) + " names this help file and its index " + fileNames[IndexFile];
    AppendFinding(fileNames[SourceFile], Finding{SourceFile, NoteLevel, 0, text}, lines);
  }
  const bool whole = CheckHelpFile(name, [&](const Finding& f) {
    // The level counts before the quiet filter drops the line: with --quiet, warnings alone print
    // nothing but still give 1.
    code = RaiseExitCode(code, f.level);
    if (quiet && f.level != ErrorLevel) return;
    AppendFinding(fileNames[f.file], f, lines);
    // Tested after a whole line is added, so each piece ends at a line end and may be somewhat
    // over 1,048,576 bytes. A failed write stays in the stream's state until Written looks at it.
    if (lines.size() >= size_t(1) << 20) {
      out.write(lines.data(), std::streamsize(lines.size()));
      lines.clear();
    }
  });
  out.write(lines.data(), std::streamsize(lines.size()));
  if (!Written(out, err)) return 4;
  if (!name.found) {
    for (const std::string& line : NotFoundLines(name, given)) err << "quencheck: " << Visible(line) << "\n";
  }
  if (!whole) {
    err << "quencheck: findings kept in a temporary file could not be read back: the report is incomplete\n";
    return 4;
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // No console is started: the checker prints plain text and needs no terminal.
  InstallOutOfMemoryStop();
  return CheckerMain(argc, argv, std::cout, std::cerr);
}
