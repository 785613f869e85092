// The lanes the scanning kernels are written over, one type per vector width: a vector V of
// Width bytes and the few operations the kernels use on it (a byte's top bit is its bit in Bits;
// Eq gives FFh or 0 a byte). The plain lanes are one byte wide: the path for CPUs without vectors,
// and the reference the others are tested against.
// Included inside an unnamed namespace by the files that build a width's kernels, each with the
// code generation of its width, so that no width's code is shared between them, after <cstdint> and
// the intrinsics headers of its width. No include guard.

// One byte at a time: the path for CPUs without vectors, and the reference the others are tested against.
struct PlainLanes {
  using V = uint8_t;
  static constexpr size_t Width = 1;
  static V Load(const uint8_t* p) { return *p; }
  static void Store(uint8_t* p, V v) { *p = v; }
  static V Splat(uint8_t b) { return b; }
  static V Zero() { return 0; }
  static V Eq(V a, V b) { return a == b ? 0xFF : 0; }
  static V Or(V a, V b) { return V(a | b); }
  static V And(V a, V b) { return V(a & b); }
  static V AndNot(V a, V b) { return V(~a & b); }
  static uint32_t Bits(V v) { return v >> 7; }
  static V Count(V acc, V eq) { return V(acc + (eq & 1)); }
  static size_t Sum(V acc) { return acc; }
};

#if defined(__SSE2__)
struct Sse2Lanes {
  using V = __m128i;
  static constexpr size_t Width = 16;
  static V Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(uint8_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static V Splat(uint8_t b) { return _mm_set1_epi8(char(b)); }
  static V Zero() { return _mm_setzero_si128(); }
  static V Eq(V a, V b) { return _mm_cmpeq_epi8(a, b); }
  static V Or(V a, V b) { return _mm_or_si128(a, b); }
  static V And(V a, V b) { return _mm_and_si128(a, b); }
  static V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
  static uint32_t Bits(V v) { return uint32_t(_mm_movemask_epi8(v)); }
  static V Count(V acc, V eq) { return _mm_sub_epi8(acc, eq); }
  static size_t Sum(V acc) {
    __m128i sums = _mm_sad_epu8(acc, _mm_setzero_si128());
    return size_t(_mm_cvtsi128_si32(sums)) + size_t(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
};
#endif

#if defined(__AVX2__)
struct Avx2Lanes {
  using V = __m256i;
  static constexpr size_t Width = 32;
  static V Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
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
#endif
