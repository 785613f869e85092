// The related-items window and the external programs it starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/topic.h"
#include "shared/links.h"

// The command tail split on blanks into arguments, as the child program receives them.
std::vector<std::string> SplitCommandTail(const std::string& tail);

// Lists the related items until Esc and acts on Enter; gives the screen back as it was.
void ShowRelatedItems(const TopicTable& table, uint16_t count, const RelatedList& list,
                      const std::string& helpStem, uint8_t* helpTextBuffer, uint8_t level);
