/*
 * Converts ViewerSettings to and from its 625-byte record, supplies the values of a new record and
 * reads a record from an open file. Encoding and decoding share one table of offsets, so the
 * layout does not depend on how the compiler lays out the struct. ReadSettingsRecord gathers the
 * whole record before decoding it and uses up the descriptor it is given.
 */
#include "shared/settings.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int SignatureOffset = 0;
constexpr int Reserved1Offset = 81;
constexpr int PictureDirOffset = 151;
constexpr int GifViewerOffset = 232;
constexpr int GifParamOffset = 245;
constexpr int AnimProgramOffset = 256;
constexpr int AnimExtensionOffset = 269;
constexpr int AnimParamOffset = 275;
constexpr int ReturnDirOffset = 286;
constexpr int Reserved2Offset = 367;
constexpr int NoticeOffset = 369;

// Each field must start where the one before ends, a string of capacity N taking N + 1 bytes:
// GifViewer at 232 holds 12 characters, so GifParam starts at 245. The widths are written out
// here, so a field resized in ViewerSettings needs its offsets and these checks changed too.
static_assert(Reserved1Offset == SignatureOffset + 81);
static_assert(PictureDirOffset == Reserved1Offset + 70);
static_assert(GifViewerOffset == PictureDirOffset + 81);
static_assert(GifParamOffset == GifViewerOffset + 13);
static_assert(AnimProgramOffset == GifParamOffset + 11);
static_assert(AnimExtensionOffset == AnimProgramOffset + 13);
static_assert(AnimParamOffset == AnimExtensionOffset + 6);
static_assert(ReturnDirOffset == AnimParamOffset + 11);
static_assert(Reserved2Offset == ReturnDirOffset + 81);
static_assert(NoticeOffset == Reserved2Offset + 2);
static_assert(NoticeOffset + 256 == SettingsBytes, "the record is 625 bytes with no gaps");

template <int N>
void PutString(const PString<N>& s, uint8_t* out, int offset) {
  // Copies the full capacity, including bytes past the current length, so leftovers in a field
  // reach the record.
  std::memcpy(out + offset, s.b, N + 1);
}

template <int N>
void GetString(PString<N>& s, const uint8_t* in, int offset) {
  std::memcpy(s.b, in + offset, N + 1);
  // A length byte of 200 in a 12-character field becomes 12, and encoding the field again writes
  // 12.
  if (s.b[0] > N) s.b[0] = uint8_t(N);
}

// Reads up to size bytes; the count read, or -1 on a read error (errno set).
ssize_t ReadUpTo(int fd, uint8_t* data, size_t size) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = read(fd, data + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // End of file before size bytes: the caller sees the short count.
    if (n == 0) break;
    got += size_t(n);
  }
  return ssize_t(got);
}

}  // namespace

void EncodeSettings(const ViewerSettings& s, uint8_t out[SettingsBytes]) {
  PutString(s.Signature, out, SignatureOffset);
  std::memcpy(out + Reserved1Offset, s.Reserved1, sizeof s.Reserved1);
  PutString(s.PictureDir, out, PictureDirOffset);
  PutString(s.GifViewer, out, GifViewerOffset);
  PutString(s.GifParam, out, GifParamOffset);
  PutString(s.AnimProgram, out, AnimProgramOffset);
  PutString(s.AnimExtension, out, AnimExtensionOffset);
  PutString(s.AnimParam, out, AnimParamOffset);
  PutString(s.ReturnDir, out, ReturnDirOffset);
  std::memcpy(out + Reserved2Offset, s.Reserved2, sizeof s.Reserved2);
  PutString(s.Notice, out, NoticeOffset);
}

// Encoding the result gives the same 625 bytes back, except for length bytes that were above their
// capacity.
ViewerSettings DecodeSettings(const uint8_t in[SettingsBytes]) {
  ViewerSettings s;
  GetString(s.Signature, in, SignatureOffset);
  std::memcpy(s.Reserved1, in + Reserved1Offset, sizeof s.Reserved1);
  GetString(s.PictureDir, in, PictureDirOffset);
  GetString(s.GifViewer, in, GifViewerOffset);
  GetString(s.GifParam, in, GifParamOffset);
  GetString(s.AnimProgram, in, AnimProgramOffset);
  GetString(s.AnimExtension, in, AnimExtensionOffset);
  GetString(s.AnimParam, in, AnimParamOffset);
  GetString(s.ReturnDir, in, ReturnDirOffset);
  std::memcpy(s.Reserved2, in + Reserved2Offset, sizeof s.Reserved2);
  GetString(s.Notice, in, NoticeOffset);
  return s;
}

ViewerSettings DefaultSettings(std::string_view currentDir) {
  ViewerSettings s;
  static const char signature[] = "QUENDRIX (C) FILE SWAPPING DATA\x1A\0\x1B[7m";
  static_assert(sizeof signature - 1 == 37);
  // The text has a zero byte inside it, so the length is passed explicitly; taken as a C string it
  // would stop after 32 characters.
  s.Signature.Set(std::string_view(signature, 37));
  s.PictureDir.Set("\\");
  s.GifViewer.Set("VPIC.EXE");
  s.GifParam.Set("/R");
  s.AnimProgram.Set("GRASPRT.EXE");
  s.AnimExtension.Set(".GL");
  s.AnimParam.Set("/");
  s.ReturnDir.Set(currentDir);
  s.Notice.Set("Quendrix help viewer settings: the picture directory and the GIF and animation programs.");
  return s;
}

FileError ReadSettingsRecord(int fd, ViewerSettings& s) {
  uint8_t record[SettingsBytes];
  ssize_t got = ReadUpTo(fd, record, sizeof record);
  // Saved because close may overwrite errno.
  int readErrno = errno;
  bool closed = close(fd) == 0;
  if (got < 0) return ErrnoFileError(readErrno, "read", SettingsFileName);
  // A 624-byte file ends here, while bytes past 625 are never looked at. On this and the other
  // errors s keeps its old value.
  if (got < SettingsBytes) return MakeFileError(100, "read", SettingsFileName);
  if (!closed) return ErrnoFileError(errno, "close", SettingsFileName);
  s = DecodeSettings(record);
  return {};
}
