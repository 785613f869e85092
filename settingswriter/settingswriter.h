// quendrix-settings: the picture directory and the two programs of the viewer's settings file
// set from the shell, written as the set-up screen's save writes them.
#pragma once

#include <iosfwd>

// The program: quendrix-settings [--FIELD=VALUE]... | --help | --version. Changes the fields given
// in Quendrix.QX of the current directory (a new file starts from the defaults) and writes the
// whole record back; with no field given, shows the six fields. Reports to out, complaints to
// err; returns 0, 1 for a bad command line, 2 when the file cannot be read or written.
int SettingsWriterMain(int argc, char** argv, std::ostream& out, std::ostream& err);
