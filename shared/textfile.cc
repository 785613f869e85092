#include "shared/textfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr uint8_t CR = 13;
constexpr uint8_t LF = 10;
constexpr uint8_t CtrlZ = 26;

FileError OpenTextFile(TextFile& file, const std::string& name, uint8_t* buffer, size_t bufferSize) {
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ErrnoFileError(errno, "open", name);
  file.fd = fd;
  file.name = name;
  file.buffer = buffer;
  file.bufferSize = bufferSize;
  file.pos = 0;
  file.end = 0;
  file.endOfText = false;
  file.drained = false;
  file.error = FileError{};
  return {};
}

// Makes at least one unread byte available; false (and endOfText) when the text has ended.
static bool Refill(TextFile& file) {
  if (file.pos < file.end) return true;
  while (!file.drained) {
    ssize_t got = read(file.fd, file.buffer, file.bufferSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      file.error = ErrnoFileError(errno, "read", file.name);
      file.pos = file.end = 0;
      file.drained = true;
      break;
    }
    file.pos = 0;
    file.end = size_t(got);
    if (got == 0) {
      file.drained = true;
      break;
    }
    // Nothing after a byte 26 is text, so the file is not read past the block that holds it.
    if (const void* z = std::memchr(file.buffer, CtrlZ, file.end)) {
      file.end = size_t(static_cast<const uint8_t*>(z) - file.buffer);
      file.drained = true;
    }
    if (file.pos < file.end) return true;
  }
  file.endOfText = true;
  return false;
}

// After a CR that ended a line: a LF right after it belongs to the same line end.
static void SkipLineFeed(TextFile& file) {
  if (Refill(file) && file.buffer[file.pos] == LF) file.pos++;
}

bool AtEndOfText(TextFile& file) { return !Refill(file); }

bool ReadTextLine(TextFile& file, std::string& line) {
  line.clear();
  if (!Refill(file)) return false;
  for (;;) {
    const uint8_t* p = file.buffer + file.pos;
    size_t avail = file.end - file.pos;
    const void* cr = std::memchr(p, CR, avail);
    size_t n = cr ? size_t(static_cast<const uint8_t*>(cr) - p) : avail;
    if (line.size() < size_t(MaxLineLength)) {
      size_t room = size_t(MaxLineLength) - line.size();
      line.append(reinterpret_cast<const char*>(p), n < room ? n : room);
    }
    if (cr) {
      file.pos += n + 1;
      SkipLineFeed(file);
      return true;
    }
    file.pos = file.end;
    if (!Refill(file)) return true;  // the last line has no line end
  }
}

// The first CR in the whole 16-byte blocks from p on in p[0..n), or null: lines are short, so the
// search starts at once, without the set-up a long search pays off.
static inline const uint8_t* FindCRInBlocks(const uint8_t* p, size_t n) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(char(CR));
  for (; n >= 16; p += 16, n -= 16) {
    unsigned hits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), cr)));
    if (hits) return p + __builtin_ctz(hits);
  }
#else
  (void)p;
  (void)n;
#endif
  return nullptr;
}

// The first CR in p[0..n), or null.
static const uint8_t* FindCR(const uint8_t* p, size_t n) {
  if (const uint8_t* cr = FindCRInBlocks(p, n)) return cr;
  size_t searched = n & ~size_t(15);
  return static_cast<const uint8_t*>(std::memchr(p + searched, CR, n - searched));
}

// Makes line a view of the line at pos when it ends at cr, and its LF, if any, is in the buffer too.
static inline bool TakeLineInBuffer(TextFile& file, const uint8_t* cr, TextLineView& line) {
  if (!cr || cr + 1 == file.buffer + file.end) return false;
  const uint8_t* p = file.buffer + file.pos;
  size_t n = size_t(cr - p);
  file.pos += n + 1;
  if (file.buffer[file.pos] == LF) file.pos++;
  line.text = std::string_view(reinterpret_cast<const char*>(p), n < size_t(MaxLineLength) ? n : size_t(MaxLineLength));
  return true;
}

// ReadTextLineView for all but the common case: the buffer read to its end, a CR in the last
// bytes of the buffer, or a line that does not lie whole in it, which is put together in held
// (the next block is read over it). Kept apart so that the common case stays small.
[[gnu::noinline]] static bool ReadViewSlowly(TextFile& file, TextLineView& line) {
  if (!Refill(file)) return false;
  if (TakeLineInBuffer(file, FindCR(file.buffer + file.pos, file.end - file.pos), line)) return true;
  size_t kept = 0;
  for (;;) {
    const uint8_t* p = file.buffer + file.pos;
    size_t avail = file.end - file.pos;
    const uint8_t* cr = FindCR(p, avail);
    size_t n = cr ? size_t(cr - p) : avail;
    size_t take = std::min(n, size_t(MaxLineLength) - kept);
    std::memcpy(line.held + kept, p, take);
    kept += take;
    if (cr) {
      file.pos += n + 1;
      SkipLineFeed(file);
      break;
    }
    file.pos = file.end;
    if (!Refill(file)) break;  // the last line has no line end
  }
  line.text = std::string_view(line.held, kept);
  return true;
}

bool ReadTextLineView(TextFile& file, TextLineView& line) {
  line.text = {};
  if (file.pos < file.end &&
      TakeLineInBuffer(file, FindCRInBlocks(file.buffer + file.pos, file.end - file.pos), line)) {
    return true;
  }
  return ReadViewSlowly(file, line);
}

#if defined(__SSE2__)
// The byte counters of acc (each at most 255) summed.
static size_t SumBytes(__m128i acc) {
  __m128i sums = _mm_sad_epu8(acc, _mm_setzero_si128());
  return size_t(_mm_cvtsi128_si32(sums)) + size_t(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}
#endif

// Number of CR bytes in p[0..n).
static size_t CountCRPlain(const uint8_t* p, size_t n) {
  size_t count = 0;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(char(CR));
  while (n - i >= 16) {
    // Byte-wise counters, summed before any of them can pass 255.
    __m128i acc = _mm_setzero_si128();
    for (int r = 0; r < 255 && n - i >= 16; r++, i += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      acc = _mm_sub_epi8(acc, _mm_cmpeq_epi8(v, cr));
    }
    count += SumBytes(acc);
  }
#endif
  for (; i < n; i++) count += p[i] == CR;
  return count;
}

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

__attribute__((target("avx2"))) static size_t CountCRWide(const uint8_t* p, size_t n) {
  size_t count = 0;
  size_t i = 0;
  const __m256i cr = _mm256_set1_epi8(char(CR));
  while (n - i >= 32) {
    __m256i acc = _mm256_setzero_si256();
    for (int r = 0; r < 255 && n - i >= 32; r++, i += 32) {
      __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
      acc = _mm256_sub_epi8(acc, _mm256_cmpeq_epi8(v, cr));
    }
    __m256i sums = _mm256_sad_epu8(acc, _mm256_setzero_si256());
    count += size_t(_mm256_extract_epi64(sums, 0)) + size_t(_mm256_extract_epi64(sums, 1)) +
             size_t(_mm256_extract_epi64(sums, 2)) + size_t(_mm256_extract_epi64(sums, 3));
  }
  return count + CountCRPlain(p + i, n - i);
}

// Skipping a long way into a file is mostly this count, so it uses the widest vectors there are.
static size_t (*ChooseCountCR())(const uint8_t*, size_t) {
  __builtin_cpu_init();  // this may run before the constructors that would set up the check
  return __builtin_cpu_supports("avx2") ? CountCRWide : CountCRPlain;
}
static size_t (*const CountCR)(const uint8_t*, size_t) = ChooseCountCR();
#else
static size_t CountCR(const uint8_t* p, size_t n) { return CountCRPlain(p, n); }
#endif

// True when the byte at k (pos < k) begins a line, pos being a line start: it follows a
// lone CR, or the LF of a CR LF (an LF after a CR is still part of the line end).
static bool BeginsLine(const uint8_t* buf, size_t pos, size_t k) {
  return (buf[k - 1] == CR && buf[k] != LF) || (buf[k - 1] == LF && k >= pos + 2 && buf[k - 2] == CR);
}

// The first line after the one at pos (a line start) in buf[pos..end) that begins with
// first: its offset, or end when there is none; crs counts the line ends before it.
// One pass looks for both, since most blocks hold no such line.
static size_t FindLineStart(const uint8_t* buf, size_t pos, size_t end, uint8_t first, size_t& crs) {
  size_t count = 0;
  size_t i = pos;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8(char(CR));
  const __m128i fb = _mm_set1_epi8(char(first));
  while (end - i >= 16) {
    __m128i acc = _mm_setzero_si128();
    int r = 0;
    for (; r < 255 && end - i >= 16; r++, i += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + i));
      unsigned hits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, fb)));
      if (hits) {
        for (unsigned bits = hits; bits; bits &= bits - 1) {
          size_t k = i + size_t(__builtin_ctz(bits));
          if (k > pos && BeginsLine(buf, pos, k)) {
            count += SumBytes(acc) + CountCR(buf + i, k - i);
            crs = count;
            return k;
          }
        }
      }
      acc = _mm_sub_epi8(acc, _mm_cmpeq_epi8(v, cr));
    }
    count += SumBytes(acc);
  }
#endif
  for (; i < end; i++) {
    if (buf[i] == first && i > pos && BeginsLine(buf, pos, i)) break;
    count += buf[i] == CR;
  }
  crs = count;
  return i;
}

// Moves past the next n line ends of the buffer, which holds at least n CRs from pos on.
static void PassLineEnds(TextFile& file, size_t n) {
  const uint8_t* p = file.buffer + file.pos;
  const uint8_t* end = file.buffer + file.end;
  for (; n > 0; n--) p = static_cast<const uint8_t*>(std::memchr(p, CR, size_t(end - p))) + 1;
  file.pos = size_t(p - file.buffer);
  SkipLineFeed(file);
}

void SkipTextLines(TextFile& file, long n) {
  while (n > 0 && Refill(file)) {
    // Every CR ends exactly one line (a LF after it is part of that line end),
    // so whole blocks with fewer line ends than are left to skip go by counting.
    size_t crs = CountCR(file.buffer + file.pos, file.end - file.pos);
    if (crs < size_t(n)) {
      n -= long(crs);
      file.pos = file.end;
      continue;
    }
    PassLineEnds(file, size_t(n));
    n = 0;
  }
}

long SkipLinesNotStartingWith(TextFile& file, uint8_t first, long limit) {
  long skipped = 0;
  while (skipped < limit && Refill(file)) {
    const uint8_t* buf = file.buffer;
    const size_t pos = file.pos;
    const size_t end = file.end;
    if (buf[pos] == first) break;
    size_t crs;
    size_t hit = FindLineStart(buf, pos, end, first, crs);
    size_t room = size_t(limit - skipped);
    if (crs > room) {
      PassLineEnds(file, room);
      skipped = limit;
    } else if (hit < end) {
      file.pos = hit;
      skipped += long(crs);
      break;
    } else if (crs > 0) {
      // Every line end of the block is passed: on to the byte after its last CR.
      const void* last = memrchr(buf + pos, CR, end - pos);
      file.pos = size_t(static_cast<const uint8_t*>(last) - buf) + 1;
      SkipLineFeed(file);
      skipped += long(crs);
    } else {
      // The line runs on past this block: it ends at the next CR or at the end of the text.
      file.pos = end;
      skipped++;
      while (Refill(file)) {
        const void* cr = std::memchr(file.buffer + file.pos, CR, file.end - file.pos);
        if (!cr) {
          file.pos = file.end;
          continue;
        }
        file.pos = size_t(static_cast<const uint8_t*>(cr) - file.buffer) + 1;
        SkipLineFeed(file);
        break;
      }
    }
  }
  return skipped;
}

void CloseTextFile(TextFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  file.pos = 0;
  file.end = 0;
  file.endOfText = true;
  file.drained = true;
}
