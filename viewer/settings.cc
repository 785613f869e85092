#include "viewer/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include "console/platform.h"
#include "viewer/directory.h"
#include "console/runerror.h"
#include "shared/openfile.h"

ViewerSettings Settings;
SettingsTrust SettingsFileTrust = SettingsTrust::Own;

ViewerSettings DefaultSettings() { return DefaultSettings(GetDir()); }

void LoadSettings(ViewerSettings& s) {
  s = DefaultSettings();
  SettingsFileTrust = SettingsTrust::Own;
  int fd = OpenRegularFile(SettingsFileName, O_RDWR);
  if (fd >= 0) {
    // Taken from the file that was opened, so a file put in its place later cannot count.
    struct stat st;
    if (fstat(fd, &st) == 0) SettingsFileTrust = TrustOf(st, getuid());
    if (FileError failure = ReadSettingsRecord(fd, s)) RunError(failure.number, failure.where);
    return;
  }
  // Made as a save makes it, so a failure leaves no short file that would stop every later start.
  SaveSettings(s);
}

void SaveSettings(const ViewerSettings& s) {
  struct stat st;
  bool known = false;
  if (FileError failure = WriteSettingsFile(s, st, known)) RunError(failure.number, failure.where);
  if (known) SettingsFileTrust = TrustOf(st, getuid());
}
