// The viewer's settings: the record of "Quendrix.QX", loaded at start and saved by the set-up screen.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include "shared/settings.h"
#include "shared/settingsfile.h"

// The program's one settings record, alive for the whole run.
extern ViewerSettings Settings;

// Whether the settings file may choose the programs the viewer starts: only one the reader
// wrote may (as ssh takes its configuration).
enum class SettingsTrust : uint8_t {
  Own,             // the reader's, or root's, and only its owner may write it
  OtherOwner,      // another user's
  OthersMayWrite,  // writable by every user
  GroupMayWrite,   // writable by a group that users other than its owner may be in
};
// The trust of the settings file as loaded at start or last saved.
extern SettingsTrust SettingsFileTrust;
// The trust of a file of st's owner, group and mode for the user reader; groupIsOwnersAlone
// tells whether a group may hold no user but a file's owner.
SettingsTrust TrustOf(const struct stat& st, uid_t reader,
                      bool (*groupIsOwnersAlone)(gid_t gid, uid_t owner) = GroupIsOwnersAlone);

// The record of a newly created file in the current directory.
ViewerSettings DefaultSettings();
// Reads "Quendrix.QX" over the defaults, or when it cannot be opened for reading and writing,
// writes the defaults to it as SaveSettings does; failures stop the program.
void LoadSettings(ViewerSettings& s);
// Writes the whole record to "Quendrix.QX" with ReplaceFile.
void SaveSettings(const ViewerSettings& s);
