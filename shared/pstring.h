// Length-prefixed strings of fixed capacity, laid out as one length byte
// followed by N character bytes (code page 437).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

template <int N>
struct PString {
  static_assert(N >= 1 && N <= 255, "a length byte holds at most 255");
  static constexpr int Capacity = N;

  // b[0] is the length, b[1..N] the characters; position i of the text is b[i].
  uint8_t b[N + 1] = {};

  // The length, never more than the capacity even when the length byte says so.
  int Length() const { return b[0] > N ? N : b[0]; }

  // The text as a byte string.
  std::string Str() const { return std::string(reinterpret_cast<const char*>(b + 1), Length()); }
  // The text as a view of its characters, valid while the string is unchanged.
  std::string_view View() const { return std::string_view(reinterpret_cast<const char*>(b + 1), size_t(Length())); }

  // Replaces the text with s cut to the capacity; bytes past the new length are kept.
  void Set(std::string_view s) {
    size_t n = s.size() > size_t(N) ? size_t(N) : s.size();
    std::memcpy(b + 1, s.data(), n);
    b[0] = uint8_t(n);
  }
};
