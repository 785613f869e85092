// The page view: one topic's page with a cursor, word lookup and nesting.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/pstring.h"
#include "shared/topic.h"

constexpr int MaxViewLevel = 8;

// Shows the topic at position base + offset - 1 at level, until Esc; gives the screen back as it was.
void ShowTopicPage(const TopicTable& table, uint16_t count, uint16_t base, uint16_t offset,
                   const std::string& helpStem, uint8_t* helpTextBuffer, uint8_t level);
// Looks up the word at start of line and opens its page at level + 1, or sounds the bell.
void LookUpWordAtCursor(const PString<80>& line, int start, const TopicTable& table, uint16_t count,
                        const std::string& helpStem, uint8_t* helpTextBuffer, uint8_t level);
