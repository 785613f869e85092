// Runs the whole check of quencheck over an arbitrary help source, with an index built
// from it, taken from the input or missing, and with or without a settings file and a
// picture directory: no crash, and the findings as the checker promises them.
//
// Input: a mode byte, then the help source; with mode bit 1 the last bytes are the index,
// as many as the byte before them says (in 35-byte records; the rest of a record cut
// short is kept), else bit 0 builds it with the builder's core. Bit 2 writes a settings
// file naming "pics" (with a picture, an animation and the GIF viewer in it) and bit 3
// one naming a directory that is not there; bit 4 leaves the default programs missing;
// bit 5 takes the source through a mapping however small it is (a page at a time).
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "checker/check.h"
#include "fuzz/fuzz_dir.h"
#include "indexer/indexing.h"
#include "shared/settings.h"
#include "shared/textfile.h"
#include "shared/topic.h"

namespace {

void WriteText(const std::string& name, const std::string& text) {
  WriteFuzzFile(FuzzPath(name), reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void WriteSettingsFile(const char* pictureDir, bool programs) {
  ViewerSettings s = DefaultSettings("");
  s.PictureDir.Set(pictureDir);
  if (programs) {
    s.GifViewer.Set("show");
    s.AnimProgram.Set("show");
  }
  uint8_t record[SettingsBytes];
  EncodeSettings(s, record);
  WriteFuzzFile(FuzzPath(SettingsFileName), record, SettingsBytes);
}

// Lines of the source as the checker counts them, at most: every CR, LF and the last line.
long MostLines(const uint8_t* data, size_t size) {
  long lines = 1;
  for (size_t i = 0; i < size; i++) lines += data[i] == '\r' || data[i] == '\n';
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const uint8_t* source = data + 1;
  size_t sourceSize = size - 1;
  std::vector<uint8_t> index;
  bool ownIndex = false;
  if ((mode & 2) && sourceSize > 0) {
    size_t records = source[sourceSize - 1];
    size_t bytes = records * TopicEntryBytes;
    sourceSize--;
    if (bytes > sourceSize) bytes = sourceSize;
    index.assign(source + sourceSize - bytes, source + sourceSize);
    sourceSize -= bytes;
  }
  static bool prepared = false;
  if (!prepared) {
    mkdir(FuzzPath("pics").c_str(), 0755);
    WriteText("pics/There.GIF", "GIF89a");
    WriteText("pics/Spin.GL", "x");
    WriteText("pics/show", "#!/bin/sh\n");
    chmod(FuzzPath("pics/show").c_str(), 0755);
    WriteText("Other.Hlp", "##O\r\n!#\r\n");
    WriteText("Other.Hdx", "");
    prepared = true;
  }
  SetTextMapSizes(mode & 32 ? TextMapSizes{1, 0, 0, 97} : DefaultTextMapSizes);
  InFuzzDirectory([&] {
    WriteFuzzFile("F.Hlp", source, sourceSize);
    unlink("F.Hdx");
    if (mode & 2) {
      WriteFuzzFile("F.Hdx", index.data(), index.size());
    } else if (mode & 1) {
      SilentProgress silent;
      ownIndex = !BuildIndex("F", silent);
    }
    unlink(SettingsFileName);
    if (mode & 4) WriteSettingsFile("pics", !(mode & 16));
    if (mode & 8) WriteSettingsFile("nowhere", true);

    CheckReport report = CheckHelpFile("F");
    const long lines = MostLines(source, sourceSize);
    int previousFile = 0;
    long previousLine = 0;
    for (const Finding& f : report.findings) {
      // File by file, and line by line in each, the whole file's findings first.
      if (f.file < previousFile) std::abort();
      if (f.file != previousFile) previousLine = 0;
      if (f.line < previousLine) std::abort();
      previousFile = f.file;
      previousLine = f.line;
      if (f.level > ErrorLevel || f.text.empty()) std::abort();
      if (f.file == SourceFile && f.line > lines) std::abort();
      if (f.file == SettingsFile && f.line != 0) std::abort();
      // Nothing from the files reaches the output as a control byte.
      for (char c : FormatFinding(report, f)) {
        if (uint8_t(c) < 0x20 || uint8_t(c) == 0x7F) std::abort();
      }
      // An index just built from the source fits it.
      if (ownIndex && f.file == IndexFile) std::abort();
      if (ownIndex && f.text.ends_with(": run quenbild F")) std::abort();
    }
    int code = CheckExitCode(report);
    if (code < 0 || code > 2) std::abort();
  });
  return 0;
}
