#include "checker/batch.h"

#include <algorithm>
#include <cstring>

#include "shared/bytesource.h"
#include "shared/textscan.h"

// Skips plain lines over the buffer or the mapping; lineEnd is the buffer offset of the line-end
// byte of the line it stopped at, when the search met it, else SIZE_MAX. With stops, lines that
// are not plain are taken over the mapping as skipPlainLines takes them (the first one's plain
// lines counting those of the searches before), and it returns after the first search that took
// any, with the plain lines after the last one; taken tells whether that search ended after it.
static long SkipWhilePlain(TextFile& file, const PlainLineRule& rule, long limit, size_t& lineEnd, PlainStops* stops,
                           bool* taken) {
  const TextScan& scan = ActiveTextScan();
  long skipped = 0;
  lineEnd = SIZE_MAX;
  while (skipped < limit && NextBytes(file)) {
    const PlainLineBytes bytes{
        {rule.marks[0], rule.marks[1], rule.marks[2]}, {rule.starts[0], rule.starts[1]}, LineEnd(file), rule.width};
    const size_t from = file.pos;
    const size_t stop = SearchEnd(file);
    PlainStops* take = stops && file.inMap ? stops : nullptr;
    RunFound found = scan.skipPlainLines(file.buffer, from, stop, bytes, size_t(limit - skipped), take);
    file.pos = found.at;
    lineEnd = found.end;
    if (take && take->count > 0) {
      // The caller copies them out before the mapping moves on.
      take->lines[0] += size_t(skipped);
      *taken = found.stop == RunStop::Taken;
      return long(found.lines);
    }
    skipped += long(found.lines);
    if (found.stop != RunStop::RunEnd) break;
    if (found.at == stop) continue;
    // The line at found.at runs on past the search: it is searched again from its start where more
    // of it is at hand (a whole chunk of the mapping tells), else the caller reads it.
    if (file.inMap ? found.at > from && stop < file.end : BackToTheMap(file)) continue;
    break;
  }
  return skipped;
}

// Copies the first 80 bytes of the line of length bytes at buffer offset at to to (a PaddedLine's
// room), and returns how many of them the line has.
static int CopyLineOut(const TextFile& file, size_t at, size_t length, char* to) {
  const size_t kept = std::min(length, size_t(MaxLineLength));
  // A copy of fixed size is quicker (a few vector moves), where the buffer holds that much.
  if (file.end - at >= size_t(MaxLineLength)) {
    std::memcpy(to, file.buffer + at, size_t(MaxLineLength));
  } else {
    std::memcpy(to, file.buffer + at, kept);
  }
  return int(kept);
}

// Copies the line at pos to to (its first 80 bytes; a PaddedLine's room) when it lies whole in
// the mapping and is read byte for byte (no UTF-8 to read, no byte 26 ending it), and moves past it;
// returns its length, or -1, changing nothing, when it does not. lineEnd is the buffer offset of
// its line-end byte when the skip met it, else SIZE_MAX.
static int TakeLineFromMap(TextFile& file, size_t lineEnd, char* to) {
  const uint8_t* p = file.buffer + file.pos;
  const size_t n = file.end - file.pos;
  size_t at = lineEnd - file.pos;
  // A Linux text file's line is read from UTF-8 when it holds a byte from 128 up.
  if (lineEnd < file.pos || lineEnd >= file.end || file.buffer[lineEnd] != LineEnd(file) || file.linuxText) {
    LineEndFound f = ActiveTextScan().findLineEnd(p, n, LineEnd(file));
    if (file.linuxText && f.high) return -1;
    at = f.at;
  } else if (std::memchr(p, CtrlZ, at)) {
    return -1;  // the skip stopped at it for a byte 26 in it, where the text ends
  }
  // A CR LF's LF must be in the window too.
  if (at + (file.linuxText ? 0 : 1) >= n || p[at] == CtrlZ) return -1;
  const int kept = CopyLineOut(file, file.pos, at, to);
  PassLineEndAt(file, file.pos + at);
  return kept;
}

// Copies the line from buffer offset at to its line-end byte at end, which a skip took and which
// lies whole in the mapping with the byte after it, as TakeLineFromMap does, leaving pos alone.
static int CopyTakenLine(const TextFile& file, size_t at, size_t end, char* to) {
  const uint8_t* p = file.buffer + at;
  const size_t length = end - at;
  // The text ends at a byte 26; a Linux text file's line is read from UTF-8 when it holds a byte
  // from 128 up.
  if (file.linuxText) {
    const LineEndFound f = ActiveTextScan().findLineEnd(p, length, LF);
    if (f.high || f.at < length) return -1;
  } else if (length <= size_t(MaxLineLength) && file.end - at >= size_t(MaxLineLength)) {
    return ActiveTextScan().copyLine(p, length, reinterpret_cast<uint8_t*>(to)) ? int(length) : -1;
  } else if (std::memchr(p, CtrlZ, length)) {
    return -1;
  }
  return CopyLineOut(file, at, length, to);
}

bool ReadLinesAfterPlainLines(TextFile& file, const PlainLineRule& rule, long limit, int most, PlainLineBatch& batch) {
  batch.count = 0;
  batch.lastRead = false;
  batch.after = 0;
  batch.ended = false;
  most = std::clamp(most, 1, PlainBatchLines);
  // The lines skipped before the line that is still to be read, or -1 when the batch is full.
  const long pending = WatchingTheMap(file, 0L, [&] {
    long left = limit;
    long carried = 0;  // plain lines passed after the last line held, by a skip that took lines
    static_assert(MostPlainStops >= size_t(PlainBatchLines));
    PlainStops stops;
    for (;;) {
      // The skip reads no bytes when it may pass no line: the line is still looked for in the mapping.
      if (left == 0) NextBytes(file);
      size_t lineEnd;
      bool taken = false;
      stops.room = size_t(most - batch.count);
      stops.count = 0;
      const long passed = SkipWhilePlain(file, rule, left, lineEnd, &stops, &taken);
      if (stops.count > 0) {
        // The lines the skip took, in turn, from their places in the mapping.
        const size_t after = file.pos;
        for (size_t r = 0; r < stops.count; r++) {
          const long before = carried + long(stops.lines[r]);
          carried = 0;
          const int i = batch.count;
          const int kept = CopyTakenLine(file, stops.at[r], stops.end[r], batch.text[i].bytes);
          if (kept < 0) {
            file.pos = stops.at[r];
            LeaveMapWithLine(file);
            return before;
          }
          batch.skipped[i] = before;
          batch.length[i] = uint8_t(kept);
          batch.count++;
          left -= long(stops.lines[r]) + 1;
        }
        file.pos = after;
        if (taken) {
          LeaveMap(file);
          return -1L;
        }
        carried = passed;
        left -= passed;
        continue;
      }
      if (!file.inMap) return carried + passed;
      // The line it stopped at is copied out of the mapping while the watch is on; the next skip
      // goes on over the mapping from the line after it.
      const int i = batch.count;
      const int kept = TakeLineFromMap(file, lineEnd, batch.text[i].bytes);
      if (kept < 0) {
        LeaveMapWithLine(file);
        return carried + passed;
      }
      batch.skipped[i] = carried + passed;
      carried = 0;
      batch.length[i] = uint8_t(kept);
      batch.count++;
      left -= passed;
      const uint8_t first = uint8_t(batch.text[i].bytes[0]);
      if (left == 0 || batch.count == most || (kept > 0 && (first == rule.starts[0] || first == rule.starts[1]))) {
        LeaveMap(file);
        return -1L;
      }
      left--;
    }
  });
  if (pending < 0) return true;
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
