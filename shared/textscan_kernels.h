// The searches of textscan.h written once over a vector type L, instantiated per width.
// Included only by the files that instantiate them, inside an unnamed namespace.
// No include guard: each width's file instantiates them afresh.
//
// How they work: L (text/lanes.h) is a vector of L::Width bytes. A search loads a block, compares
// every byte with the bytes it looks for at once (Eq gives FFh where a byte matches), and takes the
// top bit of each byte as one bit of a mask (Bits): the lowest set bit is the first match, and
// most blocks give a mask of 0 and are passed with one test. Line ends are counted without
// looking at each one: Count adds 1 a byte where Eq matched, in byte-wide counters that Sum adds
// up before 255 blocks can overflow them. The bytes after the last whole block, and a block that
// holds a byte 26 (the end of the text), are looked at one by one, so that every width gives the
// same answer as the plain lanes, one byte wide, which the tests hold the others to.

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
RunFound FindLineStartIn(const uint8_t* buf, size_t pos, size_t end, uint8_t first, uint8_t eol) {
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
            return {k, count, RunStop::Found};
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
    if (buf[i] == ScanCtrlZ) return {i, count, RunStop::TextEnd};
    if (buf[i] == first && i > pos && StartsLineAt(buf, pos, i, eol)) return {i, count, RunStop::Found};
    count += buf[i] == eol;
  }
  return {i, count, RunStop::RunEnd};
}

template <class L>
RunFound FindByteOfIn(const uint8_t* p, size_t n, const uint8_t* any, uint8_t eol) {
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
        return {k, count, p[k] == ScanCtrlZ ? RunStop::TextEnd : RunStop::Found};
      }
      acc = L::Count(acc, L::Eq(v, ve));
    }
    count += L::Sum(acc);
  }
  for (; i < n; i++) {
    if (p[i] == any[0] || p[i] == any[1] || p[i] == any[2] || p[i] == ScanCtrlZ) {
      return {i, count, p[i] == ScanCtrlZ ? RunStop::TextEnd : RunStop::Found};
    }
    count += p[i] == eol;
  }
  return {n, count, RunStop::RunEnd};
}

// The line ends among 64 bytes, a bit each, and the bytes that make a line not plain.
template <class L>
struct PlainMasks {
  typename L::V ve, v0, vz, vx, vl, md, mu, td, tu;
  bool highTaken;

  explicit PlainMasks(const PlainLineBytes& rule)
      : ve(L::Splat(rule.eol)),
        v0(L::Splat(rule.marks[0])),
        vz(L::Splat(ScanCtrlZ)),
        // With CR line ends an LF is no line end: bad unless it follows a CR. With LF ones the
        // place of that search is taken by a mark again.
        vx(L::Splat(rule.eol == ScanCR ? ScanLF : rule.marks[0])),
        vl(L::Splat(ScanLF)),
        // A pair that differs in one bit is one byte with that bit set either way.
        md(L::Splat(rule.marks[1] ^ rule.marks[2])),
        mu(L::Splat(rule.marks[1] | rule.marks[2])),
        td(L::Splat(rule.starts[0] ^ rule.starts[1])),
        tu(L::Splat(rule.starts[0] | rule.starts[1])),
        highTaken(rule.highTaken) {}

  // eols: line-end bytes; bad: marks, byte 26, bytes from 128 up, and LF with CR line ends.
  void Of(const uint8_t* p, uint64_t& eols, uint64_t& bad) const {
    eols = bad = 0;
    for (size_t r = 0; r < 64; r += L::Width) {
      typename L::V v = L::Load(p + r);
      eols |= uint64_t(L::Bits(L::Eq(v, ve))) << r;
      // v itself adds the bytes from 128 up: Bits takes each byte's top bit.
      typename L::V b = L::Or(L::Or(L::Or(L::Eq(v, v0), Pair(v, md, mu)), L::Eq(v, vz)), L::Or(L::Eq(v, vx), v));
      bad |= uint64_t(L::Bits(b)) << r;
    }
  }

  // eols as Of gives them, and stops: the bad bytes of Of, but for the LF of a CR LF, and the
  // bytes of starts that begin a line, told by the byte before each (p[-1] must be at hand): a
  // byte after a line end begins a line, and so does one after an LF (the LF is bad unless it
  // ends a CR LF).
  void StopsOf(const uint8_t* p, uint64_t& eols, uint64_t& stops) const {
    eols = stops = 0;
    for (size_t r = 0; r < 64; r += L::Width) {
      typename L::V v = L::Load(p + r);
      eols |= uint64_t(L::Bits(L::Eq(v, ve))) << r;
      stops |= uint64_t(L::Bits(Stops(v, L::Load(p + r - 1)))) << r;
    }
  }

  // The stops of StopsOf among the bytes v, the bytes before each being before.
  typename L::V Stops(typename L::V v, typename L::V before) const {
    // With LF line ends vx is marks[0], which v0 finds wherever it is.
    typename L::V afterEnd = L::Eq(before, ve);
    typename L::V loneLf = L::AndNot(afterEnd, L::Eq(v, vx));
    typename L::V lineStart = L::Or(afterEnd, L::Eq(before, vl));
    typename L::V start = L::And(Pair(v, td, tu), lineStart);
    return L::Or(L::Or(L::Or(L::Eq(v, v0), Pair(v, md, mu)), L::Eq(v, vz)), L::Or(L::Or(loneLf, start), v));
  }

  // Among the bytes that bits marks in the block of n bytes at p: whether one is a byte 26 (textEnd),
  // and whether one is a byte 26 or, unless the rule takes them, a byte from 128 up (untakable). Looked
  // at only where a line is not plain, among the bytes that made it so.
  void Untakable(const uint8_t* p, size_t n, uint64_t bits, bool& textEnd, bool& untakable) const {
    uint64_t zs = 0, highs = 0;
    if (n == 64) {
      for (size_t r = 0; r < 64; r += L::Width) {
        typename L::V v = L::Load(p + r);
        zs |= uint64_t(L::Bits(L::Eq(v, vz))) << r;
        highs |= uint64_t(L::Bits(v)) << r;
      }
    } else {
      for (uint64_t b = bits; b; b &= b - 1) {
        const unsigned k = unsigned(__builtin_ctzll(b));
        zs |= uint64_t(p[k] == ScanCtrlZ) << k;
        highs |= uint64_t(p[k] >= 0x80) << k;
      }
    }
    textEnd = (zs & bits) != 0;
    untakable = textEnd || (!highTaken && (highs & bits) != 0);
  }

  // The bytes of v that are one of a pair: those with the bit d, in which the two differ, set
  // either way, and u, both with it set.
  static typename L::V Pair(typename L::V v, typename L::V d, typename L::V u) { return L::Eq(L::Or(v, d), u); }
};

// From block i (the byte before it at hand), for a rule with no width: passes groups of three blocks
// with no stop in them, their line ends counted side by side, while the byte after a group is
// at hand too, and moves s to the line start after the last line end passed.
template <class L>
void PassPlainGroups(const PlainMasks<L>& masks, const uint8_t* buf, size_t& i, size_t end, bool crEnds, size_t limit,
                     size_t& s, size_t& lines) {
  constexpr size_t Group = 192;  // a counter of one byte counts fewer line ends than 256
  const size_t from = i;
  for (; end - i > Group; i += Group) {
    typename L::V ends = L::Zero();
    typename L::V stops = L::Zero();
    for (size_t r = 0; r < Group; r += L::Width) {
      typename L::V v = L::Load(buf + i + r);
      ends = L::Count(ends, L::Eq(v, masks.ve));
      stops = L::Or(stops, masks.Stops(v, L::Load(buf + i + r - 1)));
    }
    const size_t count = L::Sum(ends);
    if (L::Bits(stops) || lines + count > limit) break;
    lines += count;
  }
  if (i == from) return;
  // The line start after the last line end before i (past the LF of a CR LF), if one is there.
  const uint8_t eol = crEnds ? ScanCR : ScanLF;
  for (size_t k = i; k > from && k > s; k--) {
    if (buf[k - 1] != eol) continue;
    s = k + (crEnds && buf[k] == ScanLF);
    break;
  }
}

// From block i (the byte before it at hand): passes the blocks whose lines are all plain, which
// it counts, while the byte after a block is at hand too; s is the start of the line looked at.
// Returns false at the first block it cannot pass, with i at it and its StopsOf masks; true at
// the last block or two, which it leaves alone.
template <class L>
bool PassPlainBlocks(const PlainMasks<L>& masks, const uint8_t* buf, size_t& i, size_t end, bool crEnds, size_t width,
                     size_t limit, size_t& s, size_t& lines, uint64_t& eols, uint64_t& bad) {
  if (width == SIZE_MAX) PassPlainGroups(masks, buf, i, end, crEnds, limit, s, lines);
  if (width < 64) {
    // Such a rule is looked at line by line, by the caller.
    if (end - i <= 64) return true;
    masks.StopsOf(buf + i, eols, bad);
    return false;
  }
  // The line from the byte after the last line end passed: its length counts the LF of a CR LF,
  // so a line just as wide as the rule allows is left to the caller, who tells it exactly.
  size_t from = s;
  size_t lastEnd = SIZE_MAX;
  bool passed = true;
  for (; end - i > 64; i += 64) {
    masks.StopsOf(buf + i, eols, bad);
    // The rule is 64 bytes wide or more, so the lines between two line ends of the block fit:
    // only the line that runs on from before the block can be too wide.
    const size_t firstEnd = eols ? i + size_t(__builtin_ctzll(eols)) : i + 64;
    const size_t ends = size_t(__builtin_popcountll(eols));
    if (bad | uint64_t(firstEnd - from > width) | uint64_t(ends > limit - lines)) {
      passed = false;
      break;
    }
    lines += ends;
    if (eols) {
      lastEnd = i + 63 - size_t(__builtin_clzll(eols));
      from = lastEnd + 1;
    }
  }
  if (lastEnd != SIZE_MAX) s = lastEnd + 1 + (crEnds && buf[lastEnd + 1] == ScanLF);
  return passed;
}

template <class L>
RunFound SkipPlainLinesIn(const uint8_t* buf, size_t pos, size_t end, const PlainLineBytes& rule, size_t limit,
                          PlainStops* stops) {
  const PlainMasks<L> masks(rule);
  const bool crEnds = rule.eol == ScanCR;
  const size_t width = rule.width;
  const uint8_t start0 = rule.starts[0];
  const uint8_t start1 = rule.starts[1];
  size_t s = pos;       // the start of the line looked at
  size_t lines = 0;     // plain lines passed since pos or the last line taken; limit is what is left
  bool taking = false;  // the line from s is not plain, and is taken at its line end
  bool untakable = false;  // the line from s holds a byte it is not taken with, before this block
  bool textEnd = false;    // that byte is a byte 26
  // The byte before pos tells that a line begins there when it ends one, as it does after a line
  // the caller read; else the first block is walked.
  const bool toldStart = pos > 0 && (buf[pos - 1] == rule.eol || buf[pos - 1] == ScanLF);
  // 64 bytes at a time. The line that each line end of a block ends is plain when no bad bit
  // lies between its start and its end. Most blocks go by counting their line ends.
  for (size_t i = pos; i < end; i += 64) {
    uint64_t eols, bad;
    bool masked = false;
    if (i > pos || toldStart) {
      if (!taking) {
        masked = !PassPlainBlocks(masks, buf, i, end, crEnds, width, limit, s, lines, eols, bad);
      } else if (end - i > 64) {
        masks.StopsOf(buf + i, eols, bad);
        masked = true;
      }
    }
    const size_t n = end - i < 64 ? end - i : 64;
    if (!masked) {
      if (n == 64) {
        masks.Of(buf + i, eols, bad);
      } else {
        uint8_t tail[64] = {};
        __builtin_memcpy(tail, buf + i, n);
        masks.Of(tail, eols, bad);
        const uint64_t held = (uint64_t(1) << n) - 1;
        eols &= held;
        bad &= held;
      }
      // The LF of a CR LF that ended the last block belongs to the line end before s.
      if (s > i) bad &= ~uint64_t(0) << (s - i);
    }
    while (eols) {
      const unsigned k = unsigned(__builtin_ctzll(eols));
      const size_t e = i + k;
      const uint8_t first = buf[s];
      const bool starting = first == start0 || first == start1;
      // One test for all the ways a line can fail, since most lines pass them all.
      if ((bad & ((uint64_t(1) << k) - 1)) | uint64_t(e - s > width) | uint64_t(starting) | uint64_t(taking) |
          uint64_t(lines == limit)) {
        // A line that holds a byte 26 (or, unless such lines are taken, one from 128 up) is not taken.
        const uint64_t lineBad = bad & ((uint64_t(1) << k) - 1);
        if (lineBad != 0 && !untakable) masks.Untakable(buf + i, n, lineBad, textEnd, untakable);
        if (untakable) return {s, lines, textEnd ? RunStop::TextEnd : RunStop::High, e};
        // The line is taken when there is room and what comes after its line end is at hand.
        if (lines == limit || !stops || stops->count == stops->room || (crEnds && e + 1 == end)) {
          return {s, lines, RunStop::Found, e};
        }
        stops->at[stops->count] = s;
        stops->end[stops->count] = e;
        stops->lines[stops->count] = lines;
        stops->count++;
        limit -= lines + 1;
        lines = 0;
        taking = false;
        s = e + 1 + (crEnds && buf[e + 1] == ScanLF);
        if (starting || stops->count == stops->room) return {s, 0, RunStop::Taken};
      } else {
        size_t next = e + 1;
        if (crEnds) {
          if (next == end) return {s, lines, RunStop::RunEnd, e};  // whether an LF comes next is not known
          next += buf[next] == ScanLF;
        }
        lines++;
        s = next;
      }
      const size_t passed = s - i;
      bad = passed < 64 ? bad & (~uint64_t(0) << passed) : 0;
      eols &= eols - 1;
    }
    // The line from s runs on past the block: a byte in it, its length or its first byte may
    // already tell. (StopsOf sees the first byte of a line only after a line end.)
    const size_t blockEnd = i + n;
    if (s < blockEnd && bad != 0 && !untakable) masks.Untakable(buf + i, n, bad, textEnd, untakable);
    // A caller that takes lines is told the line end of one it does not take, as of one it takes.
    if (s < blockEnd && !taking && (bad != 0 || blockEnd - s > width || buf[s] == start0 || buf[s] == start1)) {
      const RunStop stop = textEnd ? RunStop::TextEnd : untakable ? RunStop::High : RunStop::Found;
      if (!stops || stops->count == stops->room) return {s, lines, stop};
      taking = true;
    }
  }
  return {s, lines, textEnd ? RunStop::TextEnd : untakable ? RunStop::High : taking ? RunStop::Found : RunStop::RunEnd};
}

// The mask of the bytes of v that are either of a and b.
template <class L>
uint32_t EitherOf(typename L::V v, typename L::V a, typename L::V b) {
  return L::Bits(L::Or(L::Eq(v, a), L::Eq(v, b)));
}

template <class L>
LineBits MarkBytesIn(const uint8_t* line, size_t n, const MarkBytes& marks) {
  const typename L::V e0 = L::Splat(marks.equal[0]);
  const typename L::V e1 = L::Splat(marks.equal[1]);
  const typename L::V bit = L::Splat(marks.pairBit);
  const typename L::V both = L::Splat(marks.pairBoth);
  uint64_t low = 0, high = 0;
  // Every line is looked at here: the blocks of the whole room are taken, and the bytes past
  // the line masked off, so that no loop end depends on the line's length.
  for (size_t r = 0; r < size_t(MaxLineLength); r += L::Width) {
    const typename L::V v = L::Load(line + r);
    // The sign bit of v stands for the bytes from 128 up.
    const typename L::V hits = L::Or(L::Or(v, L::Eq(v, e0)), L::Or(L::Eq(v, e1), L::Eq(L::Or(v, bit), both)));
    const uint64_t bits = L::Bits(hits);
    if (r < 64) {
      low |= bits << r;
    } else {
      high |= bits << (r - 64);
    }
  }
  const LineBits held = FirstBytesOf(n);
  return {low & held.low, high & held.high};
}

template <class L>
bool HoldsBothIn(const uint8_t* s, size_t n, const uint8_t* first, const uint8_t* last) {
  const typename L::V f0 = L::Splat(first[0]), f1 = L::Splat(first[1]);
  const typename L::V l0 = L::Splat(last[0]), l1 = L::Splat(last[1]);
  uint32_t firsts = 0, lasts = 0;
  for (size_t b = 0; b < n; b += L::Width) {
    const typename L::V v = L::Load(s + b);
    const uint32_t valid = n - b < L::Width ? (uint32_t(1) << (n - b)) - 1 : ~uint32_t(0);
    firsts |= valid & EitherOf<L>(v, f0, f1);
    lasts |= valid & EitherOf<L>(v, l0, l1);
  }
  return firsts != 0 && lasts != 0;
}

template <class L>
size_t FindPairIn(const uint8_t* s, size_t n, size_t gap, const uint8_t* first, const uint8_t* last, size_t from) {
  if (gap >= n) return n;
  const typename L::V f0 = L::Splat(first[0]), f1 = L::Splat(first[1]);
  const typename L::V l0 = L::Splat(last[0]), l1 = L::Splat(last[1]);
  const size_t lastStart = n - gap - 1;
  for (size_t b = from; b <= lastStart; b += L::Width) {
    uint32_t mask = EitherOf<L>(L::Load(s + b), f0, f1) & EitherOf<L>(L::Load(s + b + gap), l0, l1);
    if (lastStart - b < L::Width - 1) mask &= (uint32_t(1) << (lastStart - b + 1)) - 1;
    if (mask) return b + size_t(__builtin_ctz(mask));
  }
  return n;
}

template <class L>
constexpr TextScan ScanOf() {
  return TextScan{FindLineEndIn<L>, CountLineEndsIn<L>, FindLineStartIn<L>, FindByteOfIn<L>, SkipPlainLinesIn<L>,
                  MarkBytesIn<L>,   HoldsBothIn<L>,     FindPairIn<L>};
}
