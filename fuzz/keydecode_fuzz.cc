// Feeds arbitrary terminal input to the key decoder in arbitrary chunks and at
// arbitrary times: it must never crash, every key it gives is a real code, and
// cutting a chunk into single bytes that arrive at the same moment changes nothing.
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
  std::vector<Key> keys;
  std::vector<Key> singleKeys;
  std::vector<uint8_t> stream;
  uint64_t now = 1000;
  size_t i = 0;
  while (i < size) {
    uint8_t control = data[i++];
    size_t length = control & 0x0F;
    now += (control >> 4) * 7;
    if (length > size - i) length = size - i;
    ExpireKeyBytes(whole, now, keys);
    DecodeKeyBytes(whole, data + i, length, now, keys);
    ExpireKeyBytes(single, now, singleKeys);
    for (size_t k = 0; k < length; k++) DecodeKeyBytes(single, data + i + k, 1, now, singleKeys);
    stream.insert(stream.end(), data + i, data + i + length);
    i += length;
    if (whole.pendingCount > sizeof whole.pending) std::abort();
    int wait = KeyWaitRemaining(whole, now);
    if (wait < -1 || wait > int(EscapeWaitMs)) std::abort();
  }
  ExpireKeyBytes(whole, now + EscapeWaitMs, keys);
  ExpireKeyBytes(single, now + EscapeWaitMs, singleKeys);
  if (KeyWaitRemaining(whole, now + EscapeWaitMs) != -1) std::abort();
  for (const Key& k : keys) {
    if (IsExtended(k) && KeyCodeOf(k) == 0) std::abort();
  }
  if (!HasOverlongSequence(stream) && keys != singleKeys) std::abort();
  return 0;
}
