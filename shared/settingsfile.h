// Saving the settings file so that only its owner may write it, and the rule for who else may.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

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

// Whether the settings file may choose the programs the viewer starts: only one the reader
// wrote may (as ssh takes its configuration).
enum class SettingsTrust : uint8_t {
  Own,             // the reader's, or root's, and only its owner may write it
  OtherOwner,      // another user's
  OthersMayWrite,  // writable by every user
  GroupMayWrite,   // writable by a group that users other than its owner may be in
};
// The trust of a file of st's owner, group and mode for the user reader; groupIsOwnersAlone
// tells whether a group may hold no user but a file's owner.
SettingsTrust TrustOf(const struct stat& st, uid_t reader,
                      bool (*groupIsOwnersAlone)(gid_t gid, uid_t owner) = GroupIsOwnersAlone);
// Why a settings file of that trust starts nothing, as a clause: "Quendrix.QX belongs to another user".
std::string DistrustReason(SettingsTrust trust);
