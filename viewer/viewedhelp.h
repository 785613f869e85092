// What every screen of the viewer is given: the help being viewed and the level it is shown at.
#pragma once

#include <cstdint>
#include <string>

#include "shared/topic.h"

struct ViewedHelp {
  const TopicTable* table = nullptr;  // the topics loaded from the index, slots 1 to count
  uint16_t count = 0;
  std::string stem;           // the help file's stem: stem + ".Hlp" is read
  uint8_t* buffer = nullptr;  // HelpTextBufferSize bytes through which the help source is read
  uint8_t level = 0;          // of the screen: 0 the topic menu, 1 the first page over it
};

// The same help a level deeper, for the screen opened over this one.
inline ViewedHelp OneLevelDeeper(const ViewedHelp& help) {
  ViewedHelp deeper = help;
  deeper.level = uint8_t(help.level + 1);
  return deeper;
}
