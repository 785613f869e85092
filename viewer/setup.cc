#include "viewer/setup.h"

#include <cstring>
#include <string_view>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/toolkit.h"
#include "viewer/title.h"

namespace {

constexpr int SetupFieldCount = 6;
constexpr uint8_t LabelColumn = 12;
constexpr uint8_t ValueColumn = 41;

// One field of the screen: where it stands, how long an edit may make it, what may be typed.
struct SetupField {
  uint8_t row;
  const char* label;
  uint8_t limit;
  int cls;
};
constexpr SetupField SetupFields[SetupFieldCount] = {
    {9, "Program / Picture Directory: ______________________________", 30, AnyChar},
    {10, " Program Name Of GIF Viewer: ____________", 12, FileNameChars},
    {11, "  GIF Viewer Optional Param: __________", 10, AnyChar},
    {13, "   Program Name of Animator: ____________", 12, FileNameChars},
    {14, "   Animation Data Extension: _____", 5, FileNameChars},
    {15, "   Animation Optional Param: __________", 10, AnyChar},
};

// A field's string in the record: its length byte followed by capacity character bytes.
struct FieldString {
  uint8_t* b;
  int capacity;
};

template <int N>
FieldString Ref(PString<N>& s) {
  return {s.b, N};
}

FieldString FieldOf(ViewerSettings& s, int field) {
  switch (field) {
    case 1: return Ref(s.PictureDir);
    case 2: return Ref(s.GifViewer);
    case 3: return Ref(s.GifParam);
    case 4: return Ref(s.AnimProgram);
    case 5: return Ref(s.AnimExtension);
    default: return Ref(s.AnimParam);
  }
}

int LengthOf(const FieldString& f) { return f.b[0] > f.capacity ? f.capacity : f.b[0]; }

std::string_view TextOf(const FieldString& f) {
  return std::string_view(reinterpret_cast<const char*>(f.b + 1), size_t(LengthOf(f)));
}

// Edits one field and returns the editor's result. The editor is handed a copy cut to the
// field's limit, because it expects no more text than it may edit. A value that fits comes out
// exactly as if it had been edited in place. A longer value (only from a file written by other
// means) stays whole unless the edit changed the copy: an accepted edit (Key::None) takes the
// copy, whose text ends at the cursor; an edit left by another key lays the typed cells over
// the value's first cells and keeps its length, as the editor keeps the length it found.
Key EditSetupField(ViewerSettings& settings, int field) {
  const SetupField& f = SetupFields[field - 1];
  FieldString value = FieldOf(settings, field);
  uint8_t entry[256] = {};
  std::memcpy(entry, value.b, size_t(value.capacity) + 1);
  entry[0] = uint8_t(LengthOf(value) > f.limit ? f.limit : LengthOf(value));
  uint8_t work[256] = {};
  std::memcpy(work, entry, sizeof work);

  Key result = EditField(work, f.limit, ValueColumn, f.row, f.cls);

  if (std::memcmp(work, entry, size_t(f.limit) + 1) == 0) return result;
  if (result == Key::None) {
    std::memcpy(value.b, work, size_t(value.capacity) + 1);
  } else {
    std::memcpy(value.b + 1, work + 1, f.limit);
  }
  return result;
}

void DrawSetupScreen(ViewerSettings& settings) {
  TextColor(1);
  TextBackground(7);
  FillWindow(177);
  ShowStatusLine(ViewerTitle());
  TextColor(15);
  TextBackground(1);
  DrawFrame(5, 7, 75, 20, true, true, false);
  WriteAt("GIF / Animation  Viewer Set-Up", 0, 7);
  for (const SetupField& f : SetupFields) WriteAt(f.label, LabelColumn, f.row);
  WriteAt("Press [F10] When Done", 0, 18);
  TextColor(15);
  for (int field = 1; field <= SetupFieldCount; field++)
    WriteAt(TextOf(FieldOf(settings, field)), ValueColumn, SetupFields[field - 1].row);
}

}  // namespace

void SetupScreen(ViewerSettings& settings) {
  WindowState* level = OpenScreenLevel();
  uint8_t field = 1;
  DrawSetupScreen(settings);
  Key result;
  do {
    result = EditSetupField(settings, field);
    NextField(result, field, SetupFieldCount);
  } while (result != Key::F10);
  SaveSettings(settings);
  CloseScreenLevel(level);
}
