// Built with AVX2 code generation: nothing here may be called before the CPU is known to have it,
// so everything but the table's address stays inside this file.
#include "shared/textscan.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace {

#include "shared/textscan_kernels.h"
#include "text/lanes.h"

constexpr TextScan Avx2Scan = ScanOf<Avx2Lanes>();

}  // namespace

const TextScan* Avx2TextScan() { return &Avx2Scan; }
#else
const TextScan* Avx2TextScan() { return nullptr; }
#endif
