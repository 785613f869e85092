/*
 * Tests the HTML of topic pages and of the menu by cutting out the piece between two known tags
 * and comparing it with the text expected. PageFixture holds all that a topic page points to and
 * builds the page from lines given as plain strings. The cases cover the frame's width, link
 * words, related items and the names in the menu; the style sheet, the script and the search
 * entries are not tested here.
 */
#include "exporter/webpage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exporter/pagetext.h"

namespace {

// The text between the first start and the end after it, "" when there is none.
std::string Between(const std::string& html, const std::string& start, const std::string& end) {
  // An empty piece and a missing tag both give "", so a test that expects an empty piece would not
  // notice that the tag is gone.
  size_t from = html.find(start);
  if (from == std::string::npos) return "";
  from += start.size();
  size_t to = html.find(end, from);
  return to == std::string::npos ? "" : html.substr(from, to - from);
}

// Characters, not bytes, of UTF-8 text.
size_t Columns(const std::string& utf8) {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted: ═ is E2 95 90 and counts
  // once.
  for (char c : utf8) n += (uint8_t(c) & 0xC0) != 0x80;
  return n;
}

// The table points into entries, and the page parts point into the fixture. So entries gets its
// final size at construction, and a copied fixture would still point at the entries of the first.
struct PageFixture {
  std::vector<TopicEntry> entries;
  TopicTable table;
  // Slots count from 1; the empty string takes the place of slot 0.
  std::vector<std::string> files = {""};
  LinkWordFinder finder;
  PageLines page;

  explicit PageFixture(const std::vector<std::string>& names) : entries(names.size()) {
    for (size_t i = 0; i < names.size(); i++) {
      entries[i].Name.Set(PadTopicName(names[i]));
      table.slot[i + 1] = &entries[i];
      files.push_back("topic-" + names[i] + ".html");
    }
    // Made after the loop, when the slots are filled and the names set.
    finder = MakeLinkWordFinder(table, uint16_t(names.size()));
  }

  // The page shown belongs to the first name. Lines go to page.lines from 1 on, and element 0
  // stays unused. The cut mark is not touched, so these pages keep its default.
  std::string Html(const std::vector<std::string>& lines, std::vector<RelatedEntry> related = {}) {
    page.count = int32_t(lines.size());
    page.lines.resize(lines.size() + 1);
    for (size_t j = 0; j < lines.size(); j++) page.lines[j + 1].Set(lines[j]);
    TopicPageParts parts;
    parts.helpName = "Help";
    parts.entry = &entries[0];
    parts.page = &page;
    parts.table = &table;
    parts.count = uint16_t(entries.size());
    parts.finder = &finder;
    parts.pageFiles = &files;
    parts.related = std::move(related);
    std::string html;
    AppendTopicPageHtml(html, parts);
    return html;
  }
};

TEST(AppendTopicPageHtml, DrawsTheFrameOfThePageWindowWithTheNameWhereTheScreenHasIt) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    size_t inside;  // columns inside the frame
  };
  // The window has 77 columns or the widest line plus 2. The last line has 78 bytes but 76
  // columns: 78 is right, and 80 would mean that bytes were counted.
  const Case cases[] = {
      {"a page that fits the window", {"short"}, 77},
      {"a line of 75, the width a page is written for", {std::string(75, 'x')}, 77},
      {"a line of 80 widens the window", {std::string(80, 'y')}, 82},
      {"acting bytes take no column", {std::string(76, 'z') + "\x07\x08"}, 78},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageFixture fixture({"Keys"});
    std::string html = fixture.Html(c.lines);
    std::string top = Between(html, "<pre class=\"border\" aria-hidden=\"true\">", "</pre>");
    // The two corners come on top of the columns inside. This also checks the right part of the
    // border, which the comparison of the beginning below leaves out.
    EXPECT_EQ(Columns(top), c.inside + 2);
    // On the 79-column frame of the screen the name stands from column 25: 22 border characters, a blank.
    size_t left = (c.inside - 32) / 2;
    std::string expected = "╔";
    for (size_t i = 0; i < left; i++) expected += "═";
    // One blank in front of the name; behind it the 26 filling spaces of a four-letter name in 30
    // columns, and the closing blank.
    expected += " Keys" + std::string(27, ' ');
    EXPECT_EQ(top.substr(0, expected.size()), expected);
    std::string side = Between(html, "<pre class=\"side\" aria-hidden=\"true\">", "</pre>");
    // The last row has no line end, hence the 1 added to the count.
    EXPECT_EQ(std::count(side.begin(), side.end(), '\n') + 1, 1 + VisiblePageLines) << "the blank row and 19 rows";
    EXPECT_NE(html.find("class=\"text w" + std::to_string(c.inside) + "\""), std::string::npos);
  }
}

TEST(AppendTopicPageHtml, LinkWordsLeadToTheirPagesAndTheTextStaysAsShown) {
  PageFixture fixture({"Keys", "Menu", "<b>"});
  // Keyboard and Menus only begin like a topic or a part of one and must stay text. <b> is a
  // topic's name but is expected as escaped text without a link. The acting byte and the blanks at
  // the line ends disappear, while the blank line keeps its row.
  std::string html = fixture.Html({"See Keys, Menu and Keyboard  ", "Menus <b> & Keys\x07", "   "});
  std::string text = Between(html, "id=\"text\">", "</pre>");
  EXPECT_EQ(text,
            "See <a href=\"topic-Keys.html\">Keys</a>, <a href=\"topic-Menu.html\">Menu</a> and Keyboard\n"
            "Menus &lt;b&gt; &amp; <a href=\"topic-Keys.html\">Keys</a>\n"
            "\n");
}

TEST(AppendTopicPageHtml, OnlyWordsTheCursorReachesAreLinks) {
  struct Case {
    const char* what;
    size_t before;  // characters before the word
    bool link;
  };
  // The start of the word decides, not its end: at position 75 the word covers 75 to 78 and is a
  // link as a whole.
  const Case cases[] = {
      {"a word at position 72", 71, true},
      {"a word at position 75, the last the cursor reaches, running past it", 74, true},
      {"a word at position 76", 75, false},
      {"a word at position 77, ending at the line's 80th character", 76, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PageFixture fixture({"Keys"});
    // before characters in front put the word at position before + 1.
    std::string html = fixture.Html({std::string(c.before, '.') + "Keys"});
    const std::string word = c.link ? "<a href=\"topic-Keys.html\">Keys</a>" : "Keys";
    EXPECT_EQ(Between(html, "id=\"text\">", "</pre>"), std::string(c.before, '.') + word + "\n");
  }
}

TEST(AppendTopicPageHtml, RelatedItemsFollowInTheirOrderWithTheLabelsOfTheList) {
  PageFixture fixture({"Keys"});
  // One item for each way through the list: with and without href, picture shown and picture
  // missing, each label, a word that needs escaping, and an empty word that must still give a row
  // to click.
  std::vector<RelatedEntry> related = {
      {"Keys", RelatedTopic, "topic-Keys.html", ""},       {"Logo", Picture, "pictures/Logo.GIF", ""},
      {"Gone", Picture, "", "picture Gone.GIF not found"}, {"Authors", ExternalHelp, "help-Authors/index.html", ""},
      {"Intro", Animation, "pictures/Intro.GIF", ""},      {"<i>", RelatedTopic, "", "no topic of this name"},
      {"", RelatedTopic, "topic-_.html", ""},
  };
  std::string html = fixture.Html({"x"}, related);
  std::string list = Between(html, "<ul>\n", "</ul>");
  EXPECT_EQ(list,
            "<li><a href=\"topic-Keys.html\">Keys</a></li>\n"
            "<li><span class=\"word\">Logo</span> <span class=\"label\">-[Picture]</span>"
            "<br><img src=\"pictures/Logo.GIF\" alt=\"Logo\"></li>\n"
            "<li><span class=\"word\">Gone</span> <span class=\"label\">-[Picture]</span>"
            " <span class=\"note\">(picture Gone.GIF not found)</span></li>\n"
            "<li><a href=\"help-Authors/index.html\">Authors</a> <span class=\"label\">-[Related]</span></li>\n"
            "<li><a href=\"pictures/Intro.GIF\">Intro</a> <span class=\"label\">-[Animation]</span></li>\n"
            "<li><span class=\"word\">&lt;i&gt;</span> <span class=\"note\">(no topic of this name)</span></li>\n"
            "<li><a href=\"topic-_.html\">" + std::string(TopicNameLength, ' ') + "</a></li>\n");
}

TEST(AppendMenuHtml, EveryTopicHasARowWithItsNameAsTheMenuShowsIt) {
  struct Case {
    const char* what;
    std::string name;  // as the index holds it, before the filling spaces
    std::string shown;
  };
  // The name is padded with filling spaces before the call. When dropping these and the acting
  // bytes leaves nothing, 30 blanks are expected in its place; the blanks in front of a name stay.
  const Case cases[] = {
      {"a plain name", "Keys", "Keys"},
      {"blanks inside and in front are kept", "  two  blanks", "  two  blanks"},
      {"markup is text", "<b>&", "&lt;b&gt;&amp;"},
      {"a name of blanks alone is a blank row", "", std::string(TopicNameLength, ' ')},
      {"so is a name of acting bytes alone", "\x07\x08", std::string(TopicNameLength, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HelpFile help;
    help.table.slot[1] = new TopicEntry;
    help.table.slot[1]->Name.Set(PadTopicName(c.name));
    help.count = 1;
    std::string html;
    AppendMenuHtml(html, "Help", help, {"", "topic-x.html"});
    // The start tag includes the page file, so this also checks that slot 1 links to element 1 of
    // the files.
    EXPECT_EQ(Between(html, "<li><a href=\"topic-x.html\">", "</a></li>"), c.shown);
  }
}

}  // namespace
