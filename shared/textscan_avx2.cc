// Built with AVX2 code generation: nothing here may be called before the CPU is known to have it,
// so everything but the table's address stays inside this file.
#include "shared/textscan.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace {

#include "shared/textscan_kernels.h"

struct Avx2Lanes {
  using V = __m256i;
  static constexpr size_t Width = 32;
  static V Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static V Splat(uint8_t b) { return _mm256_set1_epi8(char(b)); }
  static V Zero() { return _mm256_setzero_si256(); }
  static V Eq(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
  static V Or(V a, V b) { return _mm256_or_si256(a, b); }
  static V And(V a, V b) { return _mm256_and_si256(a, b); }
  static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
  static uint32_t Bits(V v) { return uint32_t(_mm256_movemask_epi8(v)); }
  static V Count(V acc, V eq) { return _mm256_sub_epi8(acc, eq); }
  static size_t Sum(V acc) {
    __m256i sums = _mm256_sad_epu8(acc, _mm256_setzero_si256());
    __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return size_t(_mm_cvtsi128_si64(half)) + size_t(_mm_extract_epi64(half, 1));
  }
};

constexpr TextScan Avx2Scan = ScanOf<Avx2Lanes>();

}  // namespace

const TextScan* Avx2TextScan() { return &Avx2Scan; }
#else
const TextScan* Avx2TextScan() { return nullptr; }
#endif
