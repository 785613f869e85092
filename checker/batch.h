// The checker's reading of a help source: batches of the lines it must look at, each after the
// plain lines before it, which go by unread in bulk over the buffer or the mapping.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shared/textfile.h"
#include "text/paddedline.h"

// What makes a line plain to ReadLinesAfterPlainLines.
// marks[1] and marks[2] differ in one bit at most, and so do starts[0] and starts[1]: a pair is
// looked for as one byte with that bit either way.
struct PlainLineRule {
  uint8_t marks[3];   // bytes a plain line does not hold (repeat one to give fewer); ASCII, not a line-end byte or 26
  uint8_t starts[2];  // bytes a plain line does not begin with (repeat one to give fewer); same restriction
  size_t width;       // the most bytes a plain line holds before its line end (at most 80), or SIZE_MAX for any
};
// How many lines a PlainLineBatch holds at most.
constexpr int PlainBatchLines = 64;
// The lines a plain-line skip stopped at, read by ReadLinesAfterPlainLines.
struct PlainLineBatch {
  int count;                         // lines held
  long skipped[PlainBatchLines];     // plain lines skipped before each
  uint8_t length[PlainBatchLines];   // each line's length (its first 80 characters)
  PaddedLine text[PlainBatchLines];  // each line's characters
  bool lastRead;                     // the last line was read by ReadTextLineView into view
  TextLineView view;                 // that line's reading (its text is in text too)
  long after;                        // plain lines skipped after the last one held, at the end
  bool ended;                        // the text has ended after them
};
// Skips whole plain lines (at most rule.width bytes; none of rule.marks, no byte from 128 up, no byte 26,
// and in a DOS file no LF that does not follow a CR; not beginning with one of rule.starts), stopping at
// the first line that is not plain or sooner (at a line that runs on past the part of the file searched
// at once, or before a byte 26), then reads the line it stopped at, over and over, into batch: up to most
// (1 to PlainBatchLines) lines, with at most limit lines in all before the last one. It ends after a line
// that begins with one of rule.starts, after the line at which limit runs out, when most are held, at
// the end of the text (ended, and false), or after a line that cannot be copied from the bytes at
// hand (lastRead: one cut by them, one with a byte from 128 up in a Linux text file, one a byte 26
// ends). The lines copied have no unknown characters and are not from UTF-8.
bool ReadLinesAfterPlainLines(TextFile& file, const PlainLineRule& rule, long limit, int most, PlainLineBatch& batch);
