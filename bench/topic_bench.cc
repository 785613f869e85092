// Loading a full topic index (512 records) and looking up every name in it.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shared/topic.h"

namespace {

// A temporary directory holding Bench.Hdx with count sorted records "Topic0001" ...
struct IndexFile {
  std::filesystem::path dir;
  std::string stem;
  std::vector<std::string> names;  // padded to 30, in slot order

  explicit IndexFile(int count) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quendrix-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
    stem = (dir / "Bench").string();
    std::ofstream out(stem + ".Hdx", std::ios::binary);
    for (int n = 1; n <= count; n++) {
      char name[32];
      std::snprintf(name, sizeof name, "Topic%04d", n);
      TopicEntry entry;
      entry.Name.Set(PadTopicName(name));
      entry.LineNo = int32_t(n * 30);
      names.push_back(entry.Name.Str());
      uint8_t record[TopicEntryBytes];
      EncodeTopicEntry(entry, record);
      out.write(reinterpret_cast<const char*>(record), TopicEntryBytes);
    }
  }
  ~IndexFile() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

IndexFile& Index512() {
  static IndexFile index(MaxTopics);
  return index;
}

// Open, read 512 records, close; then the 512 blocks released (timed too: a run of the viewer does both).
void LoadTopicIndex512(benchmark::State& state) {
  IndexFile& index = Index512();
  TopicTable table;
  for (auto _ : state) {
    uint16_t count = 0;
    if (LoadTopicIndex(index.stem, table, count)) std::abort();
    benchmark::DoNotOptimize(table.slot[count]);
    FreeTopicTable(table, count);
  }
  state.counters["records"] = MaxTopics;
}
BENCHMARK(LoadTopicIndex512)->Unit(benchmark::kMicrosecond);

// Every one of the 512 names looked up once per iteration; "per lookup" is the time of one.
void FindTopicAll512(benchmark::State& state) {
  IndexFile& index = Index512();
  TopicTable table;
  uint16_t count = 0;
  if (LoadTopicIndex(index.stem, table, count)) std::abort();
  size_t misses = 0;
  for (auto _ : state) {
    for (size_t n = 0; n < index.names.size(); n++) {
      uint16_t slot = FindTopic(table, index.names[n], count);
      if (slot != n + 1) misses++;
      benchmark::DoNotOptimize(slot);
    }
  }
  if (misses != 0) state.SkipWithError("FindTopic gave a wrong slot");
  state.counters["per lookup"] =
      benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  FreeTopicTable(table, count);
}
BENCHMARK(FindTopicAll512)->Unit(benchmark::kMicrosecond);

// Keys that are not in the index (each probe runs the full halving).
void FindTopicMissing512(benchmark::State& state) {
  IndexFile& index = Index512();
  TopicTable table;
  uint16_t count = 0;
  if (LoadTopicIndex(index.stem, table, count)) std::abort();
  std::vector<std::string> keys;
  for (const std::string& name : index.names) keys.push_back(PadTopicName(name.substr(0, 9) + "x"));
  size_t hits = 0;
  for (auto _ : state) {
    for (const std::string& key : keys) {
      uint16_t slot = FindTopic(table, key, count);
      hits += slot != 0;
      benchmark::DoNotOptimize(slot);
    }
  }
  if (hits != 0) state.SkipWithError("FindTopic found a key that is not there");
  state.counters["per lookup"] =
      benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  FreeTopicTable(table, count);
}
BENCHMARK(FindTopicMissing512)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
