#include "shared/settingsfile.h"

#include <grp.h>
#include <pwd.h>

#include <string>

#include "shared/replacefile.h"

bool GroupIsOwnersAlone(gid_t gid, uid_t owner) {
  const passwd* user = getpwuid(owner);
  if (user == nullptr || user->pw_gid != gid) return false;
  const std::string name = user->pw_name;
  const group* g = getgrgid(gid);
  if (g == nullptr) return false;
  for (char** member = g->gr_mem; *member; member++) {
    if (name != *member) return false;
  }
  // Nor may it be the group another user starts in.
  bool alone = true;
  setpwent();
  while (const passwd* other = getpwent()) {
    if (other->pw_gid == gid && other->pw_uid != owner) {
      alone = false;
      break;
    }
  }
  endpwent();
  return alone;
}

mode_t SettingsBitsToClear(const struct stat& st) {
  if (!(st.st_mode & S_IWGRP) || GroupIsOwnersAlone(st.st_gid, st.st_uid)) return S_IWOTH;
  return S_IWOTH | S_IWGRP;
}

FileError WriteSettingsFile(const ViewerSettings& s, struct stat& after, bool& afterKnown) {
  afterKnown = false;
  uint8_t record[SettingsBytes];
  EncodeSettings(s, record);
  // A failed save leaves the previous settings whole. Where the file cannot be made the writer's
  // own (one written in place, owned by someone else), the viewer starts none of its programs.
  if (FileError failure = ReplaceFile(SettingsFileName, record, sizeof record, true, SettingsBitsToClear, &after)) {
    return failure;
  }
  afterKnown = true;
  return {};
}
