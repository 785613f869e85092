// Turns the bytes a terminal sends for keys into the PC's key codes: a character
// code, or an extended key with its scan code, as named keys. Pure: the caller supplies the time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/backend.h"

// How long a lone ESC waits for the rest of a sequence before it counts as the Esc key.
constexpr unsigned EscapeWaitMs = 40;

// The decoder's memory between reads: the start of a sequence not yet complete.
struct KeyDecoder {
  uint8_t pending[32] = {};
  uint8_t pendingCount = 0;
  uint64_t lastByteMs = 0;  // when the last byte of pending arrived
  bool swallowing = false;  // inside an over-long control sequence, dropped up to its final byte
};

// Decodes count bytes read at nowMs (any steady millisecond clock), appending every finished key to keys.
void DecodeKeyBytes(KeyDecoder& d, const uint8_t* bytes, size_t count, uint64_t nowMs, std::vector<Key>& keys);
// Ends a waiting sequence once EscapeWaitMs passed since its last byte: a lone ESC becomes the key 27.
void ExpireKeyBytes(KeyDecoder& d, uint64_t nowMs, std::vector<Key>& keys);
// Milliseconds until ExpireKeyBytes would end the waiting sequence (0 when due); -1 when nothing waits.
int KeyWaitRemaining(const KeyDecoder& d, uint64_t nowMs);
// Forgets a waiting sequence (stale input after another program had the terminal).
void ResetKeyDecoder(KeyDecoder& d);
