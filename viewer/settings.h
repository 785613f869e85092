// The viewer's settings: the record of "Quendrix.QX", loaded at start and saved by the set-up screen.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include "shared/settings.h"
#include "shared/settingsfile.h"

// The program's one settings record, alive for the whole run.
extern ViewerSettings Settings;

// The trust of the settings file as loaded at start or last saved.
extern SettingsTrust SettingsFileTrust;

// The record of a newly created file in the current directory.
ViewerSettings DefaultSettings();
// Reads "Quendrix.QX" over the defaults, or when it cannot be opened for reading and writing,
// writes the defaults to it as SaveSettings does; failures stop the program.
void LoadSettings(ViewerSettings& s);
// Writes the whole record to "Quendrix.QX" with ReplaceFile.
void SaveSettings(const ViewerSettings& s);
