#include "viewer/settings.h"

#include <fcntl.h>

#include "console/platform.h"
#include "console/runerror.h"
#include "shared/openfile.h"
#include "shared/replacefile.h"

ViewerSettings Settings;

ViewerSettings DefaultSettings() { return DefaultSettings(GetDir()); }

void LoadSettings(ViewerSettings& s) {
  s = DefaultSettings();
  int fd = OpenRegularFile(SettingsFileName, O_RDWR);
  if (fd >= 0) {
    if (FileError failure = ReadSettingsRecord(fd, s)) RunError(failure);
    return;
  }
  // Made as a save makes it, so a failure leaves no short file that would stop every later start.
  SaveSettings(s);
}

void SaveSettings(const ViewerSettings& s) {
  uint8_t record[SettingsBytes];
  EncodeSettings(s, record);
  // A failed save leaves the previous settings whole.
  if (FileError failure = ReplaceFile(SettingsFileName, record, sizeof record, true)) RunError(failure);
}
