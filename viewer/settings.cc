#include "viewer/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "console/platform.h"
#include "console/runerror.h"
#include "shared/replacefile.h"

ViewerSettings Settings;

ViewerSettings DefaultSettings() { return DefaultSettings(GetDir()); }

void LoadSettings(ViewerSettings& s) {
  s = DefaultSettings();
  int fd = open(SettingsFileName, O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    fd = open(SettingsFileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) RunError(ErrnoFileError(errno, "create", SettingsFileName));
    uint8_t record[SettingsBytes];
    EncodeSettings(s, record);
    bool written = WriteAll(fd, record, sizeof record);
    bool closed = close(fd) == 0;
    if (!written || !closed) {
      // A short new file would stop every later start with a read error.
      unlink(SettingsFileName);
      RunError(MakeFileError(101, "write", SettingsFileName));
    }
    return;
  }
  if (FileError failure = ReadSettingsRecord(fd, s)) RunError(failure);
}

void SaveSettings(const ViewerSettings& s) {
  uint8_t record[SettingsBytes];
  EncodeSettings(s, record);
  // A failed save leaves the previous settings whole.
  if (FileError failure = ReplaceFile(SettingsFileName, record, sizeof record, true)) RunError(failure);
}
