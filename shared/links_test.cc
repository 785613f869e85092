/*
 * Checks how link markers are taken out of page lines and how the collected items become file
 * names and arguments. The CollectLinks tests fill a PageLines, run the call, then compare both
 * the rewritten lines and the RelatedList, since one call changes both. The tests of ItemFileStem
 * and PictureFileName build a RelatedItem by hand, its word filled with PadTopicName as a
 * collected one would be. The last test runs ExamineLineWith at each width against marker
 * positions found by a plain loop.
 */
#include "shared/links.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shared/topic.h"

namespace {

// A RelatedItem in plain types, so that whole lists compare with one EXPECT_EQ; word is compared
// with its filling spaces.
struct Item {
  std::string word;
  int kind;
  bool operator==(const Item&) const = default;
};

// Lets a failed comparison print the items readably; it has to stand in Item's namespace to be
// found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Item& item) {
  return out << "{\"" << item.word << "\", " << item.kind << "}";
}

// Kept apart from the text it is joined to: a hex escape takes in all hex digits after it, so
// "\x92anim" would read the "a" as part of the number.
const std::string Anim = "\x92";

// The words in items are written without filling; the test pads them before it compares.
struct CollectCase {
  const char* what;
  std::vector<std::string> page;
  std::vector<std::string> after;
  std::vector<Item> items;
};

TEST(CollectLinks, TakesOutMarkersAndCollectsItems) {
  // Kinds are taken out in order 1 to 4, which decides nested pairs: in "@see ^pic^ now@" the
  // topic goes first, so its word still holds both "^", while the picture's word is plain "pic".
  // In the last case three lines of four pairs make 12 items; "h3" and "a3" find no room in the
  // list, yet their markers still leave the text.
  const CollectCase cases[] = {
      {"no markers", {"plain text"}, {"plain text"}, {}},
      {"one topic link", {"see @Index@ here"}, {"see Index here"}, {{"Index", RelatedTopic}}},
      {"both markers of a picture link go, the word fills the item", {"^ab^cd"}, {"abcd"}, {{"ab", Picture}}},
      {"unpaired marker stays", {"mail me @ home", "a ^ b"}, {"mail me @ home", "a ^ b"}, {}},
      {"two pairs of one kind: only the first", {"@a@ and @b@"}, {"a and @b@"}, {{"a", RelatedTopic}}},
      {"three markers of one kind", {"@a@b@"}, {"ab@"}, {{"a", RelatedTopic}}},
      {"each kind in kind order whatever the columns",
       {Anim + "anim" + Anim + " ~help~ ^pic^ @topic@"},
       {"anim help pic topic"},
       {{"topic", RelatedTopic}, {"pic", Picture}, {"help", ExternalHelp}, {"anim", Animation}}},
      {"items in line order", {"^p^", "@t@"}, {"p", "t"}, {{"p", Picture}, {"t", RelatedTopic}}},
      {"adjacent markers give an empty word", {"x@@y"}, {"xy"}, {{"", RelatedTopic}}},
      {"35-character word shows whole, item keeps 30",
       {"@" + std::string(35, 'w') + "@"},
       {std::string(35, 'w')},
       {{std::string(30, 'w'), RelatedTopic}}},
      {"topic pair around a picture pair",
       {"@see ^pic^ now@"},
       {"see pic now"},
       {{"see ^pic^ now", RelatedTopic}, {"pic", Picture}}},
      {"lone @ before a link pairs with its opening marker", {"a @ b @link@"}, {"a  b link@"}, {{" b ", RelatedTopic}}},
      {"other help file and animation",
       {"~Other~ " + Anim + "Spin" + Anim},
       {"Other Spin"},
       {{"Other", ExternalHelp}, {"Spin", Animation}}},
      {"12 pairs: 10 kept, every marker gone",
       {"@t1@ ^p1^ ~h1~ " + Anim + "a1" + Anim, "@t2@ ^p2^ ~h2~ " + Anim + "a2" + Anim,
        "@t3@ ^p3^ ~h3~ " + Anim + "a3" + Anim},
       {"t1 p1 h1 a1", "t2 p2 h2 a2", "t3 p3 h3 a3"},
       {{"t1", RelatedTopic},
        {"p1", Picture},
        {"h1", ExternalHelp},
        {"a1", Animation},
        {"t2", RelatedTopic},
        {"p2", Picture},
        {"h2", ExternalHelp},
        {"a2", Animation},
        {"t3", RelatedTopic},
        {"p3", Picture}}},
  };
  for (const CollectCase& c : cases) {
    SCOPED_TRACE(c.what);
    PageLines page;
    // Page lines count from 1, so the count is raised before it serves as the index.
    for (const std::string& line : c.page) page.lines[++page.count].Set(line);
    RelatedList list;
    uint8_t n = CollectLinks(page, list);

    std::vector<std::string> after;
    for (int j = 1; j <= page.count; j++) after.push_back(page.lines[j].Str());
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(n, c.items.size());
    EXPECT_EQ(list.count, n);
    std::vector<Item> items;
    for (int i = 1; i <= list.count; i++) {
      // Byte 0 is the length: a short word must still be 30 long, and a 35-character one cut to
      // 30.
      EXPECT_EQ(list.items[i].word.b[0], 30) << "item " << i;
      items.push_back({list.items[i].word.Str(), list.items[i].kind});
    }
    std::vector<Item> want;
    for (const Item& item : c.items) want.push_back({PadTopicName(item.word), item.kind});
    EXPECT_EQ(items, want);
  }
}

TEST(CollectLinks, LinesBeyondTheCountAreLeftAlone) {
  PageLines page;
  page.lines[1].Set("@a@");
  page.lines[2].Set("@b@");
  page.count = 1;
  RelatedList list;
  EXPECT_EQ(CollectLinks(page, list), 1);
  EXPECT_EQ(page.lines[2].Str(), "@b@");
}

// A space in first place ends the stem at once, so " lead" and an empty word, which is all spaces
// once padded, both give "".
TEST(ItemFileStem, TakesUpToEightCharactersBeforeTheFirstSpace) {
  const std::pair<std::string, std::string> cases[] = {
      {"Sunset", "Sunset"},
      {"Panoramaview", "Panorama"},
      {"abcdefgh", "abcdefgh"},
      {"abcdefghijk lm", "abcdefgh"},
      {"ab cdefghij", "ab"},
      {" lead", ""},
      {"", ""},
  };
  for (const auto& [word, stem] : cases) {
    SCOPED_TRACE(word);
    RelatedItem item;
    item.word.Set(PadTopicName(word));
    item.kind = Picture;
    EXPECT_EQ(ItemFileStem(item), stem);
  }
}

TEST(SplitCommandTail, SplitsOnBlanksAfterCuttingTo126) {
  EXPECT_EQ(SplitCommandTail("a.GIF /x"), (std::vector<std::string>{"a.GIF", "/x"}));
  EXPECT_EQ(SplitCommandTail("  lead  two   "), (std::vector<std::string>{"lead", "two"}));
  EXPECT_EQ(SplitCommandTail(std::string(30, ' ')), std::vector<std::string>{});
  // 120 letters and the space make 121 characters, which leaves 5 of the 126 for the second
  // argument: "bcdef".
  std::string longTail = std::string(120, 'a') + " bcdefghij";
  EXPECT_EQ(SplitCommandTail(longTail), (std::vector<std::string>{std::string(120, 'a'), "bcdef"}));
}

TEST(PictureFileName, PicturesAreGifAnimationsTakeTheSettingsExtension) {
  ViewerSettings settings = DefaultSettings("/");
  settings.AnimExtension.Set(".FLI");
  RelatedItem item;
  item.word.Set(PadTopicName("Panoramaview wide"));
  item.kind = Picture;
  EXPECT_EQ(PictureFileName(item, settings), "Panorama.GIF");
  // Only the kind changes, so the differing extension comes from it alone; the stem stays
  // "Panorama", cut at 8.
  item.kind = Animation;
  EXPECT_EQ(PictureFileName(item, settings), "Panorama.FLI");
}

TEST(LinkMarkers, AreTheFourMarkersByKind) {
  EXPECT_EQ(LinkMarkers[RelatedTopic], '@');
  EXPECT_EQ(LinkMarkers[Picture], '^');
  EXPECT_EQ(LinkMarkers[ExternalHelp], '~');
  EXPECT_EQ(LinkMarkers[Animation], 0x92);
}

// Lines of every shape ExamineLine tells apart: none, one or more markers of one kind or of several,
// in either half of an 80-character line and across the two, with line feeds and bytes from 128 up.
// Each is read from a buffer whose bytes past the line are all "@", which must not count, by every
// path the machine has.
TEST(ExamineLine, TellsTheBytesOfInterestAndWhereTheMarkersStand) {
  const int link = MarkerOf(RelatedTopic);
  // Pairs at offsets 0 and 63, 63 and 64, and 70 and 72 put the two bits in the low half, across
  // both halves and in the high half. "see @a^ b" also has two bytes of interest, but of different
  // kinds, so it must not pass for a topic link.
  const struct {
    std::string line;
    int flags;
  } cases[] = {
      {"", 0},
      {"plain text of a page", 0},
      {"@Topic@ and more", link},
      {"see @a^ b", link | MarkerOf(Picture)},
      {"see ^a@ b", link | MarkerOf(Picture)},
      {"^pic^", MarkerOf(Picture)},
      {"~help~", MarkerOf(ExternalHelp)},
      {std::string(70, ' ') + "@x@", link},
      {"@" + std::string(62, 'x') + "@", link},
      {std::string(63, 'x') + "@@", link},
      {std::string(79, 'x') + "@", link},
      {"@a@b@", link},
      {"a\nb@c@", LineFeeds | link},
      {"\x82@a@", HighBytes | link},
      {Anim + "a" + Anim, HighBytes | MarkerOf(Animation)},
      {"@a@" + Anim + "b" + Anim, HighBytes | link | MarkerOf(Animation)},
  };
  const std::pair<TextScanWidth, const char*> widths[] = {
      {TextScanWidth::Plain, "byte by byte"}, {TextScanWidth::Sse2, "SSE2"}, {TextScanWidth::Avx2, "AVX2"}};
  for (const auto& c : cases) {
    for (auto [width, label] : widths) {
      SCOPED_TRACE(c.line + " (" + label + ")");
      std::string buffer = c.line + std::string(PaddedLineBytes, '@');
      MarkerPlaces places;
      const int flags = ExamineLineWith(width, std::string_view(buffer.data(), c.line.size()), places);
      if (flags == -1) continue;  // not on this machine
      EXPECT_EQ(flags, c.flags);
      // With no byte of interest ExamineLine returns before it writes to places, so its counts
      // can't be read here.
      if (!(flags & AnyMarker)) continue;
      for (int k = RelatedTopic; k <= Animation; ++k) {
        std::vector<int> at;
        for (size_t i = 0; i < c.line.size(); ++i) {
          if (uint8_t(c.line[i]) == LinkMarkers[k]) at.push_back(int(i));
        }
        SCOPED_TRACE(k);
        ASSERT_EQ(places.count[k], int(at.size()));
        // Only the first three offsets are stored, though count goes on past three; the last
        // marker has its own field.
        for (size_t i = 0; i < at.size() && i < 3; ++i) EXPECT_EQ(places.at[k][i], at[i]);
        // last is left unset for a kind that has no marker.
        if (!at.empty()) {
          EXPECT_EQ(places.last[k], at.back());
        }
      }
    }
  }
}

}  // namespace
