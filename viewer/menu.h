// The topic menu, the viewer's main loop.
#pragma once

#include <cstdint>
#include <string>

#include "shared/topic.h"
#include "viewer/viewedhelp.h"

// Writes slots first .. first + rows - 1 centred on rows 11 .. 10 + rows.
void DrawTopicRows(const TopicTable& table, uint16_t first, uint16_t rows);
// Draws the menu and runs its key loop until Esc or F10; help's level is 0.
void RunTopicMenu(const ViewedHelp& help);
