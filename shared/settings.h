// The viewer's settings file "Quendrix.QX": one 625-byte ViewerSettings record.
#pragma once

#include <cstdint>
#include <string_view>

#include "shared/fileerror.h"
#include "shared/pstring.h"

constexpr int SettingsBytes = 625;
constexpr const char* SettingsFileName = "Quendrix.QX";

struct ViewerSettings {
  PString<80> Signature;       // offset 0
  uint8_t Reserved1[70] = {};  // offset 81, carried through unchanged
  PString<80> PictureDir;      // offset 151
  PString<12> GifViewer;       // offset 232
  PString<10> GifParam;        // offset 245
  PString<12> AnimProgram;     // offset 256
  PString<5> AnimExtension;    // offset 269
  PString<10> AnimParam;       // offset 275
  PString<80> ReturnDir;       // offset 286
  uint8_t Reserved2[2] = {};   // offset 367, carried through unchanged
  PString<255> Notice;         // offset 369
};

// Encodes the record byte for byte at its fixed offsets.
void EncodeSettings(const ViewerSettings& s, uint8_t out[SettingsBytes]);
// Decodes 625 bytes; a length byte above a field's capacity is taken as the capacity.
ViewerSettings DecodeSettings(const uint8_t in[SettingsBytes]);
// The record of a newly created file, whose return directory is currentDir cut to 80.
ViewerSettings DefaultSettings(std::string_view currentDir);
// Reads the record from the open file fd (SettingsFileName) and closes it; a file shorter
// than the record is error 100.
[[nodiscard]] FileError ReadSettingsRecord(int fd, ViewerSettings& s);
