// Feeds the key decoder a fast stream of keys of the key tables, cut into reads anywhere,
// the reads coming close together as in a flood or a paste: it must give exactly the keys
// of the stream, however it is cut and however the waits between reads fall.
//
// Input: the first half picks the keys (each byte one key of the table below), the second
// half cuts the stream (each byte a read: low 4 bits its length less one, high 4 bits the
// time since the read before, in steps that stay within one stream).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/keydecode.h"

namespace {

struct StreamKey {
  const char* bytes;
  KeyEvent event;
};

const StreamKey Table[] = {
    {"\x1b[A", Key::Up},
    {"\x1bOB", Key::Down},
    {"\x1b[C", Key::Right},
    {"\x1b[1;5D", Key::CtrlLeft},
    {"\x1b[H", Key::Home},
    {"\x1b[4~", Key::End},
    {"\x1b[5~", Key::PgUp},
    {"\x1b[6;5~", Key::CtrlPgDn},
    {"\x1b[[A", Key::F1},
    {"\x1bOQ", Key::F2},
    {"\x1b[21~", Key::F10},
    {"\x1b[24;2~", Key::ShiftF12},
    {"\x1b[Z", Key::ShiftTab},
    {"\x1b\t", Key::ShiftTab},
    {"\x1bs", Key::AltS},
    {"\xc3\xb3", CharKey(0xA2)},
    {"\x1b\x7f", Key::AltBackspace},
    {"\x1b"
     "9",
     Key::Alt9},
    {"\r", Key::Enter},
    {"\x7f", Key::Backspace},
    {"\t", Key::Tab},
    {"q", CharKey('q')},
    {"\xe2\x96\x93", CharKey(0xB2)},
    {"\xc3\xa9", CharKey(0x82)},
    {"\x1b[<0;1;1M", KeyEvent(Key::Mouse, {MouseButton::Left, true, 1, 1})},
    {"\x1b[<2;80;25m", KeyEvent(Key::Mouse, {MouseButton::Right, false, 80, 25})},
    {"\x1b[<65;200;60M", KeyEvent(Key::Mouse, {MouseButton::WheelDown, true, 200, 60})},
    {"\x1b[M !!", Key::None},
    {"\x1b[200~", Key::None},
    {"\x1b[201~", Key::None},
};
constexpr size_t TableSize = sizeof Table / sizeof Table[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t picks = size / 2;
  std::string stream;
  std::vector<KeyEvent> expected;
  for (size_t i = 0; i < picks; i++) {
    const StreamKey& k = Table[data[i] % TableSize];
    stream += k.bytes;
    if (k.event.key != Key::None) expected.push_back(k.event);
  }

  KeyDecoder d;
  std::vector<KeyEvent> keys;
  uint64_t now = 1000;
  // The stream is under way: a key came just before it.
  DecodeKeyBytes(d, reinterpret_cast<const uint8_t*>("x"), 1, now, keys);
  keys.clear();
  size_t at = 0;
  size_t control = picks;
  while (at < stream.size()) {
    uint8_t c = control < size ? data[control++] : 0xFF;
    size_t length = (c & 0x0F) + 1;
    if (length > stream.size() - at) length = stream.size() - at;
    const uint64_t gap = uint64_t(c >> 4) * (StreamGapMs - 1) / 15;
    now += gap;
    // Nothing was waiting until a moment before this read: the caller may end a wait then.
    if (gap > 0) ExpireKeyBytes(d, now - 1, keys);
    DecodeKeyBytes(d, reinterpret_cast<const uint8_t*>(stream.data()) + at, length, now, keys);
    at += length;
    if (KeyWaitRemaining(d, now) > int(SequenceWaitMs)) std::abort();
  }
  ExpireKeyBytes(d, now + SequenceWaitMs, keys);
  if (keys != expected) std::abort();
  return 0;
}
