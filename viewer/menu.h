// The topic menu, the viewer's main loop.
#pragma once

#include <cstdint>
#include <string>

#include "shared/topic.h"

// Writes slots first .. first + rows - 1 centred on rows 11 .. 10 + rows.
void DrawTopicRows(const TopicTable& table, uint16_t first, uint16_t rows);
// Draws the menu and runs its key loop until Esc or F10.
void RunTopicMenu(const TopicTable& table, uint16_t count, const std::string& helpStem, uint8_t* helpTextBuffer);
