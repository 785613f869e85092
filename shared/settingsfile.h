// Saving the settings file so that only its owner may write it, and the rule for who else may.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include "shared/fileerror.h"
#include "shared/settings.h"

// True when no user but owner can be in group gid by the user and group files passwdFile and
// groupFile: it is the group owner starts in, no other user starts in it, and it lists no member
// but owner (a user private group). A user or group the files lack makes it false.
bool GroupIsOwnersAloneIn(const char* passwdFile, const char* groupFile, gid_t gid, uid_t owner);
// GroupIsOwnersAloneIn by the system's files, /etc/passwd and /etc/group.
bool GroupIsOwnersAlone(gid_t gid, uid_t owner);
// The bits a save takes from the settings file of status st: others' write, and the group's
// write unless the group is its owner's alone.
mode_t SettingsBitsToClear(const struct stat& st);
// Writes the whole record to SettingsFileName with ReplaceFile, writable then by no one but its
// owner where the system lets it (SettingsBitsToClear; the owner stays as it was). after is the
// status of the file written, taken through its descriptor, when afterKnown.
[[nodiscard]] FileError WriteSettingsFile(const ViewerSettings& s, struct stat& after, bool& afterKnown);
