// The searches of textscan.h written once over a vector type L, instantiated per width.
// Included only by the files that instantiate them, inside an unnamed namespace.
// No include guard: each width's file instantiates them afresh.

constexpr uint8_t ScanCR = 13;
constexpr uint8_t ScanLF = 10;
constexpr uint8_t ScanCtrlZ = 26;
// Byte counters are summed before any of them can pass 255.
constexpr int GroupChunks = 255;

// True when the byte at k (pos < k) begins a line, pos being a line start.
inline bool StartsLineAt(const uint8_t* buf, size_t pos, size_t k, uint8_t eol) {
  if (eol != ScanCR) return buf[k - 1] == eol;
  // An LF after a CR is still part of the line end.
  return (buf[k - 1] == ScanCR && buf[k] != ScanLF) || (buf[k - 1] == ScanLF && k >= pos + 2 && buf[k - 2] == ScanCR);
}

// Bits of the bytes below the lowest set bit of mask.
inline uint32_t BitsBelow(uint32_t mask) { return (mask & (0u - mask)) - 1u; }

template <class L>
LineEndFound FindLineEndIn(const uint8_t* p, size_t n, uint8_t eol) {
  const typename L::V ve = L::Splat(eol);
  const typename L::V vz = L::Splat(ScanCtrlZ);
  uint32_t high = 0;
  size_t i = 0;
  // Lines are short, so the search starts at once, without the set-up a long search pays off.
  for (; n - i >= L::Width; i += L::Width) {
    typename L::V v = L::Load(p + i);
    uint32_t hits = L::Bits(L::Or(L::Eq(v, ve), L::Eq(v, vz)));
    if (hits) {
      high |= L::Bits(v) & BitsBelow(hits);
      return {i + size_t(__builtin_ctz(hits)), high != 0};
    }
    high |= L::Bits(v);
  }
  for (; i < n; i++) {
    if (p[i] == eol || p[i] == ScanCtrlZ) break;
    high |= p[i] & 0x80;
  }
  return {i, high != 0};
}

template <class L>
size_t CountLineEndsIn(const uint8_t* p, size_t n, uint8_t eol, size_t& zAt) {
  const typename L::V ve = L::Splat(eol);
  const typename L::V vz = L::Splat(ScanCtrlZ);
  size_t count = 0;
  size_t i = 0;
  while (n - i >= L::Width) {
    typename L::V acc = L::Zero();
    typename L::V zs = L::Zero();
    size_t group = i;
    for (int r = 0; r < GroupChunks && n - i >= L::Width; r++, i += L::Width) {
      typename L::V v = L::Load(p + i);
      acc = L::Count(acc, L::Eq(v, ve));
      zs = L::Or(zs, L::Eq(v, vz));
    }
    if (L::Bits(zs)) {
      i = group;  // the group holds the end of the text: counted byte by byte below
      break;
    }
    count += L::Sum(acc);
  }
  for (; i < n && p[i] != ScanCtrlZ; i++) count += p[i] == eol;
  zAt = i;
  return count;
}

template <class L>
LineStartFound FindLineStartIn(const uint8_t* buf, size_t pos, size_t end, uint8_t first, uint8_t eol) {
  const typename L::V ve = L::Splat(eol);
  const typename L::V vf = L::Splat(first);
  const typename L::V vz = L::Splat(ScanCtrlZ);
  size_t count = 0;
  size_t i = pos;
  // One pass looks for all three, since most blocks hold no such line and no byte 26.
  while (end - i >= L::Width) {
    typename L::V acc = L::Zero();
    typename L::V zs = L::Zero();
    size_t group = i;
    bool careful = false;
    for (int r = 0; r < GroupChunks && end - i >= L::Width; r++, i += L::Width) {
      typename L::V v = L::Load(buf + i);
      zs = L::Or(zs, L::Eq(v, vz));
      uint32_t hits = L::Bits(L::Eq(v, vf));
      if (hits) {
        if (L::Bits(zs)) {
          careful = true;
          break;
        }
        for (uint32_t bits = hits; bits; bits &= bits - 1) {
          size_t k = i + size_t(__builtin_ctz(bits));
          if (k > pos && StartsLineAt(buf, pos, k, eol)) {
            count += L::Sum(acc);
            for (size_t j = i; j < k; j++) count += buf[j] == eol;
            return {k, count, false};
          }
        }
      }
      acc = L::Count(acc, L::Eq(v, ve));
    }
    if (careful || L::Bits(zs)) {
      i = group;  // the group holds the end of the text: searched byte by byte below
      break;
    }
    count += L::Sum(acc);
  }
  for (; i < end; i++) {
    if (buf[i] == ScanCtrlZ) return {i, count, true};
    if (buf[i] == first && i > pos && StartsLineAt(buf, pos, i, eol)) break;
    count += buf[i] == eol;
  }
  return {i, count, false};
}

template <class L>
ByteFound FindByteOfIn(const uint8_t* p, size_t n, const uint8_t* any, uint8_t eol) {
  const typename L::V ve = L::Splat(eol);
  const typename L::V v0 = L::Splat(any[0]);
  const typename L::V v1 = L::Splat(any[1]);
  const typename L::V v2 = L::Splat(any[2]);
  const typename L::V vz = L::Splat(ScanCtrlZ);
  size_t count = 0;
  size_t i = 0;
  while (n - i >= L::Width) {
    typename L::V acc = L::Zero();
    for (int r = 0; r < GroupChunks && n - i >= L::Width; r++, i += L::Width) {
      typename L::V v = L::Load(p + i);
      uint32_t hits = L::Bits(L::Or(L::Or(L::Eq(v, v0), L::Eq(v, v1)), L::Or(L::Eq(v, v2), L::Eq(v, vz))));
      if (hits) {
        size_t k = i + size_t(__builtin_ctz(hits));
        count += L::Sum(acc);
        for (size_t j = i; j < k; j++) count += p[j] == eol;
        return {k, count, p[k] == ScanCtrlZ};
      }
      acc = L::Count(acc, L::Eq(v, ve));
    }
    count += L::Sum(acc);
  }
  for (; i < n; i++) {
    if (p[i] == any[0] || p[i] == any[1] || p[i] == any[2] || p[i] == ScanCtrlZ) return {i, count, p[i] == ScanCtrlZ};
    count += p[i] == eol;
  }
  return {n, count, false};
}

template <class L>
constexpr TextScan ScanOf() {
  return TextScan{FindLineEndIn<L>, CountLineEndsIn<L>, FindLineStartIn<L>, FindByteOfIn<L>};
}
