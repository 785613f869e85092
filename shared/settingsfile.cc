#include "shared/settingsfile.h"

#include <grp.h>
#include <pwd.h>

#include <cstdio>
#include <string>

#include "shared/replacefile.h"

bool GroupIsOwnersAloneIn(const char* passwdFile, const char* groupFile, gid_t gid, uid_t owner) {
  // Read from the files themselves, which the statically linked programs can do as well.
  FILE* users = std::fopen(passwdFile, "re");
  if (users == nullptr) return false;
  std::string name;
  bool ownersGroup = false;
  bool othersToo = false;
  while (const passwd* user = fgetpwent(users)) {
    if (user->pw_uid == owner && name.empty()) {
      name = user->pw_name;
      ownersGroup = user->pw_gid == gid;
    } else if (user->pw_gid == gid && user->pw_uid != owner) {
      othersToo = true;  // the group another user starts in
    }
  }
  std::fclose(users);
  if (!ownersGroup || othersToo) return false;
  FILE* groups = std::fopen(groupFile, "re");
  if (groups == nullptr) return false;
  bool found = false;
  bool alone = true;
  while (const group* g = fgetgrent(groups)) {
    if (g->gr_gid != gid) continue;
    found = true;
    for (char** member = g->gr_mem; *member; member++) {
      if (name != *member) alone = false;
    }
  }
  std::fclose(groups);
  return found && alone;
}

bool GroupIsOwnersAlone(gid_t gid, uid_t owner) { return GroupIsOwnersAloneIn("/etc/passwd", "/etc/group", gid, owner); }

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

SettingsTrust TrustOf(const struct stat& st, uid_t reader, bool (*groupIsOwnersAlone)(gid_t gid, uid_t owner)) {
  if (st.st_uid != reader && st.st_uid != 0) return SettingsTrust::OtherOwner;
  if (st.st_mode & S_IWOTH) return SettingsTrust::OthersMayWrite;
  if ((st.st_mode & S_IWGRP) && !groupIsOwnersAlone(st.st_gid, st.st_uid)) return SettingsTrust::GroupMayWrite;
  return SettingsTrust::Own;
}

std::string DistrustReason(SettingsTrust trust) {
  switch (trust) {
    case SettingsTrust::OtherOwner: return std::string(SettingsFileName) + " belongs to another user";
    case SettingsTrust::GroupMayWrite: return std::string("other users in its group may write ") + SettingsFileName;
    case SettingsTrust::OthersMayWrite: return std::string("other users may write ") + SettingsFileName;
    case SettingsTrust::Own: break;
  }
  return {};
}
