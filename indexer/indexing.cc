/*
 * Turns a help source into a sorted index in three steps that share one TopicTable. ScanHelpFile
 * fills the slots from 1 up with new entries, SortTopics reorders the pointers in them, and
 * WriteIndexFile encodes the entries in slot order and deletes them. The count the scan hands back
 * bounds the other two steps.
 */
#include "indexer/indexing.h"

#include <climits>

#include "shared/helpsource.h"
#include "shared/replacefile.h"
#include "shared/textfile.h"

namespace {

// Handed to each help source that is opened, so two scans must not run at the same time.
uint8_t helpTextBuffer[HelpTextBufferSize];

}  // namespace

long SilentProgress::CountEvery() const { return LONG_MAX; }

FileError ScanHelpFile(const std::string& helpStem, TopicTable& table, uint16_t& loaded, IndexProgress& progress,
                       ScanCounts* counts) {
  loaded = 0;
  long count = 0;
  long lines = 0;
  progress.ScanStarts();
  TextFile file;
  if (FileError failure = OpenTextFile(file, helpStem + ".Hlp", helpTextBuffer, sizeof helpTextBuffer)) {
    return failure;
  }
  const long every = progress.CountEvery();
  std::string line;
  for (;;) {
    // Lines that cannot start a topic are only counted.
    lines += SkipLinesUntil(file, LineBeginningWith('#'), every);
    progress.Counting(lines, count);
    if (AtEndOfText(file)) break;
    ReadTextLine(file, line);
    lines++;
    if (IsTopicHeader(line)) {
      count++;
      // Headers past MaxTopics get no entry but still count, so the reported total can exceed what
      // was loaded.
      if (count <= MaxTopics) {
        TopicEntry* entry = new TopicEntry;
        entry->Name.Set(TopicHeaderName(line));
        entry->LineNo = int32_t(lines);
        table.slot[count] = entry;
      }
    }
  }
  FileError failure = file.error;
  if (!failure) progress.ScanEnds(lines, count);
  CloseTextFile(file);
  // Set after a failed read too, because BuildIndex then frees that many slots.
  loaded = uint16_t(count > MaxTopics ? MaxTopics : count);
  if (counts) *counts = ScanCounts{lines, count};
  return failure;
}

void SortTopics(TopicTable& table, uint16_t first, uint16_t last, IndexProgress& progress) {
  progress.Sorting();
  // BuildIndex gets here with count 0, as the range 1 to 0; the recursive calls below never pass
  // an empty range.
  if (last < first) return;
  TopicEntry** slot = table.slot;
  // References move; slot first is the hole the pivot leaves.
  int i = first;
  int j = last;
  TopicEntry* pivot = slot[first];
  const std::string_view p = NameOf(*pivot);
  while (i < j) {
    while (CompareStrings(p, NameOf(*slot[j])) < 0 && i < j) j--;
    if (j != i) {
      slot[i] = slot[j];
      i++;
    }
    while (CompareStrings(p, NameOf(*slot[i])) > 0 && i < j) i++;
    if (j != i) {
      slot[j] = slot[i];
      j--;
    }
  }
  // Both indexes have met at the hole. For B, C, A the pivot is B: A moves to slot 1, C to slot 3,
  // and B lands in slot 2.
  slot[j] = pivot;
  if (first < j) SortTopics(table, first, uint16_t(j - 1), progress);
  if (i < last) SortTopics(table, uint16_t(i + 1), last, progress);
}

FileError WriteIndexFile(const std::string& helpStem, TopicTable& table, uint16_t count, IndexProgress& progress) {
  progress.Writing();
  const std::string name = helpStem + ".Hdx";
  uint8_t records[MaxTopics * TopicEntryBytes];
  size_t bytes = 0;
  for (int n = 1; n <= count; n++) {
    EncodeTopicEntry(*table.slot[n], records + bytes);
    bytes += TopicEntryBytes;
    // The entry goes once it is encoded, so a failed write leaves BuildIndex nothing to free.
    delete table.slot[n];
    table.slot[n] = nullptr;
  }
  // A failed run leaves the old index whole.
  if (FileError failure = ReplaceFile(name, records, bytes, false)) return failure;
  progress.Written();
  return {};
}

FileError BuildIndex(const std::string& helpStem, IndexProgress& progress, ScanCounts* counts) {
  TopicTable table;
  uint16_t count = 0;
  if (FileError failure = ScanHelpFile(helpStem, table, count, progress, counts)) {
    FreeTopicTable(table, count);
    return failure;
  }
  SortTopics(table, 1, count, progress);
  return WriteIndexFile(helpStem, table, count, progress);
}
