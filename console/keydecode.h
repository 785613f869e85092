// Turns the bytes a terminal sends for keys into named keys (the PC's character and
// scan codes) and mouse reports. Pure: the caller supplies the time.
//
// A sequence cut by a read waits for its rest; only the caller knows whether more
// bytes are waiting, so only ExpireKeyBytes, called when none are, ends the wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/keys.h"

// How long a lone ESC that came in a read of its own, after a quiet spell, waits for
// the rest of a sequence before it is the Esc key. Terminals, tmux and ssh send each
// key's bytes in one write, so this ESC is nearly always the key itself.
constexpr unsigned EscapeWaitMs = 5;
// How long every other unfinished sequence waits for its rest: "ESC [", a cut UTF-8
// character or mouse report, or an ESC at the end of a read that brought other bytes
// too (a stream cut by a read).
constexpr unsigned SequenceWaitMs = 50;
// Bytes within this time of the previous read belong to one stream (a paste, a flood).
constexpr unsigned StreamGapMs = 20;

// The decoder's memory between reads: the start of a sequence not yet complete.
struct KeyDecoder {
  uint8_t pending[32] = {};
  uint8_t pendingCount = 0;
  uint64_t lastByteMs = 0;  // when the last bytes were read
  bool anyBytes = false;    // lastByteMs holds a read
  unsigned waitMs = 0;      // how long pending waits from lastByteMs
  bool swallowing = false;  // inside an over-long control sequence, dropped up to its final byte
};

// Decodes count bytes read at nowMs (any steady millisecond clock), appending every finished key to keys.
// Bytes join a waiting sequence however late they are read.
void DecodeKeyBytes(KeyDecoder& d, const uint8_t* bytes, size_t count, uint64_t nowMs, std::vector<KeyEvent>& keys);
// Call when no byte is waiting to be read: once the wait has passed, ends the waiting
// sequence (a lone ESC becomes Esc, a cut sequence is dropped).
void ExpireKeyBytes(KeyDecoder& d, uint64_t nowMs, std::vector<KeyEvent>& keys);
// Milliseconds until ExpireKeyBytes would end the waiting sequence (0 when due); -1 when nothing waits.
int KeyWaitRemaining(const KeyDecoder& d, uint64_t nowMs);
// Forgets a waiting sequence (stale input after another program had the terminal).
void ResetKeyDecoder(KeyDecoder& d);
