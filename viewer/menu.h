// The topic menu, the viewer's main loop.
#pragma once

#include <cstdint>
#include <string>

#include "shared/topic.h"
#include "viewer/viewedhelp.h"

// Writes slots first .. first + rows - 1 centred on rows 11 .. 10 + rows.
void DrawTopicRows(const TopicTable& table, uint16_t first, uint16_t rows);
// Where the menu starts: the selection on slot (1 to count, scrolled into view), that topic's page
// opened over the menu at once as by Enter, or the bell once the menu is drawn.
struct MenuStart {
  uint16_t slot = 1;
  bool open = false;
  bool bell = false;
};

// Draws the menu and runs its key loop until Esc or F10; help's level is 0.
void RunTopicMenu(const ViewedHelp& help, const MenuStart& start = {});
