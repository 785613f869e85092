/*
 * Supplies the byte-at-a-time and SSE2 vector operations from which the shared kernels build their
 * search tables, and picks the table callers use. A table is a set of function pointers, so
 * choosing a width once redirects every search made through it. The choice lives in one file-wide
 * pointer, filled on first use or set beforehand by request.
 */
#include "shared/textscan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#include "shared/textscan_kernels.h"

// One byte at a time: the path for CPUs without vectors, and the reference the others are tested against.
struct PlainLanes {
  using V = uint8_t;
  static constexpr size_t Width = 1;
  static V Load(const uint8_t* p) { return *p; }
  static V Splat(uint8_t b) { return b; }
  static V Zero() { return 0; }
  static V Eq(V a, V b) { return a == b ? 0xFF : 0; }
  static V Or(V a, V b) { return V(a | b); }
  static V And(V a, V b) { return V(a & b); }
  static V AndNot(V a, V b) { return V(~a & b); }
  // Takes the top bit, as movemask does per byte: 0xFF and 0x80 give 1, 0x7F gives 0, so raw bytes
  // can be tested for 128 and up.
  static uint32_t Bits(V v) { return v >> 7; }
  static V Count(V acc, V eq) { return V(acc + (eq & 1)); }
  static size_t Sum(V acc) { return acc; }
};

#if defined(__SSE2__)
struct Sse2Lanes {
  using V = __m128i;
  static constexpr size_t Width = 16;
  static V Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static V Splat(uint8_t b) { return _mm_set1_epi8(char(b)); }
  static V Zero() { return _mm_setzero_si128(); }
  static V Eq(V a, V b) { return _mm_cmpeq_epi8(a, b); }
  static V Or(V a, V b) { return _mm_or_si128(a, b); }
  static V And(V a, V b) { return _mm_and_si128(a, b); }
  static V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
  static uint32_t Bits(V v) { return uint32_t(_mm_movemask_epi8(v)); }
  // A match is 0xFF, or -1, so subtracting it adds one to that byte's counter; 255 rounds at most
  // keep it from wrapping.
  static V Count(V acc, V eq) { return _mm_sub_epi8(acc, eq); }
  static size_t Sum(V acc) {
    __m128i sums = _mm_sad_epu8(acc, _mm_setzero_si128());
    // Each 64-bit half holds the sum of eight counters, at most 8 * 255 = 2040, so reading 32 bits
    // loses nothing.
    return size_t(_mm_cvtsi128_si32(sums)) + size_t(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
};
constexpr TextScan Sse2Scan = ScanOf<Sse2Lanes>();
#endif

constexpr TextScan PlainScan = ScanOf<PlainLanes>();

const TextScan* active = nullptr;

const TextScan* Widest() {
  if (const TextScan* scan = TextScanOf(TextScanWidth::Avx2)) return scan;
  if (const TextScan* scan = TextScanOf(TextScanWidth::Sse2)) return scan;
  return &PlainScan;
}

}  // namespace

const TextScan* TextScanOf(TextScanWidth width) {
  switch (width) {
    case TextScanWidth::Plain: return &PlainScan;
    case TextScanWidth::Sse2:
#if defined(__SSE2__)
      return &Sse2Scan;
#else
      return nullptr;
#endif
    case TextScanWidth::Avx2:
#if defined(__x86_64__) && defined(__GNUC__)
      __builtin_cpu_init();  // this may run before the constructors that would set up the check
      // Avx2TextScan may still return null here, and Widest then tries SSE2.
      if (__builtin_cpu_supports("avx2")) return Avx2TextScan();
#endif
      return nullptr;
  }
  return nullptr;
}

const TextScan& ActiveTextScan() {
  // A width already set by UseTextScanWidth is kept, since detection runs only while the pointer
  // is null.
  if (!active) active = Widest();
  return *active;
}

bool UseTextScanWidth(TextScanWidth width) {
  const TextScan* scan = TextScanOf(width);
  if (scan) active = scan;
  return scan != nullptr;
}
