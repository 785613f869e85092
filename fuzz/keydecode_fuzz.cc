// Feeds arbitrary terminal input to the key decoder in arbitrary chunks and at
// arbitrary times, ending waits whenever a gap lets the input run empty: it must
// never crash, every key it gives is a real code or a real mouse report, and cutting
// a chunk into single bytes read at the same moment changes nothing.
//
// Input: chunks, each one control byte (low 4 bits the chunk's length, high 4 bits
// the time since the previous chunk in steps of 7 ms) and then the chunk's bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/keydecode.h"

namespace {

// True when the input holds a run of parameter bytes long enough to overflow the
// decoder's memory of a waiting sequence: such a sequence is dropped when it comes
// in pieces but may still be read when it comes whole.
bool HasOverlongSequence(const std::vector<uint8_t>& bytes) {
  size_t run = 0;
  for (uint8_t b : bytes) {
    run = b >= 0x20 && b <= 0x3F ? run + 1 : 0;
    if (run + 3 > sizeof(KeyDecoder{}.pending)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoder whole;
  KeyDecoder single;
  std::vector<KeyEvent> keys;
  std::vector<KeyEvent> singleKeys;
  std::vector<uint8_t> stream;
  uint64_t now = 1000;
  size_t i = 0;
  while (i < size) {
    uint8_t control = data[i++];
    size_t length = control & 0x0F;
    const uint64_t gap = (control >> 4) * 7;
    now += gap;
    if (length > size - i) length = size - i;
    // Nothing came during the gap: the caller may end a wait up to a moment before the chunk.
    if (gap > 0) {
      ExpireKeyBytes(whole, now - 1, keys);
      ExpireKeyBytes(single, now - 1, singleKeys);
    }
    DecodeKeyBytes(whole, data + i, length, now, keys);
    for (size_t k = 0; k < length; k++) DecodeKeyBytes(single, data + i + k, 1, now, singleKeys);
    stream.insert(stream.end(), data + i, data + i + length);
    i += length;
    if (whole.pendingCount > sizeof whole.pending) std::abort();
    int wait = KeyWaitRemaining(whole, now);
    if (wait < -1 || wait > int(SequenceWaitMs)) std::abort();
  }
  ExpireKeyBytes(whole, now + SequenceWaitMs, keys);
  ExpireKeyBytes(single, now + SequenceWaitMs, singleKeys);
  if (KeyWaitRemaining(whole, now + SequenceWaitMs) != -1) std::abort();
  for (const KeyEvent& e : keys) {
    if (IsExtended(e.key) && KeyCodeOf(e.key) == 0) std::abort();
    if (e.key == Key::Mouse && (e.mouse.column < 1 || e.mouse.row < 1)) std::abort();
  }
  if (!HasOverlongSequence(stream) && keys != singleKeys) std::abort();
  return 0;
}
