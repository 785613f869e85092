#include "shared/links.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "shared/dospath.h"
#include "shared/textfile.h"
#include "shared/topic.h"

uint8_t CollectLinks(PageLines& page, RelatedList& list) {
  int counter = 0;
  LineLinks links;
  for (int n = 1; n <= page.count; n++) {
    PString<80>& line = page.lines[n];
    ScanLineLinks(std::string_view(reinterpret_cast<const char*>(line.b + 1), size_t(line.Length())), links);
    if (links.shownLength == line.Length()) continue;  // no pair of markers: the line is left as it was
    line.Set(links.shown.Str());
    for (int i = 1; i <= links.count; i++) {
      counter++;
      if (counter <= MaxRelatedItems) list.items[counter] = links.items[i];
    }
  }
  if (counter > MaxRelatedItems) counter = MaxRelatedItems;
  list.count = uint8_t(counter);
  return list.count;
}

namespace {

constexpr size_t MaxCommandTail = 126;
constexpr size_t MaxProgramName = 79;

}  // namespace

std::vector<std::string> SplitCommandTail(const std::string& tail) {
  std::string cut = tail.substr(0, MaxCommandTail);
  std::vector<std::string> args;
  size_t i = 0;
  while (i < cut.size()) {
    while (i < cut.size() && cut[i] == ' ') i++;
    size_t start = i;
    while (i < cut.size() && cut[i] != ' ') i++;
    if (i > start) args.push_back(cut.substr(start, i - start));
  }
  return args;
}

std::string PictureProgramName(const RelatedItem& item, const ViewerSettings& settings) {
  std::string name = item.kind == Picture ? settings.GifViewer.Str() : settings.AnimProgram.Str();
  return PosixPath(name.substr(0, MaxProgramName));
}

std::string PictureFileName(const RelatedItem& item, const ViewerSettings& settings) {
  return ItemFileStem(item) + (item.kind == Picture ? std::string(".GIF") : settings.AnimExtension.Str());
}

std::string ItemFileStem(const RelatedItem& item) {
  std::string word = item.word.Str();
  std::string stem;
  for (size_t i = 0; i < word.size() && word[i] != ' ' && stem.size() < 8; i++) stem += word[i];
  return stem;
}

namespace {

// The bytes of a line that ExamineLine looks at: markers, line feeds and bytes from 128 up. The
// byte-146 marker is found among the bytes from 128 up, and the "^" and "~" markers, which
// differ in one bit, as one byte with that bit set either way.
static_assert(LinkMarkers[Animation] >= 0x80);
static_assert((LinkMarkers[Picture] ^ LinkMarkers[ExternalHelp]) == 0x20);
constexpr MarkBytes LineMarkBytes = {{'\n', LinkMarkers[RelatedTopic]}, 0x20, uint8_t(LinkMarkers[Picture] | 0x20)};

// The LineByteFlags of the bytes of line that bits names; places holds its markers.
[[gnu::noinline]] int ExamineInterestingBytes(std::string_view line, LineBits bits, MarkerPlaces& places) {
  for (int k = RelatedTopic; k <= Animation; ++k) places.count[k] = 0;
  int found = 0;
  // Few bytes of a line are of interest: each is looked at on its own, in line order.
  for (int half = 0; half < 2; ++half) {
    for (uint64_t left = half ? bits.high : bits.low; left; left &= left - 1) {
      int at = 64 * half + std::countr_zero(left);
      uint8_t c = uint8_t(line[size_t(at)]);
      if (c >= 0x80) found |= HighBytes;
      if (c == '\n') found |= LineFeeds;
      for (int k = RelatedTopic; k <= Animation; ++k) {
        if (c != LinkMarkers[k]) continue;
        found |= MarkerOf(k);
        int seen = places.count[k]++;
        if (seen < 3) places.at[k][seen] = at;
        places.last[k] = at;
      }
    }
  }
  return found;
}

// Whether two of the bits are set, told without counting them: the base x86-64 has no instruction
// for that.
bool TwoBitsSet(LineBits bits) {
  const uint64_t lowRest = bits.low & (bits.low - 1);
  const uint64_t highRest = bits.high & (bits.high - 1);
  const bool bothLow = bits.high == 0 && lowRest != 0 && (lowRest & (lowRest - 1)) == 0;
  const bool bothHigh = bits.low == 0 && highRest != 0 && (highRest & (highRest - 1)) == 0;
  const bool oneEach = bits.low != 0 && bits.high != 0 && lowRest == 0 && highRest == 0;
  return bothLow || bothHigh || oneEach;
}

// ExamineInterestingBytes, with the common link line told at once: two bytes of interest, both "@".
int ExamineBits(std::string_view line, LineBits bits, MarkerPlaces& places) {
  // Most lines hold none of them.
  if ((bits.low | bits.high) == 0) return 0;
  if (TwoBitsSet(bits)) {
    const int first = bits.low ? std::countr_zero(bits.low) : 64 + std::countr_zero(bits.high);
    const int second = bits.high ? 127 - std::countl_zero(bits.high) : 63 - std::countl_zero(bits.low);
    if (uint8_t(line[size_t(first)]) == LinkMarkers[RelatedTopic] &&
        uint8_t(line[size_t(second)]) == LinkMarkers[RelatedTopic]) {
      for (int k = RelatedTopic; k <= Animation; ++k) places.count[k] = 0;
      places.count[RelatedTopic] = 2;
      places.at[RelatedTopic][0] = first;
      places.at[RelatedTopic][1] = second;
      places.last[RelatedTopic] = second;
      return MarkerOf(RelatedTopic);
    }
  }
  return ExamineInterestingBytes(line, bits, places);
}

int ExamineLineBy(const TextScan& scan, std::string_view line, MarkerPlaces& places) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(line.data());
  return ExamineBits(line, scan.markBytes(p, line.size(), LineMarkBytes), places);
}

}  // namespace

int ExamineLine(std::string_view line, MarkerPlaces& places) { return ExamineLineBy(ActiveTextScan(), line, places); }

int ExamineLineWith(TextScanWidth width, std::string_view line, MarkerPlaces& places) {
  const TextScan* scan = TextScanOf(width);
  return scan ? ExamineLineBy(*scan, line, places) : -1;
}

void PutLinkWord(const char* line, int start, int length, PString<TopicNameLength>& word) {
  // Characters 1 to 16 and 15 to 30 are written whole: loads of the word's pieces are served from them.
  CopyBlankedBytes(line + start, size_t(std::min(length, TopicNameLength)), TopicNameLength, word.b + 1);
  word.b[0] = TopicNameLength;
}

void TakeOutMarkers(std::string_view line, const MarkerPlaces& places, int flags, LineLinks& out, bool withShown) {
  int kinds = flags & AnyMarker;
  int only = kinds ? std::countr_zero(unsigned(kinds)) - 1 : 0;  // the first kind of marker found
  if (kinds && kinds == MarkerOf(only) && places.count[only] == 2) {
    // The common link line: one pair of markers of one kind, nothing else to take out.
    for (int k = RelatedTopic; k <= Animation; ++k) {
      out.markers[k] = 0;
      out.thirdColumn[k] = 0;
      out.lastColumn[k] = 0;
    }
    int open = places.at[only][0], close = places.at[only][1];
    out.markers[only] = 2;
    out.lastColumn[only] = close + 1;
    out.shownLength = int(line.size()) - 2;
    if (withShown) {
      std::memcpy(out.shown.b + 1, line.data(), size_t(open));
      std::memcpy(out.shown.b + 1 + open, line.data() + open + 1, size_t(close - open - 1));
      std::memcpy(out.shown.b + close, line.data() + close + 1, line.size() - size_t(close) - 1);
      out.shown.b[0] = uint8_t(out.shownLength);
    }
    out.count = 1;
    PutLinkWord(line.data(), open + 1, close - open - 1, out.items[1].word);
    out.items[1].kind = uint8_t(only);
    out.itemKind[1] = uint8_t(only);
    out.rawLength[1] = close - open - 1;
    out.openColumn[1] = open + 1;
    return;
  }
  struct Removed {
    int at;
    int kind;
  };
  Removed removed[8];
  int removedCount = 0;
  out.count = 0;
  for (int k = RelatedTopic; k <= Animation; ++k) {
    int count = flags & MarkerOf(k) ? places.count[k] : 0;
    out.markers[k] = count;
    out.thirdColumn[k] = count >= 3 ? places.at[k][2] + 1 : 0;
    out.lastColumn[k] = count ? places.last[k] + 1 : 0;
    if (count >= 2) {
      removed[removedCount++] = Removed{places.at[k][0], k};
      removed[removedCount++] = Removed{places.at[k][1], k};
    }
  }
  for (int r = 1; r < removedCount; ++r) {
    for (int q = r; q > 0 && removed[q - 1].at > removed[q].at; --q) std::swap(removed[q - 1], removed[q]);
  }
  out.shownLength = int(line.size()) - removedCount;
  if (withShown) {
    int kept = 0;
    int from = 0;
    for (int r = 0; r <= removedCount; ++r) {
      int to = r < removedCount ? removed[r].at : int(line.size());
      std::memcpy(out.shown.b + 1 + kept, line.data() + from, size_t(to - from));
      kept += to - from;
      from = to + 1;
    }
    out.shown.b[0] = uint8_t(kept);
  }
  for (int k = RelatedTopic; k <= Animation; ++k) {
    if (out.markers[k] < 2) continue;
    int i = ++out.count;
    RelatedItem& item = out.items[i];
    int start = places.at[k][0] + 1;
    int end = places.at[k][1];
    // The markers that kinds before this one took out, where they stand between its two.
    bool inside = false;
    for (int r = 0; r < removedCount; ++r) {
      inside |= removed[r].at >= start && removed[r].at < end && removed[r].kind < k;
    }
    int length = end - start;
    if (!inside) {
      PutLinkWord(line.data(), start, length, item.word);
    } else {
      char word[MaxLineLength] = {};
      length = 0;
      for (int r = 0; r <= removedCount; ++r) {
        bool last = r == removedCount;
        if (!last && (removed[r].at < start || removed[r].at >= end || removed[r].kind >= k)) continue;
        int to = last ? end : removed[r].at;
        std::memcpy(word + length, line.data() + start, size_t(to - start));
        length += to - start;
        start = to + 1;
      }
      PutLinkWord(word, 0, length, item.word);
    }
    item.kind = uint8_t(k);
    out.itemKind[i] = uint8_t(k);
    out.rawLength[i] = length;
    out.openColumn[i] = places.at[k][0] + 1;
  }
}

void ScanLineLinks(std::string_view line, LineLinks& out) {
  line = line.substr(0, MaxLineLength);
  PaddedLine padded = {};
  std::memcpy(padded.bytes, line.data(), line.size());
  line = std::string_view(padded.bytes, line.size());
  MarkerPlaces places;
  int flags = ExamineLine(line, places);
  TakeOutMarkers(line, places, flags, out, true);
}
