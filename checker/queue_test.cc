#include "checker/queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(QueueNumbers, RoundTripAtTheEdgesOfTheirBytes) {
  for (uint64_t v :
       {uint64_t(0), uint64_t(127), uint64_t(128), uint64_t(16383), uint64_t(16384), uint64_t(1) << 32, ~uint64_t(0)}) {
    SCOPED_TRACE(v);
    std::vector<char> bytes;
    PushNumber(bytes, v);
    const char* p = bytes.data();
    uint64_t got = 1;
    ASSERT_TRUE(GetNumber(p, bytes.data() + bytes.size(), got));
    EXPECT_EQ(got, v);
    EXPECT_EQ(p, bytes.data() + bytes.size());
    // Cut short, it does not lie whole there.
    p = bytes.data();
    EXPECT_FALSE(GetNumber(p, bytes.data() + bytes.size() - 1, got));
  }
}

QueueItem Item(ItemKind kind, long line) {
  QueueItem item;
  item.kind = kind;
  item.line = line;
  return item;
}

// Every kind of item comes back as it went in, its line told as the step from the one before;
// cut anywhere short of its end, it reads as not there yet.
TEST(QueueItems, EncodeAndDecodeEveryKind) {
  std::vector<QueueItem> items;
  QueueItem ready = Item(ReadyItem, 7);
  ready.level = ErrorLevel;
  ready.text = std::string(300, 'x');
  items.push_back(ready);
  items.push_back(Item(NoTopicsItem, 7));
  for (ItemKind kind : {NoEndItem, ScrollingItem, CutItem, DroppedLinksItem, LinkItem}) {
    QueueItem item = Item(kind, 1000 + kind);
    item.number = 200 + kind;
    items.push_back(item);
  }
  QueueItem word = Item(LinkWordItem, 5000000);
  word.word = NameOf("Nowhere");
  items.push_back(word);
  long previous = 3;
  for (const QueueItem& item : items) {
    SCOPED_TRACE(int(item.kind));
    std::vector<char> bytes;
    EncodeItem(bytes, item, previous);
    QueueItem back;
    ASSERT_EQ(DecodeItem(bytes.data(), bytes.data() + bytes.size(), back, previous), bytes.size());
    EXPECT_EQ(back.kind, item.kind);
    EXPECT_EQ(back.line, item.line);
    if (item.kind == ReadyItem) {
      EXPECT_EQ(back.level, item.level);
      EXPECT_EQ(back.text, item.text);
    } else if (item.kind == LinkWordItem) {
      EXPECT_EQ(View(back.word), View(item.word));
    } else if (item.kind != NoTopicsItem) {
      EXPECT_EQ(back.number, item.number);
    }
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      EXPECT_EQ(DecodeItem(bytes.data(), bytes.data() + cut, back, previous), 0u) << "cut at " << cut;
    }
    previous = item.line;
  }
}

// Past SpillFrom the items wait in the temporary file, and come back from it whole and in order,
// before those that stayed in memory.
TEST(FindingQueue, SpilledItemsComeBackInOrder) {
  FindingQueue queue;
  const long count = 200000;
  for (long n = 1; n <= count; ++n) {
    if (n % 2) {
      QueueItem item = Item(ReadyItem, n);
      item.text = "finding " + std::to_string(n);
      PushItem(queue, item);
    } else {
      PushLinkItem(queue, n, n / 2);
    }
  }
  EXPECT_GT(queue.spilled, 0u);
  EXPECT_FALSE(QueueEmpty(queue));
  long next = 1;
  ReadBackSpill(queue, [&next](const QueueItem& item) {
    ASSERT_EQ(item.line, next);
    if (next % 2) {
      EXPECT_EQ(item.text, "finding " + std::to_string(next));
    } else {
      EXPECT_EQ(item.kind, LinkItem);
      EXPECT_EQ(item.number, next / 2);
    }
    ++next;
  });
  EXPECT_FALSE(queue.lost);
  EXPECT_EQ(queue.spill, nullptr);
  // The rest is still in memory, from the line after the last one read back.
  QueueItem item;
  size_t at = queue.head;
  while (size_t length =
             DecodeItem(queue.bytes.data() + at, queue.bytes.data() + queue.bytes.size(), item, queue.givenLine)) {
    ASSERT_EQ(item.line, next++);
    queue.givenLine = item.line;
    at += length;
  }
  EXPECT_EQ(next, count + 1);
}

}  // namespace
