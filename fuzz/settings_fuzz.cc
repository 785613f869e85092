// Loads arbitrary settings files and saves them again: no crash, the record
// survives a save and a load unchanged, and decoding is stable.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_backend.h"
#include "fuzz/fuzz_dir.h"
#include "viewer/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InstallFuzzBackend();
  // A file shorter than one record is a deliberate run-time error stop: fill it up.
  // Longer files are kept as they are; only their first record is read.
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() < size_t(SettingsBytes)) bytes.resize(SettingsBytes, 0);
  ViewerSettings first;
  ViewerSettings second;
  InFuzzDirectory([&] {
    WriteFuzzFile(SettingsFileName, bytes.data(), bytes.size());
    LoadSettings(first);
    SaveSettings(first);
    LoadSettings(second);
  });
  uint8_t a[SettingsBytes], b[SettingsBytes], c[SettingsBytes];
  EncodeSettings(first, a);
  EncodeSettings(second, b);
  if (std::memcmp(a, b, SettingsBytes) != 0) std::abort();
  // A decoded record encodes to bytes that decode to the same record.
  EncodeSettings(DecodeSettings(a), c);
  if (std::memcmp(a, c, SettingsBytes) != 0) std::abort();
  // The file's first record comes back byte for byte, but for length bytes
  // above their field's capacity, which read as the capacity.
  struct Field {
    int offset, capacity;
  };
  constexpr Field fields[] = {{0, 80},  {151, 80}, {232, 12}, {245, 10}, {256, 12},
                              {269, 5}, {275, 10}, {286, 80}, {369, 255}};
  uint8_t expected[SettingsBytes];
  std::memcpy(expected, bytes.data(), SettingsBytes);
  for (const Field& f : fields) {
    if (expected[f.offset] > f.capacity) expected[f.offset] = uint8_t(f.capacity);
  }
  if (std::memcmp(a, expected, SettingsBytes) != 0) std::abort();
  return 0;
}
