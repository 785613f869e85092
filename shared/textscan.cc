#include "shared/textscan.h"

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
      if (__builtin_cpu_supports("avx2")) return Avx2TextScan();
#endif
      return nullptr;
  }
  return nullptr;
}

const TextScan& ActiveTextScan() {
  if (!active) active = Widest();
  return *active;
}

bool UseTextScanWidth(TextScanWidth width) {
  const TextScan* scan = TextScanOf(width);
  if (scan) active = scan;
  return scan != nullptr;
}
