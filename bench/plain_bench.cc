// Reads a help source as the checker does: skips its plain lines in bulk (none of "@^~", not
// beginning with "#" or "!", at most 75 bytes) and reads each line a skip stops at, to the end.
//
//   plain_bench FILE
#include <cstdio>
#include <cstdlib>

#include "checker/batch.h"
#include "shared/textfile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: plain_bench FILE\n");
    return 2;
  }
  static uint8_t buffer[HelpTextBufferSize];
  TextFile file;
  if (OpenTextFile(file, argv[1], buffer, sizeof buffer)) std::abort();
  const PlainLineRule rule = {{'@', '^', '~'}, {'#', '!'}, 75};
  long lines = 0;
  long read = 0;
  size_t bytes = 0;
  static PlainLineBatch batch;
  for (;;) {
    bool more = ReadLinesAfterPlainLines(file, rule, 1L << 40, PlainBatchLines, batch);
    for (int i = 0; i < batch.count; i++) {
      lines += batch.skipped[i] + 1;
      read++;
      bytes += batch.length[i];
    }
    lines += batch.after;
    if (!more) break;
  }
  CloseTextFile(file);
  std::printf("%ld lines, %ld read (%zu characters)\n", lines, read, bytes);
  return 0;
}
