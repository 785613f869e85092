// The queue of findings that wait for what later lines tell, in the order they are given out.
// A finding is put in the queue while one before it waits; the queue goes to a temporary file
// when it grows past SpillFrom, so that the memory it takes stays the same however long the wait.
// An item is its kind, its line as the step from the item before (they come in line order), and
// what its kind needs, numbers written 7 bits a byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "checker/findings.h"
#include "checker/names.h"

enum ItemKind : uint8_t {
  ReadyItem,     // level, text length, text
  NoTopicsItem,  // nothing
  NoEndItem,     // the topic's number among the first 512; so are the next three
  ScrollingItem,
  CutItem,
  DroppedLinksItem,
  LinkItem,      // the number of the link word's entry
  LinkWordItem,  // the link word (when the names table holds no more)
  EncodingNoteItem,  // nothing: how to convert the file, known at its end
};
constexpr size_t SpillFrom = 1 << 20;

struct QueueItem {
  ItemKind kind = ReadyItem;
  FindingLevel level = WarningLevel;
  long number = 0;  // page items: the topic's number; LinkItem: the entry's
  long line = 0;
  TopicName word;    // LinkWordItem
  std::string text;  // ReadyItem
};

struct FindingQueue {
  std::vector<char> bytes;  // the items from head on, one after the other
  size_t head = 0;
  std::FILE* spill = nullptr;  // the items before those in bytes, once they grew past SpillFrom
  long lastLine = 0;           // of the last item put in
  long givenLine = 0;          // of the last item taken out
  size_t spilled = 0;          // the bytes of whole items written there
  bool spillFailed = false;    // the temporary file could not be made or take more
  bool lost = false;           // items written there could not be read back
};

// A temporary file in $TMPDIR (else /tmp) that is gone once closed; null when none can be made.
std::FILE* OpenSpillFile();

// Adds v to the end of to in 7-bit groups, lowest first.
inline void PushNumber(std::vector<char>& to, uint64_t v) {
  for (; v >= 0x80; v >>= 7) to.push_back(char(v | 0x80));
  to.push_back(char(v));
}

// Reads a number at p, before end; false when it does not lie whole there.
inline bool GetNumber(const char*& p, const char* end, uint64_t& v) {
  v = 0;
  for (int shift = 0; p < end && shift < 64; shift += 7) {
    uint8_t b = uint8_t(*p++);
    v |= uint64_t(b & 0x7F) << shift;
    if (!(b & 0x80)) return true;
  }
  return false;
}

// Adds item, which follows one of previousLine, to the end of to.
void EncodeItem(std::vector<char>& to, const QueueItem& item, long previousLine);
// Reads the item at p (before end) that follows one of previousLine, and returns the bytes it
// takes; 0 when it does not lie whole there.
size_t DecodeItem(const char* p, const char* end, QueueItem& item, long previousLine);

inline bool QueueEmpty(const FindingQueue& queue) { return queue.spilled == 0 && queue.head == queue.bytes.size(); }
// Moves the queue's bytes to the temporary file, or marks it as one that stays in memory.
void SpillQueue(FindingQueue& queue);
// Moves the queue to the temporary file when it has grown past SpillFrom.
inline void SpillIfLarge(FindingQueue& queue) {
  if (queue.bytes.size() - queue.head >= SpillFrom && !queue.spillFailed) SpillQueue(queue);
}
inline void PushItem(FindingQueue& queue, const QueueItem& item) {
  EncodeItem(queue.bytes, item, queue.lastLine);
  queue.lastLine = item.line;
  SpillIfLarge(queue);
}
// Queues a LinkItem of line n for the name entry of that number.
inline void PushLinkItem(FindingQueue& queue, long n, long number) {
  queue.bytes.push_back(char(LinkItem));
  PushNumber(queue.bytes, uint64_t(n - queue.lastLine));
  PushNumber(queue.bytes, uint64_t(number));
  queue.lastLine = n;
  SpillIfLarge(queue);
}
// Hands the items in the temporary file to give, in order, and closes it; what could not be read
// back marks the queue lost. The items still in memory come after them.
void ReadBackSpill(FindingQueue& queue, const std::function<void(const QueueItem&)>& give);
// Closes the temporary file, which holds nothing still to come.
void CloseSpill(FindingQueue& queue);
// Drops the bytes of the items taken out, once they are many.
void DropTakenItems(FindingQueue& queue);
