// Help source text files read line by line through a caller's buffer. A DOS file: CR LF or a
// lone CR ends a line, a lone LF is an ordinary character. A Linux text file (its first block
// holds an LF and no CR): an LF ends a line, a leading byte order mark is skipped, and a line
// that is valid UTF-8 is read as code page 437. Byte 26 ends the text; only the first 80
// characters of a line, as read, are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/fileerror.h"
#include "text/paddedline.h"

constexpr int HelpTextBufferSize = 18432;

// An open text file and its read position in the caller's buffer. A large file is mapped too,
// a window at a time: the skipping runs over the mapping instead of reading it through the buffer.
struct TextFile {
  int fd = -1;
  std::string name;
  uint8_t* buffer = nullptr;  // the caller's buffer (the mapping only while a skip runs over it)
  size_t bufferSize = 0;
  uint8_t* readBuffer = nullptr;  // the caller's buffer
  size_t mapLimit = 0;            // the file is mapped for skipping up to this offset (its size when opened), or 0
  const uint8_t* map = nullptr;   // the window of the file mapped now, or null
  size_t mapStart = 0;            // file offset of its first byte
  size_t mapSize = 0;
  size_t mapKeptFrom = 0;         // offset in the window of the first page not given back
  bool givesBackPassed = false;   // a skip gives back the mapped pages it has passed (GiveBackPassedPages)
  bool inMap = false;           // buffer is the window (while a skip runs over it)
  size_t offset = 0;            // file offset of the next byte read into the buffer
  size_t textLimit = SIZE_MAX;  // file offset of a byte 26 found ahead in the mapping
  size_t pos = 0;               // next unread byte in buffer
  size_t end = 0;               // bytes held in buffer; a byte 26 among them is cut off when a search reaches it
  bool endOfText = false;       // end of file or byte 26 seen, and nothing left to read
  bool drained = false;         // end of file or byte 26 reached: nothing more is read from fd
  bool decided = false;         // the first block has been read and the kind of file taken from it
  bool linuxText = false;       // LF line ends and UTF-8 lines (decided from the first block)
  FileError error;              // a failed read, which also ends the text
};

// How a large file is mapped: files from mapFrom bytes on are mapped for skipping, window bytes
// (at least a page) at a time; a skip gives back the pages it has passed more than kept bytes
// behind where the reader asked for it (GiveBackPassedPages), and searches chunk bytes at a
// time, so that a skip of a few lines stays short. Below mapFrom, reading a file costs less than
// mapping it.
struct TextMapSizes {
  size_t mapFrom;
  size_t window;
  size_t kept;
  size_t chunk;
};
constexpr TextMapSizes DefaultTextMapSizes{1 << 20, 4 << 20, 64 << 10, 64 << 10};
// For tests and fuzz targets: sizes that take small files through the mapped reading, for the
// files opened from then on.
void SetTextMapSizes(const TextMapSizes& sizes);

// From now on, a skip over the mapping of file gives back the pages it has passed more than the
// kept distance behind, so that a reader that stays open holds little of a large file. A pass
// over the whole file leaves it off: giving back costs it time and saves nothing lasting.
void GiveBackPassedPages(TextFile& file);

// Opens the regular file name stands for (OpenRegularFile) for reading through buffer (bufferSize bytes).
[[nodiscard]] FileError OpenTextFile(TextFile& file, const std::string& name, uint8_t* buffer, size_t bufferSize);
// True when no more characters can be read (end of file or byte 26).
bool AtEndOfText(TextFile& file);
// True when the file is a Linux text file; reads its first block when nothing has been read yet.
bool IsLinuxText(TextFile& file);
// Reads the next line into line (its first 80 characters) and skips the rest of it;
// false, with line empty, when the text had already ended.
bool ReadTextLine(TextFile& file, std::string& line);
// A line handed out by ReadTextLineView.
struct TextLineView {
  std::string_view text;     // the line's first 80 characters; valid until the file is read again
  char held[MaxLineLength];  // where a line that does not lie whole in the buffer, or was read from UTF-8, is put
                             // together
  char raw[MaxLineLength];   // a UTF-8 line's first bytes, for when it turns out not to be valid
  bool fromUtf8;             // the line was read from UTF-8 (it had bytes from 128 up)
  long notUtf8Column;        // a Linux text file's line read byte for byte because its byte at this
                             // column (from 1) starts no valid UTF-8 sequence; else 0
  uint8_t notUtf8Byte;       // that byte
  int unknownCount;          // characters of text that became "?" for want of a code page 437 one
  uint8_t unknownColumn[MaxLineLength];  // their columns in text, from 1
  char32_t unknownChar[MaxLineLength];   // their code points
};

// Reads the next line as ReadTextLine does, without a copy while the line lies whole in the buffer
// and needs no reading from UTF-8: text is then a view into it, else into line.held. False, with
// text empty, when the text had ended.
bool ReadTextLineView(TextFile& file, TextLineView& line);
// Skips up to n whole lines; stops early at the end of the text.
void SkipTextLines(TextFile& file, long n);
// The line a skip stops at, as its caller tells it: one that begins with bytes[0], one that holds
// one of the three bytes (repeat one to look for fewer), or one that is not plain: more than width
// bytes before its line end, one of the three bytes, a byte from 128 up or a byte 26 in it, in a DOS
// file an LF that does not follow a CR, or one of starts first. The bytes are ASCII, other than the
// line-end bytes and byte 26; for a line that is not plain, bytes[1] and bytes[2] differ in one bit
// at most, and so do starts[0] and starts[1] (the search looks for each pair as one byte).
struct LineTest {
  enum Kind : uint8_t { BeginsWith, Holds, NotPlain } kind;
  uint8_t bytes[3];
  uint8_t starts[2] = {0, 0};
  size_t width = SIZE_MAX;
};
constexpr LineTest LineBeginningWith(uint8_t first) { return {LineTest::BeginsWith, {first, first, first}}; }
constexpr LineTest LineHolding(const uint8_t (&any)[3]) { return {LineTest::Holds, {any[0], any[1], any[2]}}; }
constexpr LineTest LineNotPlain(const uint8_t (&marks)[3], const uint8_t (&starts)[2], size_t width) {
  return {LineTest::NotPlain, {marks[0], marks[1], marks[2]}, {starts[0], starts[1]}, width};
}
// From the start of a line: skips whole lines up to the next one that test stops at (none when
// this line is one), at most limit of them, and returns how many were skipped. A test of the bytes
// a line holds may stop sooner, at a line that runs on past the part of the file searched at once,
// and stops at the last line before a byte 26: the caller reads such a line itself.
long SkipLinesUntil(TextFile& file, const LineTest& test, long limit);
// Gives back the window of the mapping held: the file stays open, and a later skip maps again.
void ReleaseTextMapping(TextFile& file);
// Closes the file; nothing is written.
void CloseTextFile(TextFile& file);
