// Link markers in page lines and the page's related items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/page.h"
#include "shared/pstring.h"
#include "shared/settings.h"
#include "shared/textfile.h"
#include "shared/textscan.h"

enum LinkKind : uint8_t { RelatedTopic = 1, Picture = 2, ExternalHelp = 3, Animation = 4 };

// The marker characters, indexed by kind 1 to 4.
inline constexpr uint8_t LinkMarkers[5] = {0, '@', '^', '~', 0x92};

struct RelatedItem {
  PString<30> word;  // always 30 characters, filled with spaces
  uint8_t kind = 0;
};

constexpr int MaxRelatedItems = 10;

struct RelatedList {
  RelatedItem items[MaxRelatedItems + 1];  // items[1] .. items[10]
  uint8_t count = 0;
};

// Takes the markers out of page's lines and collects up to 10 items; returns the count.
uint8_t CollectLinks(PageLines& page, RelatedList& list);
// The characters of item's word before its first space, at most 8.
std::string ItemFileStem(const RelatedItem& item);
// The file a picture item (".GIF") or an animation item (the settings' extension) names in the picture directory.
std::string PictureFileName(const RelatedItem& item, const ViewerSettings& settings);
// The program a picture or animation item starts (settings' GIF viewer for a picture, animation
// program for an animation), as its name is given to the system: cut to 79 characters, the DOS
// name mapped with PosixPath; a relative name is relative to the picture directory.
std::string PictureProgramName(const RelatedItem& item, const ViewerSettings& settings);
// The command tail split on blanks into arguments, as the child program receives them (a "~" item's
// word is the second viewer's command line).
std::vector<std::string> SplitCommandTail(const std::string& tail);

// One line's links as the page view takes them out: at most one of each kind.
struct LineLinks {
  PString<80> shown;         // the line without the markers that were taken out
  int shownLength = 0;       // its length
  RelatedItem items[5];      // items[1] .. items[count], in kind order
  uint8_t itemKind[5] = {};  // kind of items[i]
  int rawLength[5] = {};     // characters between the two markers of items[i], before the cut to 30
  int openColumn[5] = {};    // column of items[i]'s opening marker in the source line
  int count = 0;
  int markers[5] = {};      // markers of each kind (1 to 4) in the source line
  int thirdColumn[5] = {};  // column of the third marker of each kind, 0 when there is none
  int lastColumn[5] = {};   // column of the last marker of each kind, 0 when there is none
};

// Takes the link markers out of a page line (its first 80 characters), kind by kind: kind k takes
// out its first two markers, and its word is what stood between them once the kinds before it had
// taken theirs out.
void ScanLineLinks(std::string_view line, LineLinks& out);

// What a line holds that the checks of a help source look at: bytes from 128 up, line feeds, and
// the markers of each kind (MarkerOf(kind)).
enum LineByteFlags : int { HighBytes = 1, LineFeeds = 2, AnyMarker = 0x3C };
constexpr int MarkerOf(int kind) { return 2 << kind; }

// Where the markers of each kind stand in a line.
struct MarkerPlaces {
  int count[5];
  int at[5][3];  // offsets of the first three markers of each kind
  int last[5];   // offset of the last marker of each kind
};

// The LineByteFlags of line (at most 80 characters), read as a PaddedLine (in whole blocks, the
// bytes past its end masked off); places holds its markers when it has any.
int ExamineLine(std::string_view line, MarkerPlaces& places);
// ExamineLine with the kernels of width (tests of each path); -1 when this build or CPU has none.
int ExamineLineWith(TextScanWidth width, std::string_view line, MarkerPlaces& places);
// Puts the link word that lies whole in line[start, start + length) in word, cut or filled with
// spaces to 30 characters (line is read as a PaddedLine).
void PutLinkWord(const char* line, int start, int length, PString<TopicNameLength>& word);
// Takes the markers out of line as ScanLineLinks does, from where ExamineLine found them (line is
// read as a PaddedLine). The line without them is written to out.shown only
// when withShown; out.shownLength is its length in any case.
void TakeOutMarkers(std::string_view line, const MarkerPlaces& places, int flags, LineLinks& out, bool withShown);
