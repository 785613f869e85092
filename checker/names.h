// The names quencheck meets in a help source, topic names and "@" link words of 30 characters,
// in a table of open addressing: what each name is known to be, and the line of its first header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "shared/topic.h"

// A topic name or "@" link word as looked up: 30 characters, filled with spaces.
using TopicName = std::array<char, TopicNameLength>;

inline std::string_view View(const TopicName& name) { return std::string_view(name.data(), name.size()); }
// The first 30 characters of padded, filled with spaces to 30.
TopicName NameOf(std::string_view padded);

// Names are looked up by the hundred thousand, most of them link words that PutLinkWord has just
// written, as characters 0 to 15 and then 14 to 29. They are read in pieces that each lie within
// what one of those writes left (0 to 13, 14 to 29), so that the reads are served from the writes.
// A name is 30 bytes: four pieces of eight (at 0, 6, 14 and 22), mixed side by side.
inline size_t HashName(const char* word) {
  auto piece = [word](int at) {
    uint64_t x;
    std::memcpy(&x, word + at, 8);
    return x;
  };
  static_assert(TopicNameLength == 30, "a name is read as the pieces at 0, 6, 14 and 22");
  uint64_t h = (piece(0) * 0x9E3779B97F4A7C15u) ^ (piece(6) * 0xC2B2AE3D27D4EB4Fu) ^ (piece(14) * 0x165667B19E3779F9u) ^
               (piece(22) * 0xD6E8FEB86659FD93u);
  h = (h ^ (h >> 29)) * 0x9E3779B97F4A7C15u;
  return size_t(h ^ (h >> 32));
}

// Whether two names (30 characters) are the same.
inline bool SameName(const char* a, const char* b) { return std::memcmp(a, b, TopicNameLength) == 0; }

// The names met so far: of every one of the first 512 topics, of the topics past them up to
// DroppedNamesKept, and of "@" links that name no topic met yet, up to LinkedNamesKept.
enum NameState : uint8_t { LinkedName, IndexedName, DroppedName };
struct NameEntry {
  TopicName name;
  long firstLine = 0;  // its first header
  NameState state = LinkedName;
};
constexpr size_t DroppedNamesKept = 65536;
constexpr size_t LinkedNamesKept = 65536;

struct NameTable {
  std::vector<NameEntry> entries;
  std::vector<uint32_t> slots;  // open addressing on HashName: entry number + 1, 0 when free
  size_t dropped = 0;           // entries of topics past the first 512
  size_t linked = 0;            // entries ever made for links
  bool full = false;            // names of topics past the first 512 were left out
};

// The number of name's entry (30 characters), or -1.
inline long FindName(const NameTable& table, const char* name) {
  if (table.slots.empty()) return -1;
  size_t mask = table.slots.size() - 1;
  for (size_t at = HashName(name) & mask;; at = (at + 1) & mask) {
    uint32_t slot = table.slots[at];
    if (slot == 0) return -1;
    if (SameName(table.entries[slot - 1].name.data(), name)) return long(slot - 1);
  }
}

// Adds an entry for name, which has none, and returns its number.
long AddName(NameTable& table, const TopicName& name, long line, NameState state);
