// The set-up screen for the external programs.
#pragma once

#include "viewer/settings.h"

// Edits the six program settings until F10, then saves them; gives the screen back as it was.
void SetupScreen(ViewerSettings& settings);
