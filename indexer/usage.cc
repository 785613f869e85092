/*
 * Holds the two fixed texts of quenbild as views of string literals, which last for the whole run.
 * The include is needed: without the extern declarations these constants would be local to this
 * file and could not be linked from main.
 */
#include "indexer/usage.h"

// Neighbouring literals join into one, so each line needs its own "\n". The limits 12 and 512 are
// typed out, so a change of HelpStemLength or MaxTopics must be repeated here.
const std::string_view BuilderUsage =
    "Usage: quenbild [STEM]\n"
    "Builds the topic index STEM.Hdx of the help source STEM.Hlp, which quendrix\n"
    "needs to show it: every line that starts with \"#\" starts a topic, named by\n"
    "the line from its third character. The first 512 topics are sorted by name and\n"
    "written. Run it again after every change of STEM.Hlp.\n"
    "\n"
    "STEM is the help source's name without \".Hlp\", case as typed, cut to 12\n"
    "characters; a directory in it (\"/\" or \"\\\") is where both files are.\n"
    "Without STEM, or with more than one parameter, quenbild asks for it (at most 8\n"
    "characters); without a terminal it reads it from the first line of standard\n"
    "input: echo Demo | quenbild\n"
    "\n"
    "Files:\n"
    "  STEM.Hlp  the help source (read)\n"
    "  STEM.Hdx  the topic index (written whole, replacing the old one)\n"
    "\n"
    "Exit status: 0 the index was written, 1 STEM.Hlp does not exist; a failed\n"
    "read or write ends with \"Runtime error N at WHERE.\" and exit status N\n"
    "(2, 3, 5, 100, 101, 203), the old index left as it was.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Manual: man quenbild (the help file format); checking a help file: man quencheck.\n";

const std::string_view BuilderVersion = "quenbild (Quendrix) 3.3\n";
