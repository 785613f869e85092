/*
 * Packs queued findings into bytes and back, and moves the bytes to a temporary file when memory
 * holds too many. EncodeItem and DecodeItem mirror each other field for field, so a change to one
 * needs the same in the other. A line is stored as the step from the item before, so items must be
 * decoded in the order they were pushed, with givenLine carried from the last item of the file to
 * the first in memory.
 */
#include "checker/queue.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

std::FILE* OpenSpillFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string name = std::string(dir && *dir ? dir : "/tmp") + "/quencheck.XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  // The open descriptor keeps the nameless file alive, so nothing is left behind however the
  // program ends.
  unlink(name.c_str());
  std::FILE* f = fdopen(fd, "w+b");
  if (!f) close(fd);
  return f;
}

void EncodeItem(std::vector<char>& to, const QueueItem& item, long previousLine) {
  to.push_back(char(item.kind));
  PushNumber(to, uint64_t(item.line - previousLine));
  switch (item.kind) {
    case ReadyItem:
      to.push_back(char(item.level));
      PushNumber(to, item.text.size());
      to.insert(to.end(), item.text.begin(), item.text.end());
      return;
    case NoTopicsItem:
    case EncodingNoteItem: return;
    case LinkWordItem: to.insert(to.end(), item.word.begin(), item.word.end()); return;
    default: PushNumber(to, uint64_t(item.number)); return;
  }
}

// Fields that the kind does not use keep their old values, and a return of 0 may leave item half
// changed.
size_t DecodeItem(const char* p, const char* end, QueueItem& item, long previousLine) {
  const char* start = p;
  uint64_t v;
  if (p == end) return 0;
  item.kind = ItemKind(*p++);
  if (!GetNumber(p, end, v)) return 0;
  item.line = previousLine + long(v);
  switch (item.kind) {
    case ReadyItem:
      if (p == end) return 0;
      item.level = FindingLevel(*p++);
      if (!GetNumber(p, end, v) || uint64_t(end - p) < v) return 0;
      item.text.assign(p, v);
      p += v;
      break;
    case NoTopicsItem:
    case EncodingNoteItem: break;
    case LinkWordItem:
      if (end - p < TopicNameLength) return 0;
      std::memcpy(item.word.data(), p, TopicNameLength);
      p += TopicNameLength;
      break;
    default:
      if (!GetNumber(p, end, v)) return 0;
      item.number = long(v);
      break;
  }
  return size_t(p - start);
}

void SpillQueue(FindingQueue& queue) {
  if (!queue.spill) queue.spill = OpenSpillFile();
  const size_t n = queue.bytes.size() - queue.head;
  // The flush brings out a write error while the bytes are still in memory; only after it are they
  // counted and cleared.
  if (!queue.spill || std::fwrite(queue.bytes.data() + queue.head, 1, n, queue.spill) != n ||
      std::fflush(queue.spill) != 0) {
    // No room for it: the queue stays in memory from here on, after what the file holds whole
    // (the bytes past that are never read back).
    queue.spillFailed = true;
    return;
  }
  queue.spilled += n;
  queue.bytes.clear();
  queue.head = 0;
}

void ReadBackSpill(FindingQueue& queue, const std::function<void(const QueueItem&)>& give) {
  QueueItem item;
  std::FILE* spill = queue.spill;
  size_t left = queue.spilled;
  // The queue lets go of the file first, so items pushed from within give would spill to a new
  // one.
  queue.spill = nullptr;
  queue.spilled = 0;
  std::rewind(spill);
  std::vector<char> bytes(SpillFrom);
  size_t held = 0;
  for (;;) {
    // left stops the reading before the bytes of a write that failed.
    size_t got = std::fread(bytes.data() + held, 1, std::min(bytes.size() - held, left), spill);
    left -= got;
    held += got;
    size_t at = 0;
    while (size_t length = DecodeItem(bytes.data() + at, bytes.data() + held, item, queue.givenLine)) {
      queue.givenLine = item.line;
      give(item);
      at += length;
    }
    if (got == 0) break;
    // An item cut by the end of what was read is read again whole; a long one gets room.
    std::memmove(bytes.data(), bytes.data() + at, held - at);
    held -= at;
    // Only an item too long for the whole buffer gets here; without more room the next read would
    // ask for 0 bytes and end the loop.
    if (held == bytes.size()) bytes.resize(bytes.size() * 2);
  }
  // What was not read back, or read back only in part, is lost: the report is not whole.
  queue.lost = left > 0 || held > 0 || std::ferror(spill);
  std::fclose(spill);
}

void CloseSpill(FindingQueue& queue) {
  if (!queue.spill) return;
  std::fclose(queue.spill);
  queue.spill = nullptr;
}

void DropTakenItems(FindingQueue& queue) {
  if (queue.head == queue.bytes.size()) {
    queue.bytes.clear();
    queue.head = 0;
  } else if (queue.head > queue.bytes.size() / 2) {
    // With 100 bytes and head at 60, 40 are moved to drop 60, so a move costs less than it frees.
    queue.bytes.erase(queue.bytes.begin(), queue.bytes.begin() + long(queue.head));
    queue.head = 0;
  }
}
