#include "shared/textscan.h"

#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#include "shared/textscan_kernels.h"
#include "text/lanes.h"

#if defined(__SSE2__)
constexpr TextScan Sse2Scan = ScanOf<Sse2Lanes>();
#endif

constexpr TextScan PlainScan = ScanOf<PlainLanes>();

#if defined(__SSE2__)
using BlockLanes = Sse2Lanes;
#else
using BlockLanes = PlainLanes;
#endif

// Sixteen bytes of it from 32 - k on keep the first k bytes of a block of 16 (k from -16 to 32).
constexpr uint8_t KeepFirst[64] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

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

void CopyBlankedBytes(const char* from, size_t held, size_t n, uint8_t* to) {
  using L = BlockLanes;
  const L::V spaces = L::Splat(' ');
  for (size_t at : {size_t(0), n - 16}) {
    const ptrdiff_t kept = ptrdiff_t(held) - ptrdiff_t(at);
    for (size_t j = 0; j < 16; j += L::Width) {
      const L::V keep = L::Load(KeepFirst + 32 - kept + ptrdiff_t(j));
      const L::V v = L::Load(reinterpret_cast<const uint8_t*>(from) + at + j);
      L::Store(to + at + j, L::Or(L::And(keep, v), L::AndNot(keep, spaces)));
    }
  }
}
