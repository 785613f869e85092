// Opens the page of the last topic of STEM as the viewer does: loads the topic
// index, skips to the header line of the topic that lies furthest down the
// help source (or the header on LINE), and reads its body up to "!#" (25 lines held).
//
//   skip_bench STEM [LINE]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shared/helpsource.h"
#include "shared/textfile.h"
#include "shared/topic.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: skip_bench STEM [LINE]\n");
    return 2;
  }
  std::string stem = argv[1];
  TopicTable table;
  uint16_t count = 0;
  if (LoadTopicIndex(stem, table, count)) std::abort();
  int32_t lastLine = 0;
  for (int n = 1; n <= count; n++)
    if (table.slot[n]->LineNo > lastLine) lastLine = table.slot[n]->LineNo;
  FreeTopicTable(table, count);
  if (argc == 3) lastLine = int32_t(std::atol(argv[2]));

  static uint8_t buffer[HelpTextBufferSize];
  TextFile file;
  if (OpenTextFile(file, stem + ".Hlp", buffer, sizeof buffer)) std::abort();
  SkipTextLines(file, lastLine);
  std::string lines[25];
  int held = 0;
  std::string line;
  while (!AtEndOfText(file)) {
    ReadTextLine(file, line);
    if (IsTopicEnd(line)) break;
    if (held < 25) lines[held] = line;
    held++;
  }
  CloseTextFile(file);
  std::printf("line %d: %d body lines, first \"%s\"\n", int(lastLine), held, held ? lines[0].c_str() : "");
  return 0;
}
