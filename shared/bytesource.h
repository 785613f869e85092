// The byte source beneath the reading of help text (textfile.h): a TextFile's descriptor and read
// buffer, the window of the mapping a skip runs over, the byte 26 that ends the text, the kind
// of file, its error, and the watch for the fault of a file that shrinks while it is mapped.
// A reader sees a window of bytes from the place it is at, the start of a line or a place in one
// (Window, or SearchWindow for a skip's search): NextBytes or Refill fills it, and Advance,
// PassLineEnd and EndTextIn move on from it. A skip runs under WatchingTheMap, where its window
// is the mapping's; MoreOfLineAhead asks for more of a line its search cut. Used by the line
// rules of textfile.cc and by the checker's batches, not by the programs otherwise.
#pragma once

#include <setjmp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "shared/textfile.h"
#include "shared/textscan.h"

constexpr uint8_t CR = 13;
constexpr uint8_t LF = 10;
constexpr uint8_t CtrlZ = 26;
// The most of a line that a skip ending over the mapping copies to the buffer (LeaveMap).
constexpr size_t CopyOnLeaving = 1024;

// The byte that ends a line in file.
inline uint8_t LineEnd(const TextFile& file) { return file.linuxText ? LF : CR; }

// Makes at least one unread byte available in the read buffer; false (and endOfText) when the
// file has ended. A byte 26 is left in the buffer: the searches stop at it and end the text there.
bool RefillBuffer(TextFile& file);
inline bool Refill(TextFile& file) { return file.pos < file.end || RefillBuffer(file); }
// For the skips: makes the rest of the window of a mapped file the block when the buffer has
// been used up, mapping the next window when the last one is, else Refill.
bool NextBlock(TextFile& file);
inline bool NextBytes(TextFile& file) { return file.pos < file.end || NextBlock(file); }
// How the files opened from now on are mapped (SetTextMapSizes).
extern TextMapSizes textMapSizes;
// Gives back the pages of the window more than textMapSizes.kept bytes behind pos.
void GiveBackPagesBehind(TextFile& file);
// Where a skip's search from pos stops: the block's end, or a chunk of the mapping on. Over the
// mapping, the pages of the window far behind pos are given back first where the reader asked for it.
inline size_t SearchEnd(TextFile& file) {
  if (!file.inMap) return file.end;
  if (file.givesBackPassed && file.pos >= file.mapKeptFrom + 2 * textMapSizes.kept) GiveBackPagesBehind(file);
  return std::min(file.end, file.pos + textMapSizes.chunk);
}
// What comes after a skip over the mapping, which says what of the window is copied to the read
// buffer when the skip leaves it: the line the skip stopped at, through its line end and, in a DOS
// file, the byte after it (the LF of a CR LF), or CopyOnLeaving bytes of it, for the reader that
// reads it next; or nothing, for a skip that goes on over the mapping from there.
enum class AfterSkip : uint8_t { LineRead, AnotherSkip };
// Back from the mapping to the read buffer when a skip ends over it, with a copy as after says:
// the rest of the window is read next.
void LeaveMap(TextFile& file, AfterSkip after);
// For a skip whose search from pos, the start of a line, ran to searchedTo in that line: true when
// a search from pos will see more of it, the window going over from the read buffer to the mapping
// where the mapping holds the line; false when no more of it is at hand at once, and the caller reads it.
bool MoreOfLineAhead(TextFile& file, const uint8_t* searchedTo);

// The bytes at hand from pos, the start of a line or a place in one: the rest of the block, or
// of a skip's search (SearchWindow). Offsets "in the window" count from its first byte.
struct ByteWindow {
  const uint8_t* bytes;
  size_t size;
};
inline ByteWindow Window(const TextFile& file) { return {file.buffer + file.pos, file.end - file.pos}; }
// The window a skip's search runs over: up to SearchEnd.
inline ByteWindow SearchWindow(TextFile& file) {
  const size_t end = SearchEnd(file);
  return {file.buffer + file.pos, end - file.pos};
}
// True when the window is the read buffer's and the mapping holds the bytes after it.
inline bool MappedAfterWindow(const TextFile& file) {
  return !file.inMap && !file.drained && file.offset <= std::min(file.mapLimit, file.textLimit);
}
// Moves the window's start n bytes on.
inline void Advance(TextFile& file, size_t n) { file.pos += n; }
// Moves past the line-end byte at offset at in the window (and the LF of a CR LF).
inline void PassLineEnd(TextFile& file, size_t at) {
  file.pos += at + 1;
  if (!file.linuxText && Refill(file) && file.buffer[file.pos] == LF) file.pos++;
}
// Ends the text at the byte 26 at offset at in the window: nothing after it is text, so the file
// is not read past the block that holds it.
inline void EndTextIn(TextFile& file, size_t at) {
  file.end = file.pos + at;
  if (file.inMap) {
    file.textLimit = file.mapStart + file.end;
  } else {
    file.drained = true;
  }
}
// Moves past the line end at offset at in the window, or ends the text there when a byte 26 stands there.
inline void PassLineEndOrTextEnd(TextFile& file, size_t at) {
  if (file.buffer[file.pos + at] != CtrlZ) {
    PassLineEnd(file, at);
    return;
  }
  EndTextIn(file, at);
  file.pos = file.end;
}
// Refill, and false at a byte 26 as at the end of the file.
inline bool HaveText(TextFile& file) {
  if (!Refill(file)) return false;
  if (file.buffer[file.pos] != CtrlZ) return true;
  EndTextIn(file, 0);
  return Refill(file);
}

// The watch a skip over the mapping runs under: where the fault of a shrunken file jumps to.
struct MapWatch {
  sigjmp_buf* jump;
  const TextFile* file;
};
// This thread's watch.
extern thread_local constinit MapWatch currentMapWatch;
// After that fault: the mapping is given up, and the text ends where the skip was.
void LoseMapping(TextFile& file);

// Runs a skip; over a mapped file, under a watch for the fault a shrunken file gives, after
// which the text ends where the skip was and ended is returned. after is looked at once skip has
// returned, which may have changed it.
template <typename Result, typename Skip>
Result WatchingTheMap(TextFile& file, Result ended, Skip skip, const AfterSkip& after = AfterSkip::LineRead) {
  if (file.mapLimit == 0) return skip();
  sigjmp_buf jump;
  MapWatch& watch = currentMapWatch;
  const MapWatch outer = watch;
  if (sigsetjmp(jump, 0) != 0) {
    watch = outer;
    LoseMapping(file);
    return ended;
  }
  watch = MapWatch{&jump, &file};
  Result result = skip();
  if (file.inMap) LeaveMap(file, after);
  watch = outer;
  return result;
}

// Where a skip to a line that is not plain stopped, besides the lines it skipped.
struct PlainSkipStop {
  ByteWindow searched;  // the bytes its last search ran over, from which the offsets of the lines it took count
  size_t lineEnd;       // the offset in the window now of the line-end byte of the line it stopped at, else SIZE_MAX
  size_t seen;          // else: how many bytes of that line it ran over, none of them a line end or byte 26
  bool textEnd;         // the search found a byte 26 in that line
  bool high;            // the search found a byte from 128 up in that line, in a Linux text file
  bool taken;           // with stops: the search that took lines ended after the last one taken
};
// The skip of SkipLinesUntil to a line that test (LineNotPlain) stops at, for a caller that runs it
// under WatchingTheMap and reads the line it stops at from the window. With stops, lines that are not
// plain are taken as skipPlainLines takes them (in a Linux text file none with a byte
// from 128 up, which is read from UTF-8; the first one's plain lines counting those of the searches
// before), and it returns after the first search that took any, with the plain lines after the last one.
long SkipPlainLinesWithin(TextFile& file, const LineTest& test, long limit, PlainStops* stops, PlainSkipStop& stop);
