// The topic index: 35-byte TopicEntry records sorted by name, and the
// TopicTable the programs hold them in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/fileerror.h"
#include "shared/pstring.h"

constexpr int TopicNameLength = 30;
constexpr int TopicEntryBytes = 35;
constexpr int MaxTopics = 512;

struct TopicEntry {
  PString<TopicNameLength> Name;  // always 30 characters filled with spaces when the builder writes it
  int32_t LineNo = 0;             // 1-based line of the topic's header in the help source
};

// 512 slots numbered 1 to 512 (slot 0 unused); each entry lives in a block of its own.
struct TopicTable {
  TopicEntry* slot[MaxTopics + 1] = {};
};

// Encodes entry as its 35 bytes: length byte, 30 name bytes, LineNo little-endian.
void EncodeTopicEntry(const TopicEntry& entry, uint8_t out[TopicEntryBytes]);
// Decodes 35 bytes; a length byte above 30 is read as a name of its 30 bytes.
TopicEntry DecodeTopicEntry(const uint8_t in[TopicEntryBytes]);

// The entry's name as a view of its characters.
inline std::string_view NameOf(const TopicEntry& entry) {
  return std::string_view(reinterpret_cast<const char*>(entry.Name.b + 1), size_t(entry.Name.Length()));
}

// name without the spaces that end it (topic names and link words are filled up with them).
inline std::string_view WithoutFilling(std::string_view name) {
  size_t n = name.size();
  while (n > 0 && name[n - 1] == ' ') n--;
  return name.substr(0, n);
}

// Byte-wise unsigned comparison over the shorter length, then the shorter first: <0, 0 or >0.
int CompareStrings(std::string_view a, std::string_view b);

// name cut to 30 characters and filled with spaces to exactly 30.
std::string PadTopicName(std::string_view name);

// Loads stem + ".Hdx" (a regular file, see OpenRegularFile) into slots 1 to loaded (at most 512 kept); on a failure
// (100 for a short last record) the slots read so far stay in table, loaded saying how many.
[[nodiscard]] FileError LoadTopicIndex(const std::string& stem, TopicTable& table, uint16_t& loaded);
// The slot (1 to count) whose Name equals the first 30 characters of key, by binary search; 0 when none.
uint16_t FindTopic(const TopicTable& table, std::string_view key, uint16_t count);
// Releases slots count down to 1.
void FreeTopicTable(TopicTable& table, uint16_t count);
