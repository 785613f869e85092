// Loads arbitrary index files (whole records) and looks up every name in them
// and a key taken from the bytes after the records: no crash, a found slot holds
// the key, and in a table sorted by name every name and key is found.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_backend.h"
#include "fuzz/fuzz_dir.h"
#include "shared/topic.h"

// A byte after the whole records with this value asks for the records to be
// repeated past the table's 512 slots.
constexpr uint8_t RepeatMarker = 0xFF;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InstallFuzzBackend();
  // A short last record is a deliberate run-time error stop; keep whole records.
  size_t whole = size - size % TopicEntryBytes;
  std::vector<uint8_t> file(data, data + whole);
  if (whole > 0 && size > whole && data[whole] == RepeatMarker) {
    while (file.size() < size_t(TopicEntryBytes) * (MaxTopics + 40)) file.insert(file.end(), data, data + whole);
  }
  static const std::string stem = FuzzPath("F");
  WriteFuzzFile(stem + ".Hdx", file.data(), file.size());
  TopicTable table;
  uint16_t count = 0;
  if (LoadTopicIndex(stem, table, count)) std::abort();
  size_t records = file.size() / TopicEntryBytes;
  if (count != (records < size_t(MaxTopics) ? records : size_t(MaxTopics))) std::abort();

  bool sorted = true;
  for (uint16_t n = 1; n <= count; n++) {
    // Each slot holds its record as encoded in the file.
    uint8_t encoded[TopicEntryBytes];
    EncodeTopicEntry(*table.slot[n], encoded);
    TopicEntry again = DecodeTopicEntry(file.data() + size_t(n - 1) * TopicEntryBytes);
    uint8_t expected[TopicEntryBytes];
    EncodeTopicEntry(again, expected);
    if (std::memcmp(encoded, expected, TopicEntryBytes) != 0) std::abort();
    if (table.slot[n]->Name.b[0] > TopicNameLength) std::abort();
    if (n > 1 && CompareStrings(table.slot[n - 1]->Name.Str(), table.slot[n]->Name.Str()) >= 0) sorted = false;
  }
  for (uint16_t n = 1; n <= count; n++) {
    std::string name = table.slot[n]->Name.Str();
    uint16_t found = FindTopic(table, name, count);
    if (found > count) std::abort();
    if (found != 0 && CompareStrings(table.slot[found]->Name.Str(), name) != 0) std::abort();
    if (sorted && found != n) std::abort();
  }
  // The bytes after the whole records (after the repeat marker, if there is one) are a lookup key.
  size_t keyAt = whole < size && data[whole] == RepeatMarker ? whole + 1 : whole;
  std::string key(reinterpret_cast<const char*>(data + keyAt), size - keyAt);
  uint16_t found = FindTopic(table, key, count);
  if (found > count) std::abort();
  std::string cut = key.substr(0, TopicNameLength);
  if (found != 0 && CompareStrings(table.slot[found]->Name.Str(), cut) != 0) std::abort();
  if (sorted && found == 0) {
    for (uint16_t n = 1; n <= count; n++) {
      if (table.slot[n]->Name.Str() == cut) std::abort();
    }
  }
  FreeTopicTable(table, count);
  for (int n = 1; n <= MaxTopics; n++) {
    if (table.slot[n] != nullptr) std::abort();
  }
  return 0;
}
