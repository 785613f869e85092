/*
 * Builds the site's HTML, style sheet and script as strings for the caller to store. A topic's
 * page is the head, the page window drawn with frame characters, and the related items below it.
 * The menu page lists the topics and loads two scripts: the search entries, which assign into an
 * array named quendrixTopics that must exist before them, and the search script, which reads that
 * array. Both sides of the search fold letters through FoldLetterCase, so a change there reaches
 * the index and the script together. The window's width is a class name, and the style sheet must
 * define one for each width the window can get.
 */
#include "exporter/webpage.h"

#include <algorithm>

#include "exporter/html.h"
#include "exporter/pagetext.h"
#include "shared/lettercase.h"
#include "text/cp437.h"

namespace {

// The columns inside the page frame: two blank ones and the 75 of the text.
constexpr int WindowColumns = PageTextWidth + 2;
// The widest a page's inside gets: two blank columns and a whole line.
constexpr int WidestWindow = MaxLineLength + 2;

// n counts glyphs, not bytes: a frame character such as ═ takes three bytes in UTF-8. Zero or a
// negative n appends nothing.
void AppendRepeated(std::string& out, std::string_view glyph, int n) {
  for (int i = 0; i < n; i++) out += glyph;
}

// Ends after the head, so the caller goes on with the body tag. The title is plain UTF-8 and is
// escaped here; text escaped beforehand would show its entities.
void AppendHead(std::string& out, std::string_view title) {
  // The policy makes browsers refuse inline scripts and style attributes. Whatever a page needs of
  // either has to go into the script files or the style sheet, as the width classes do.
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'self'; "
      "style-src 'self'; img-src 'self'\">\n<title>";
  AppendHtmlText(out, title);
  out += "</title>\n<link rel=\"stylesheet\" href=\"quendrix.css\">\n</head>\n";
}

// A plain related topic falls under the default; the caller leaves out the label's span for it. A
// new kind without a case here would get an empty label.
const char* KindLabel(uint8_t kind) {
  switch (kind) {
    case Picture: return "-[Picture]";
    case ExternalHelp: return "-[Related]";
    case Animation: return "-[Animation]";
    default: return "";
  }
}

// One page line with its link words as links.
void AppendLineHtml(std::string& out, std::string_view line, const TopicPageParts& parts) {
  // Blanks at the end of the line are not written, so the links have to be clipped to this length
  // too.
  const size_t shown = ShownLength(line);
  size_t at = 0;  // bytes before at are written
  // The cursor reaches positions 1 to PageTextWidth: a word that starts further right opens nothing.
  for (LinkWord link = NextLinkWord(line, 1, *parts.finder); link.position != 0 && link.position <= PageTextWidth;
       link = NextLinkWord(line, link.position + link.length, *parts.finder)) {
    // Positions count from 1 and offsets from 0: in "See Keys" the word has position 5 and length
    // 4, which gives the bytes 4 up to 8.
    const size_t from = size_t(link.position - 1);
    const size_t to = std::min(from + size_t(link.length), shown);
    if (from >= to) break;  // only blanks left: nothing shows to be a link
    // The text between the last link and this one. The search goes on behind the word just found,
    // so from does not fall below at and no byte is written twice.
    AppendHtmlGlyphs(out, line, at, from);
    out += "<a href=\"";
    // Goes into the attribute as it stands, so the page file names must already be fit for one.
    out += (*parts.pageFiles)[link.slot];
    out += "\">";
    AppendHtmlGlyphs(out, line, from, to);
    out += "</a>";
    at = to;
  }
  // The rest after the last link, or the whole line when it holds no link word.
  AppendHtmlGlyphs(out, line, at, shown);
}

// The folded text of code page 437 bytes as the search field compares it: each byte's glyph with
// the case folded as the viewer's search folds it. Bytes that no key types (the control range and
// FFh) become a line end, which the field never holds either.
void AppendFolded(std::string& out, std::string_view bytes) {
  for (char c : bytes) {
    // char may be signed; without the cast the bytes from 80h up would be negative and pass for
    // control bytes in the test below.
    const uint8_t ch = uint8_t(c);
    if (ch < 0x20 || ch == 0xFF) {
      out += '\n';
    } else {
      // The byte is folded before it becomes a glyph. The script folds glyphs instead, with a
      // table made from the same two functions, so both arrive at the same text.
      out += Cp437Glyph(FoldLetterCase(ch));
    }
  }
}

// A topic's name or an item's word as a list shows it: its glyphs without the filling spaces, or blanks
// as wide as a name when that leaves nothing to show, so that it has a row to click as on the screen.
std::string ListedName(std::string_view name) {
  // The result is UTF-8 but not escaped; it still has to go through AppendHtmlText or
  // AppendJsString.
  std::string shown;
  for (char c : WithoutFilling(name))
    if (!IsActingByte(uint8_t(c))) AppendGlyph(shown, uint8_t(c));
  return shown.empty() ? std::string(TopicNameLength, ' ') : shown;
}

// The page window: the frame with the name on its top border, and the lines in the block #text,
// which holds exactly the page's --text.
void AppendPageWindow(std::string& out, const TopicPageParts& parts) {
  const PageLines& page = *parts.page;
  // The widest line in columns: acting bytes are stored in the line but take no place on the
  // screen, so 76 letters and two such bytes count as 76.
  int widest = 0;
  for (int j = 1; j <= page.count; j++) {
    std::string_view line = page.lines[size_t(j)].View();
    int n = 0;
    for (size_t i = 0; i < ShownLength(line); i++) n += IsActingByte(uint8_t(line[i])) ? 0 : 1;
    widest = std::max(widest, n);
  }
  // A short page gets 77 columns, a line of 80 gets 82. The upper bound keeps the number among the
  // classes that StyleSheet defines.
  const int inside = std::min(std::max(WindowColumns, widest + 2), WidestWindow);
  // The extra row is the blank one above the text, which the style sheet makes with the top
  // padding of .text. A page with few lines still gets a frame of the full window height.
  const int rows = 1 + std::max(int(page.count), VisiblePageLines);

  // The title stands on the top border as on the screen: " " + the 30-character name + " ", centred.
  out += "<div class=\"scroll\"><div class=\"window\">\n<pre class=\"border\" aria-hidden=\"true\">╔";
  const int title = TopicNameLength + 2;
  // With 77 columns inside and 32 for the title, 22 border characters stand on the left and 23 on
  // the right: the odd column goes to the right.
  const int left = (inside - title) / 2;
  AppendRepeated(out, "═", left);
  out += ' ';
  std::string_view fullName = NameOf(*parts.entry);
  int nameColumns = 0;
  for (char c : fullName) nameColumns += IsActingByte(uint8_t(c)) ? 0 : 1;
  AppendHtmlGlyphs(out, fullName, 0, fullName.size());
  // Fills up to the 30 columns of a name and adds the blank behind it. A name with two acting
  // bytes shows 28 columns and gets 3 blanks here, so the corner stays in its place.
  AppendRepeated(out, " ", TopicNameLength - nameColumns + 1);
  AppendRepeated(out, "═", inside - title - left);
  out += "╗</pre>\n<div class=\"middle\"><pre class=\"side\" aria-hidden=\"true\">";
  std::string side;
  // The last row has no line end, so the number of line ends is rows - 1. The same string serves
  // both sides, which keeps them equally high.
  for (int r = 0; r < rows; r++) side += r + 1 < rows ? "║\n" : "║";
  out += side;
  out += "</pre><pre class=\"text w";
  // Chooses the rule .text.wN, which sets the width of the block so that the right side stands in
  // line with the corners.
  out += std::to_string(inside);
  out += "\" id=\"text\">";
  for (int j = 1; j <= page.count; j++) {
    AppendLineHtml(out, page.lines[size_t(j)].View(), parts);
    out += '\n';
  }
  out += "</pre><pre class=\"side\" aria-hidden=\"true\">";
  out += side;
  out += "</pre></div>\n<pre class=\"border\" aria-hidden=\"true\">╚";
  // A page that was cut says so in the middle of its bottom border, as on the screen.
  const std::string note = page.cut ? PageCutNote() : std::string();
  // The size in bytes stands for the columns here, which holds as long as the note is plain ASCII.
  // Without a note the two runs below simply add up to the whole border.
  const int noteLeft = (inside - int(note.size())) / 2;
  AppendRepeated(out, "═", noteLeft);
  AppendHtmlText(out, note);
  AppendRepeated(out, "═", inside - int(note.size()) - noteLeft);
  out += "╝</pre>\n</div></div>\n";
  // The borders are hidden from screen readers, so the note is given again as text that is clipped
  // out of sight but still read aloud.
  if (page.cut) {
    out += "<p class=\"hidden\">";
    AppendHtmlText(out, note);
    out += "</p>\n";
  }
}

// The page's related items, in the list's order with its labels.
void AppendRelatedItems(std::string& out, const std::vector<RelatedEntry>& related) {
  if (related.empty()) return;
  out += "<section class=\"related\" aria-labelledby=\"related\">\n<h2 id=\"related\">Related items</h2>\n<ul>\n";
  for (const RelatedEntry& item : related) {
    out += "<li>";
    // A picture that was found is shown in the page itself. An animation is reached by a link like
    // the other kinds, and a picture without href falls back to its word and note.
    const bool image = item.kind == Picture && !item.href.empty();
    if (!item.href.empty() && !image) {
      out += "<a href=\"";
      out += item.href;
      out += "\">";
      AppendHtmlText(out, ListedName(item.word));
      out += "</a>";
    } else {
      out += "<span class=\"word\">";
      AppendHtmlText(out, ListedName(item.word));
      out += "</span>";
    }
    if (item.kind != RelatedTopic) {
      out += " <span class=\"label\">";
      out += KindLabel(item.kind);
      out += "</span>";
    }
    if (image) {
      out += "<br><img src=\"";
      out += item.href;
      out += "\" alt=\"";
      // The word is in code page 437 and is turned into glyphs here, while the note below is UTF-8
      // already.
      AppendHtmlGlyphs(out, item.word, 0, item.word.size());
      out += "\">";
    }
    // Depends on the note alone: one given together with an href would be shown as well.
    if (!item.note.empty()) {
      out += " <span class=\"note\">(";
      AppendHtmlText(out, item.note);
      out += ")</span>";
    }
    out += "</li>\n";
  }
  out += "</ul>\n</section>\n";
}

}  // namespace

void AppendTopicPageHtml(std::string& out, const TopicPageParts& parts) {
  const std::string name = ShownText(WithoutFilling(NameOf(*parts.entry)));
  AppendHead(out, name + " - " + parts.helpName);
  out += "<body>\n<nav class=\"bar\"><a href=\"index.html\">";
  AppendHtmlText(out, parts.helpName);
  // The name that is seen stands in the border, which screen readers skip; this heading carries it
  // for them.
  out += ": all topics</a></nav>\n<main>\n<h1 class=\"hidden\">";
  AppendHtmlText(out, name);
  out += "</h1>\n";

  AppendPageWindow(out, parts);
  AppendRelatedItems(out, parts.related);
  out += "</main>\n</body>\n</html>\n";
}

void AppendMenuHtml(std::string& out, const std::string& helpName, const HelpFile& help,
                    const std::vector<std::string>& pageFiles) {
  AppendHead(out, helpName);
  out += "<body>\n<main class=\"menu\">\n<h1>";
  AppendHtmlText(out, helpName);
  // The script finds its elements by the ids search, find, count, found and menu, so renaming one
  // here means renaming it there. The list of hits starts hidden.
  out +=
      "</h1>\n<form class=\"search\" id=\"search\" role=\"search\">"
      "<label for=\"find\">Find:</label> "
      "<input id=\"find\" type=\"search\" maxlength=\"30\" autocomplete=\"off\" spellcheck=\"false\"> "
      "<output id=\"count\" for=\"find\"></output></form>\n"
      "<ul class=\"topics\" id=\"found\" hidden></ul>\n<nav aria-label=\"Topics\">\n<ul class=\"topics\" "
      "id=\"menu\">\n";
  for (uint16_t s = 1; s <= help.count; s++) {
    out += "<li><a href=\"";
    out += pageFiles[s];
    out += "\">";
    AppendHtmlText(out, ListedName(NameOf(*help.table.slot[s])));
    out += "</a></li>\n";
  }
  // The order matters: search.js takes the topics once, when it runs, so the index must be loaded
  // before it. Both stand behind the elements that the script looks up.
  out +=
      "</ul>\n</nav>\n</main>\n<script src=\"search-index.js\"></script>\n<script src=\"search.js\"></script>\n"
      "</body>\n</html>\n";
}

// The 1.15em of padding above .text is one row at the line height of 1.15 set for pre, and matches
// the extra row of the frame's sides. Changing one of them shifts the text against its frame.
std::string StyleSheet() {
  std::string css =
      "html { background: #aaaaaa; color: #000000; }\n"
      "body { margin: 0; padding: 1em; font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", Menlo, Consolas, "
      "monospace; font-size: 16px; }\n"
      "pre { margin: 0; font: inherit; line-height: 1.15; white-space: pre; }\n"
      ".hidden { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0); }\n"
      ".bar { margin-bottom: 0.75em; }\n"
      ".bar a { color: #0000aa; }\n"
      "/* The page window: blue on cyan, a double frame and a shadow, as on the screen. It scrolls sideways\n"
      "   on a narrow screen, and its lines are never broken. */\n"
      ".scroll { overflow-x: auto; padding: 0 2ch 1.15em 0; }\n"
      ".window { display: inline-block; background: #00aaaa; color: #0000aa; "
      "box-shadow: 2ch 1.15em 0 rgba(0, 0, 0, 0.6); }\n"
      ".middle { display: flex; }\n"
      ".text { padding: 1.15em 0 0 2ch; }\n"
      ".text a { color: inherit; text-decoration: underline; }\n"
      "a:focus { outline: 2px solid #ffff55; }\n"
      "/* The related items: white on blue, as the related-items window. */\n"
      ".related { display: inline-block; margin-top: 1.5em; padding: 0.25em 2ch 0.75em; background: #0000aa; "
      "color: #ffffff; max-width: 100%; box-sizing: border-box; }\n"
      ".related h2 { font-size: 1em; margin: 0.5em 0; }\n"
      ".related ul { list-style: none; margin: 0; padding: 0; }\n"
      ".related li { margin: 0.25em 0; white-space: pre-wrap; }\n"
      ".related a { color: #ffff55; }\n"
      ".related img { display: block; max-width: 100%; height: auto; margin: 0.25em 0 0.5em; }\n"
      ".note { color: #ff5555; }\n"
      "/* The topic menu and its search: white on blue. */\n"
      ".menu { display: inline-block; background: #0000aa; color: #ffffff; padding: 0.5em 2ch 1em; "
      "max-width: 100%; box-sizing: border-box; }\n"
      ".menu h1 { font-size: 1em; text-align: center; }\n"
      ".menu a { color: #ffffff; }\n"
      ".topics { list-style: none; margin: 0.5em 0; padding: 0 0 0 3ch; }\n"
      "/* Names keep their blanks, as the menu on the screen shows them. */\n"
      ".topics a { white-space: pre; }\n"
      ".search input { font: inherit; width: 30ch; max-width: 60vw; }\n"
      "@media (max-width: 600px) { body { padding: 0.5em; font-size: 14px; } }\n";
  // The range is the one AppendPageWindow clamps to. The 2ch of left padding come on top of the
  // width, so w77 sets 75ch.
  for (int w = WindowColumns; w <= WidestWindow; w++) {
    css += ".text.w" + std::to_string(w) + " { width: " + std::to_string(w - 2) + "ch; }\n";
  }
  return css;
}

std::string SearchScript() {
  // The letters' two cases as the viewer's search folds them, glyph to glyph.
  std::string fold;
  for (int c = 0; c < 256; c++) {
    const uint8_t small = FoldLetterCase(uint8_t(c));
    // Only bytes that folding changes go into the table; the script keeps a character it does not
    // find there.
    if (small == c) continue;
    if (!fold.empty()) fold += ", ";
    AppendJsString(fold, Cp437Glyph(uint8_t(c)));
    fold += ": ";
    AppendJsString(fold, Cp437Glyph(small));
  }
  // Each input event folds the field's text and looks for it in the folded name, topic[2], and the
  // folded page, topic[3]; topic[0] and topic[1] make the link. An empty field brings the menu
  // back. Submitting is stopped so that Enter does not reload the page, and the call at the end
  // covers text that a browser has kept in the field.
  return "\"use strict\";\n"
         "// Lists the topics whose name or page holds the text typed, as the viewer's search finds them:\n"
         "// letters in either case. The topics' texts come from search-index.js, already folded.\n"
         "(function () {\n"
         "  var smallLetter = {" +
         fold +
         "};\n"
         "  function folded(text) {\n"
         "    var out = \"\";\n"
         "    for (var c of text) out += smallLetter[c] || c;\n"
         "    return out;\n"
         "  }\n"
         "  var topics = window.quendrixTopics || [];\n"
         "  var field = document.getElementById(\"find\");\n"
         "  var count = document.getElementById(\"count\");\n"
         "  var found = document.getElementById(\"found\");\n"
         "  var menu = document.getElementById(\"menu\");\n"
         "  function show() {\n"
         "    var text = folded(field.value);\n"
         "    while (found.firstChild) found.removeChild(found.firstChild);\n"
         "    if (text === \"\") {\n"
         "      count.textContent = \"\";\n"
         "      found.hidden = true;\n"
         "      menu.hidden = false;\n"
         "      return;\n"
         "    }\n"
         "    var n = 0;\n"
         "    for (var i = 0; i < topics.length; i++) {\n"
         "      var topic = topics[i];\n"
         "      if (!topic || (topic[2].indexOf(text) < 0 && topic[3].indexOf(text) < 0)) continue;\n"
         "      var item = document.createElement(\"li\");\n"
         "      var link = document.createElement(\"a\");\n"
         "      link.href = topic[0];\n"
         "      link.textContent = topic[1];\n"
         "      item.appendChild(link);\n"
         "      found.appendChild(item);\n"
         "      n++;\n"
         "    }\n"
         "    count.textContent = n + (n === 1 ? \" topic found\" : \" topics found\");\n"
         "    if (n === 0) {\n"
         "      var none = document.createElement(\"li\");\n"
         "      none.textContent = \"No topic contains this text.\";\n"
         "      found.appendChild(none);\n"
         "    }\n"
         "    found.hidden = false;\n"
         "    menu.hidden = true;\n"
         "  }\n"
         "  field.addEventListener(\"input\", show);\n"
         "  document.getElementById(\"search\").addEventListener(\"submit\", function (event) {\n"
         "    event.preventDefault();\n"
         "    show();\n"
         "  });\n"
         "  show();\n"
         "})();\n";
}

void AppendSearchEntry(std::string& out, uint16_t slot, const std::string& pageFile, std::string_view name,
                       const PageLines& page) {
  // Slot 1 becomes element 0, so the hits come in the menu's order whatever the order of these
  // calls. A slot left out makes a hole, which the script passes over.
  out += "quendrixTopics[" + std::to_string(slot - 1) + "] = [";
  AppendJsString(out, pageFile);
  out += ", ";
  AppendJsString(out, ListedName(name));
  out += ", ";
  std::string folded;
  // Folded from the name as given, not as listed: any filling spaces in it can be found too.
  AppendFolded(folded, name);
  AppendJsString(out, folded);
  out += ", ";
  folded.clear();
  for (int j = 1; j <= page.count; j++) {
    // The line end keeps a search from matching across two lines, as the field cannot hold one.
    if (j > 1) folded += '\n';
    AppendFolded(folded, page.lines[size_t(j)].View());
  }
  AppendJsString(out, folded);
  out += "];\n";
}
