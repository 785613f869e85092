// The related-items window and the external programs it starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/links.h"
#include "shared/topic.h"
#include "viewer/settings.h"
#include "viewer/viewedhelp.h"

// The line left on the normal screen when the program what ("GIF viewer", "animation
// program") could not start from the path tried: errno err says why, and elsewhere (", nor is
// it on PATH") where else it was looked for.
std::string StartFailureLine(const std::string& what, const std::string& tried, int err,
                             const std::string& elsewhere = "");
// The line left on the normal screen instead of starting what, since the settings file is not
// the reader's own (trust says why), with what would make it so.
std::string UntrustedSettingsLine(const std::string& what, SettingsTrust trust);

// Lists the related items until Esc and acts on Enter; gives the screen back as it was.
void ShowRelatedItems(const ViewedHelp& help, const RelatedList& list);
