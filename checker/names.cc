/*
 * Makes fixed-length names and enters them in the hash table that FindName searches. AddName does
 * not look for an equal name, so the caller must know that there is none.
 */
#include "checker/names.h"

#include <algorithm>

TopicName NameOf(std::string_view padded) {
  TopicName name;
  name.fill(' ');
  std::memcpy(name.data(), padded.data(), std::min(padded.size(), name.size()));
  return name;
}

long AddName(NameTable& table, const TopicName& name, long line, NameState state) {
  if (table.entries.size() * 2 >= table.slots.size()) {
    // At most half full, so that a search soon meets a free slot.
    std::vector<uint32_t> slots(std::max(size_t(1024), table.slots.size() * 2), 0);
    // Sizes start at 1024 and double, so they stay powers of two and the mask works as a
    // remainder: 1030 & 1023 is 6.
    size_t mask = slots.size() - 1;
    for (size_t id = 0; id < table.entries.size(); ++id) {
      size_t at = HashName(table.entries[id].name.data()) & mask;
      while (slots[at]) at = (at + 1) & mask;
      // Entries do not move when the slots grow, so entry numbers returned earlier stay valid.
      slots[at] = uint32_t(id + 1);
    }
    table.slots.swap(slots);
  }
  size_t mask = table.slots.size() - 1;
  size_t at = HashName(name.data()) & mask;
  while (table.slots[at]) at = (at + 1) & mask;
  table.entries.push_back(NameEntry{name, line, state});
  table.slots[at] = uint32_t(table.entries.size());
  return long(table.entries.size() - 1);
}
