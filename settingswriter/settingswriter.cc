/*
 * Changes single fields of the viewer's settings record from command-line options. The arguments
 * are first collected and checked in full, then the record is read over the defaults, the given
 * fields are set in it, and the whole record is written back and shown. A field is known
 * throughout by its index, which links its option and label in Fields, its member in WithField and
 * its value in the list of given ones.
 */
#include "settingswriter/settingswriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "console/visible.h"
#include "shared/dospath.h"
#include "shared/fileerror.h"
#include "shared/openfile.h"
#include "shared/settings.h"
#include "shared/settingsfile.h"

namespace {

const char* const UsageText =
    "Usage: quendrix-settings [OPTION]...\n"
    "Sets the picture directory and the two programs of the Quendrix viewer in its\n"
    "settings file Quendrix.QX in the current directory, as the set-up screen\n"
    "(Alt-S in the topic menu) does. Fields not given keep their values; a new file\n"
    "starts from the viewer's defaults. With no field given, shows the six fields.\n"
    "\n"
    "  --picture-dir=DIR       directory of the pictures, the animations and the\n"
    "                          programs; \"\\\" and \"/\" both separate (80 characters)\n"
    "  --gif-viewer=PROGRAM    the picture viewer: a file in the picture directory,\n"
    "                          else a program on PATH (12)\n"
    "  --gif-param=TEXT        put after the picture's file name (10); the default\n"
    "                          /R is VPIC's: --gif-param= for another viewer\n"
    "  --anim-program=PROGRAM  the animation player, found as the viewer is (12)\n"
    "  --anim-extension=EXT    put after an animation's name for its file (5)\n"
    "  --anim-param=TEXT       put after the animation's file name (10)\n"
    "  -h, --help              show this help and exit\n"
    "  -V, --version           show the version and exit\n"
    "\n"
    "A value may also follow its option as the next word (--gif-viewer chafa).\n"
    "While the GIF viewer is the default VPIC.EXE and no such program is found,\n"
    "the viewer shows pictures with chafa, timg or img2txt from PATH.\n"
    "\n"
    "Exit status: 0 done, 1 a bad command line, 2 the settings file cannot be read\n"
    "or written.\n"
    "\n"
    "Manual: man quendrix-settings.\n";

// One settable field as the user meets it: the option that sets it and the label it is shown
// under.
struct Field {
  const char* option;
  const char* label;  // as the set-up screen labels it
};
constexpr int FieldCount = 6;
// The position here is the field's index, so a change of order needs the same change in the switch
// of WithField.
constexpr Field Fields[FieldCount] = {
    {"--picture-dir", "Program / Picture Directory"}, {"--gif-viewer", "Program Name Of GIF Viewer"},
    {"--gif-param", "GIF Viewer Optional Param"},     {"--anim-program", "Program Name of Animator"},
    {"--anim-extension", "Animation Data Extension"}, {"--anim-param", "Animation Optional Param"},
};

// visit(field) for field i of the record s, in the order of Fields.
template <typename Settings, typename Visit>
auto WithField(Settings& s, int i, Visit visit) {
  // The return type is deduced, so visit must give the same type for all six fields. The last
  // field is the default branch, which makes every index outside 0 to 4 mean AnimParam.
  switch (i) {
    case 0: return visit(s.PictureDir);
    case 1: return visit(s.GifViewer);
    case 2: return visit(s.GifParam);
    case 3: return visit(s.AnimProgram);
    case 4: return visit(s.AnimExtension);
    default: return visit(s.AnimParam);
  }
}

std::string FieldText(const ViewerSettings& s, int i) {
  return WithField(s, i, [](const auto& field) { return field.Str(); });
}

int FieldCapacity(int i) {
  // The record only serves to reach the field's type; its contents are not looked at.
  const ViewerSettings none;
  return WithField(none, i, [](const auto& field) { return field.Capacity; });
}

void SetField(ViewerSettings& s, int i, std::string_view text) {
  WithField(s, i, [text](auto& field) { field.Set(text); });
}

// The six fields, each shown as a name given on the command line is: a "\" stays, UTF-8 shows as itself.
void ShowFields(const ViewerSettings& s, std::ostream& out) {
  for (int i = 0; i < FieldCount; i++) {
    out << "  " << Fields[i].label << ": " << Visible(FieldText(s, i)) << "\n";
  }
}

std::string Why(const FileError& failure) {
  switch (failure.number) {
    case 2: return "no such file";
    case 3: return "a directory of its path is missing";
    case 5: return "access denied";
    case 100: return "it is shorter than its 625-byte record (remove it to start from the defaults)";
    case 101: return "the write failed";
    // A number without a text of its own is shown as it is: 7 gives "error 7".
    default: return "error " + std::to_string(failure.number);
  }
}

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  // The result is empty when getcwd fails, for instance because the path does not fit the buffer.
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// Reads the settings file over s, or leaves the defaults where there is none; exists tells which.
FileError ReadSettings(ViewerSettings& s, bool& exists) {
  // The defaults go in first, so s is filled even when there is no file to read.
  s = DefaultSettings(CurrentDirectory());
  exists = false;
  int fd = OpenRegularFile(SettingsFileName, O_RDONLY);
  // A missing file is no failure: the caller gets the defaults with exists still false. Other
  // errors of the open are reported.
  if (fd < 0) return errno == ENOENT ? FileError{} : ErrnoFileError(errno, "open", SettingsFileName);
  exists = true;
  return ReadSettingsRecord(fd, s);
}

}  // namespace

int SettingsWriterMain(int argc, char** argv, std::ostream& out, std::ostream& err) {
  // An optional tells a field that was not given from one given as empty, which is to be cleared.
  std::optional<std::string> given[FieldCount];
  bool anyGiven = false;
  for (int a = 1; a < argc; a++) {
    std::string arg = argv[a];
    // Help and version answer as soon as they are reached. Fields given before them are dropped
    // unwritten, but a mistake before them has already ended the run with 1.
    if (arg == "-h" || arg == "--help") {
      out << UsageText;
      return 0;
    }
    if (arg == "-V" || arg == "--version") {
      out << "quendrix-settings 1.0 (Quendrix 3.3)\n";
      return 0;
    }
    int field = -1;
    std::string value;
    for (int i = 0; i < FieldCount && field < 0; i++) {
      std::string_view option = Fields[i].option;
      // The bare option takes the next word whatever it looks like, so --gif-param --clear sets
      // the value "--clear". Stepping a past that word keeps it from being read as an option
      // itself.
      if (arg == option) {
        if (a + 1 >= argc) {
          err << "quendrix-settings: " << option << " needs a value\nTry 'quendrix-settings --help'.\n";
          return 1;
        }
        field = i;
        value = argv[++a];
      } else if (arg.size() > option.size() && arg.compare(0, option.size(), option) == 0 &&
                 arg[option.size()] == '=') {
        // The "=" must come right after the option's name, so --gif-viewers=x does not pass for
        // --gif-viewer. With --gif-param=/x the "=" is at index 11 and the value starts at 12;
        // with nothing after the "=" the value is empty.
        field = i;
        value = arg.substr(option.size() + 1);
      }
    }
    if (field < 0) {
      // A lone "-" counts as a word, not as an option.
      err << "quendrix-settings: " << (arg.size() > 1 && arg[0] == '-' ? "unknown option '" : "unexpected word '")
          << Visible(arg) << "'\nTry 'quendrix-settings --help'.\n";
      return 1;
    }
    // The length is in bytes, so a UTF-8 letter such as "ü" takes two of the field's places.
    if (value.size() > size_t(FieldCapacity(field))) {
      err << "quendrix-settings: " << Fields[field].option << " \"" << Visible(value) << "\" is longer than "
          << FieldCapacity(field) << " characters, which the settings file holds\n";
      return 1;
    }
    // An option given twice keeps its last value.
    given[field] = value;
    anyGiven = true;
  }

  ViewerSettings s;
  bool exists = false;
  // The record is read before any write, since the fields not given must go back as they were; a
  // file that cannot be read therefore ends the run untouched.
  if (FileError failure = ReadSettings(s, exists)) {
    err << "quendrix-settings: cannot read " << SettingsFileName << ": " << Why(failure) << "\n";
    return 2;
  }
  if (!anyGiven) {
    out << (exists ? std::string(SettingsFileName) + " holds:\n"
                   : "No " + std::string(SettingsFileName) + " here; the viewer would make one with:\n");
    ShowFields(s, out);
    return 0;
  }
  for (int i = 0; i < FieldCount; i++) {
    // Bytes as given: a directory's name is the system's, whatever the set-up screen shows of it.
    if (given[i]) SetField(s, i, *given[i]);
  }
  struct stat after;
  bool afterKnown = false;
  if (FileError failure = WriteSettingsFile(s, after, afterKnown)) {
    err << "quendrix-settings: cannot write " << SettingsFileName << ": " << Why(failure) << "\n";
    return 2;
  }
  out << "quendrix-settings: wrote " << Visible(FindDosName(SettingsFileName)) << ":\n";
  ShowFields(s, out);
  // The warning rests on the file's status as the write reported it, so it is left out when that
  // is not known. The settings are written by then, and the exit status stays 0.
  if (afterKnown) {
    if (SettingsTrust trust = TrustOf(after, getuid()); trust != SettingsTrust::Own) {
      err << "quendrix-settings: warning: " << DistrustReason(trust)
          << ", so the viewer starts no picture or animation program by it\n";
    }
  }
  return 0;
}
