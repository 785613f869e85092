#include "viewer/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include "console/platform.h"
#include "viewer/directory.h"
#include "console/runerror.h"
#include "shared/dospath.h"
#include "shared/openfile.h"
#include "shared/replacefile.h"

ViewerSettings Settings;
SettingsTrust SettingsFileTrust = SettingsTrust::Own;

SettingsTrust TrustOf(const struct stat& st, uid_t reader) {
  if (st.st_uid != reader && st.st_uid != 0) return SettingsTrust::OtherOwner;
  if (st.st_mode & S_IWOTH) return SettingsTrust::OthersMayWrite;
  return SettingsTrust::Own;
}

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
  uint8_t record[SettingsBytes];
  EncodeSettings(s, record);
  // A failed save leaves the previous settings whole.
  if (FileError failure = ReplaceFile(SettingsFileName, record, sizeof record, true)) RunError(failure.number, failure.where);
  // The saved file is the reader's own: theirs, and writable by no one else. Where that cannot
  // be had (a file written in place, owned by someone else), its programs stay unstarted.
  std::string saved = FindDosName(SettingsFileName);
  struct stat st;
  if (stat(saved.c_str(), &st) != 0) return;
  if (st.st_uid != getuid() && chown(saved.c_str(), getuid(), getgid()) == 0) st.st_uid = getuid();
  if ((st.st_mode & S_IWOTH) && chmod(saved.c_str(), st.st_mode & 07777 & ~S_IWOTH) == 0) st.st_mode &= ~S_IWOTH;
  SettingsFileTrust = TrustOf(st, getuid());
}
