#include "checker/batch.h"

#include <algorithm>
#include <cstring>

#include "shared/bytesource.h"
#include "shared/textscan.h"

// Copies the first 80 bytes of the line of length bytes at line, which room bytes are at hand
// from, to to (a PaddedLine's room), and returns how many of them the line has.
static int CopyLineOut(const uint8_t* line, size_t length, size_t room, char* to) {
  const size_t kept = std::min(length, size_t(MaxLineLength));
  // A copy of fixed size is quicker (a few vector moves), where that much is at hand.
  if (room >= size_t(MaxLineLength)) {
    std::memcpy(to, line, size_t(MaxLineLength));
  } else {
    std::memcpy(to, line, kept);
  }
  return int(kept);
}

// Copies the line the window starts with to to (its first 80 bytes; a PaddedLine's room) when the
// window holds it whole and it is read byte for byte (no UTF-8 to read, no byte 26 ending it), and
// moves past it; returns its length, or -1, changing nothing, when it does not. stop tells what the
// skip before found of the line.
static int TakeLine(TextFile& file, const PlainSkipStop& stop, char* to) {
  if (stop.textEnd || stop.high) return -1;
  const ByteWindow w = Window(file);
  const uint8_t eol = LineEnd(file);
  size_t at = stop.lineEnd;
  if (at == SIZE_MAX) {
    // The search ended in the line: its end is looked for on from there.
    LineEndFound f = ActiveTextScan().findLineEnd(w.bytes + stop.seen, w.size - stop.seen, eol);
    at = stop.seen + f.at;
    if ((eol == LF && f.high) || (at < w.size && w.bytes[at] == CtrlZ)) return -1;
  }
  // A CR LF's LF must be in the window too.
  if (at + (eol == CR) >= w.size) return -1;
  const int kept = CopyLineOut(w.bytes, at, w.size, to);
  PassLineEnd(file, at);
  return kept;
}

bool ReadLinesAfterPlainLines(TextFile& file, const PlainLineRule& rule, long limit, int most, PlainLineBatch& batch) {
  batch.count = 0;
  batch.lastRead = false;
  batch.after = 0;
  batch.ended = false;
  most = std::clamp(most, 1, PlainBatchLines);
  const LineTest test = LineNotPlain(rule.marks, rule.starts, rule.width);
  // What the skip gives when the batch is full: the next batch's skip comes next, not a read.
  const long full = -1;
  AfterSkip after = AfterSkip::LineRead;
  auto skip = [&] {
    long left = limit;
    long carried = 0;  // plain lines passed after the last line held, by a skip that took lines
    static_assert(MostPlainStops >= size_t(PlainBatchLines));
    PlainStops stops;
    for (;;) {
      PlainSkipStop stop;
      stops.room = size_t(most - batch.count);
      stops.count = 0;
      const long passed = SkipPlainLinesWithin(file, test, left, &stops, stop);
      if (stops.count > 0) {
        // The lines the skip took, in turn, from their places in the window it searched.
        const ByteWindow& w = stop.searched;
        for (size_t r = 0; r < stops.count; r++) {
          const long before = carried + long(stops.lines[r]);
          carried = 0;
          const int i = batch.count;
          // The skip takes no line with a byte 26, nor in a Linux text file one from 128 up.
          const int kept =
              CopyLineOut(w.bytes + stops.at[r], stops.end[r] - stops.at[r], w.size - stops.at[r], batch.text[i].bytes);
          batch.skipped[i] = before;
          batch.length[i] = uint8_t(kept);
          batch.count++;
          left -= long(stops.lines[r]) + 1;
        }
        if (stop.taken) {
          after = AfterSkip::AnotherSkip;
          return full;
        }
        carried = passed;
        left -= passed;
        continue;
      }
      // The line it stopped at is copied out of the window (over the mapping, while the watch is
      // on); the next skip goes on from the line after it.
      const int i = batch.count;
      const int kept = TakeLine(file, stop, batch.text[i].bytes);
      if (kept < 0) return carried + passed;
      batch.skipped[i] = carried + passed;
      carried = 0;
      batch.length[i] = uint8_t(kept);
      batch.count++;
      left -= passed;
      const uint8_t first = uint8_t(batch.text[i].bytes[0]);
      if (left == 0 || batch.count == most || (kept > 0 && (first == rule.starts[0] || first == rule.starts[1]))) {
        after = AfterSkip::AnotherSkip;
        return full;
      }
      left--;
    }
  };
  // The lines skipped before the line that is still to be read, or full.
  const long pending = WatchingTheMap(file, 0L, skip, after);
  if (pending == full) return true;
  TextLineView& view = batch.view;
  if (!ReadTextLineView(file, view)) {
    batch.after = pending;
    batch.ended = true;
    return false;
  }
  const int i = batch.count++;
  batch.skipped[i] = pending;
  batch.length[i] = uint8_t(view.text.size());
  std::memcpy(batch.text[i].bytes, view.text.data(), view.text.size());
  batch.lastRead = true;
  return true;
}
