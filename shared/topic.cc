/*
 * Turns a file of 35-byte topic records into heap-allocated entries in a table numbered from 1,
 * and finds an entry there by halving the range. Loading keeps the file's order without checking
 * it, so the search relies on the records already being sorted as CompareStrings sorts them. Names
 * filled to 30 characters match only keys filled the same way, which is what PadTopicName is for.
 * The count set by loading is the one to pass on to FindTopic and FreeTopicTable.
 */
#include "shared/topic.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "shared/openfile.h"

static_assert(sizeof(PString<TopicNameLength>) == 1 + TopicNameLength, "Name is a length byte and 30 characters");
static_assert(TopicEntryBytes == 1 + TopicNameLength + 4, "a record is Name then a 32-bit LineNo");

void EncodeTopicEntry(const TopicEntry& entry, uint8_t out[TopicEntryBytes]) {
  std::memcpy(out, entry.Name.b, 1 + TopicNameLength);
  uint32_t v = uint32_t(entry.LineNo);
  out[31] = uint8_t(v);
  out[32] = uint8_t(v >> 8);
  out[33] = uint8_t(v >> 16);
  out[34] = uint8_t(v >> 24);
}

TopicEntry DecodeTopicEntry(const uint8_t in[TopicEntryBytes]) {
  TopicEntry entry;
  std::memcpy(entry.Name.b, in, 1 + TopicNameLength);
  // A longer length would reach into LineNo: the name is taken as its 30 bytes.
  if (entry.Name.b[0] > TopicNameLength) entry.Name.b[0] = TopicNameLength;
  // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more moved up by
  // 24 would run into the sign bit.
  entry.LineNo = int32_t(uint32_t(in[31]) | uint32_t(in[32]) << 8 | uint32_t(in[33]) << 16 | uint32_t(in[34]) << 24);
  return entry;
}

int CompareStrings(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  // An empty view may hold a null pointer, which memcmp must not be given even for zero bytes.
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;  // memcmp compares as unsigned char
  if (c != 0) return c < 0 ? -1 : 1;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string PadTopicName(std::string_view name) {
  std::string s(name.substr(0, TopicNameLength));
  s.resize(TopicNameLength, ' ');
  return s;
}

FileError LoadTopicIndex(const std::string& stem, TopicTable& table, uint16_t& loaded) {
  loaded = 0;
  std::string name = stem + ".Hdx";
  int fd = OpenRegularFile(name, O_RDONLY);
  if (fd < 0) return ErrnoFileError(errno, "open", name);

  // Whole records are taken from a block read; a record cut by the block's end
  // is completed by the next read, so only a short record at the end of the file remains.
  uint8_t block[TopicEntryBytes * 64];
  size_t held = 0;
  unsigned count = 0;
  for (;;) {
    // Fewer than 35 bytes are held over at this point, so there is room to read and a result of 0
    // means the end of the file.
    ssize_t got = read(fd, block + held, sizeof block - held);
    if (got < 0) {
      if (errno == EINTR) continue;
      // The failure is built before close, which may change errno.
      FileError failure = ErrnoFileError(errno, "read", name);
      close(fd);
      loaded = uint16_t(count < unsigned(MaxTopics) ? count : unsigned(MaxTopics));
      return failure;
    }
    if (got == 0) break;
    held += size_t(got);
    size_t at = 0;
    for (; held - at >= size_t(TopicEntryBytes); at += TopicEntryBytes) {
      count++;
      if (count <= unsigned(MaxTopics)) table.slot[count] = new TopicEntry(DecodeTopicEntry(block + at));
    }
    std::memmove(block, block + at, held - at);
    held -= at;
  }
  close(fd);
  if (count > unsigned(MaxTopics)) count = MaxTopics;
  loaded = uint16_t(count);
  if (held != 0) return MakeFileError(100, "read", name);
  return {};
}

uint16_t FindTopic(const TopicTable& table, std::string_view key, uint16_t count) {
  std::string_view k = key.substr(0, TopicNameLength);
  if (count == 0) return 0;
  int low = 1;
  int high = count;
  int mid;
  bool found = false;
  do {
    // In a sorted table a match can only lie from low to high. With 8 slots the first probe is (1
    // + 8) / 2 = 4; a smaller key then leaves slots 1 to 3.
    mid = (low + high) / 2;
    int c = CompareStrings(k, NameOf(*table.slot[mid]));
    if (c < 0) {
      high = mid - 1;
    } else if (c == 0) {
      found = true;
    } else {
      low = mid + 1;
    }
  } while (!found && high >= low);
  return found ? uint16_t(mid) : 0;
}

void FreeTopicTable(TopicTable& table, uint16_t count) {
  for (int n = count; n >= 1; n--) {
    delete table.slot[n];
    table.slot[n] = nullptr;
  }
}
