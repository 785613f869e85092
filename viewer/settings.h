// The viewer's settings file "Quendrix.QX": one 625-byte ViewerSettings record.
#pragma once

#include <cstdint>

#include "console/pstring.h"

constexpr int SettingsBytes = 625;
constexpr const char* SettingsFileName = "Quendrix.QX";

struct ViewerSettings {
  PString<80> Signature;        // offset 0
  uint8_t Reserved1[70] = {};   // offset 81, carried through unchanged
  PString<80> PictureDir;       // offset 151
  PString<12> GifViewer;        // offset 232
  PString<10> GifParam;         // offset 245
  PString<12> AnimProgram;      // offset 256
  PString<5> AnimExtension;     // offset 269
  PString<10> AnimParam;        // offset 275
  PString<80> ReturnDir;        // offset 286
  uint8_t Reserved2[2] = {};    // offset 367, carried through unchanged
  PString<255> Notice;          // offset 369
};

// The program's one settings record, alive for the whole run.
extern ViewerSettings Settings;

// Encodes the record byte for byte at its fixed offsets.
void EncodeSettings(const ViewerSettings& s, uint8_t out[SettingsBytes]);
// Decodes 625 bytes; a length byte above a field's capacity is taken as the capacity.
ViewerSettings DecodeSettings(const uint8_t in[SettingsBytes]);
// The record of a newly created file; the return directory is the current directory cut to 80.
ViewerSettings DefaultSettings();
// Reads "Quendrix.QX" over the defaults, or creates it with them; failures stop the program.
void LoadSettings(ViewerSettings& s);
// Writes the whole record to "Quendrix.QX" (through a temporary file renamed over it).
void SaveSettings(const ViewerSettings& s);
