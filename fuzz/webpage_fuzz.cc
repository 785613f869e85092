// Makes the web page of an arbitrary topic: no crash, and nothing of the help text becomes
// markup. The page block, once the links of its link words are taken away and its character
// references read back, is the page's --text; the title and the related items hold no tag.
//
// Input: the topic names up to the first byte 0 (a name a line), then the page lines (at most
// 80 characters each, split at byte 10).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "exporter/pagetext.h"
#include "exporter/webpage.h"
#include "shared/links.h"

namespace {

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); i++) {
    if (i == text.size() || text[i] == at) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// text with the five character references the exporter writes read back.
std::string ReadBack(const std::string& html) {
  static const std::pair<std::string, char> refs[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string out;
  for (size_t i = 0; i < html.size();) {
    bool taken = false;
    for (const auto& [ref, c] : refs) {
      if (html.compare(i, ref.size(), ref) == 0) {
        out += c;
        i += ref.size();
        taken = true;
        break;
      }
    }
    if (!taken) out += html[i++];
  }
  return out;
}

void Fail() { std::abort(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t zero = input.find('\0');
  std::vector<std::string> names = Split(zero == std::string::npos ? "" : input.substr(0, zero), '\n');
  std::vector<std::string> lines = Split(zero == std::string::npos ? input : input.substr(zero + 1), '\n');
  if (names.size() > 16 || lines.size() > 200) return 0;

  // The table as the builder writes it: names cut and filled to 30, in byte order.
  std::vector<std::string> padded;
  for (const std::string& name : names) padded.push_back(PadTopicName(name));
  std::sort(padded.begin(), padded.end(),
            [](const std::string& a, const std::string& b) { return CompareStrings(a, b) < 0; });
  std::vector<TopicEntry> entries(padded.size());
  TopicTable table;
  std::vector<std::string> files = {""};
  for (size_t i = 0; i < padded.size(); i++) {
    entries[i].Name.Set(padded[i]);
    table.slot[i + 1] = &entries[i];
    files.push_back("topic-" + std::to_string(i + 1) + ".html");
  }
  const uint16_t count = uint16_t(entries.size());
  if (count == 0) return 0;
  const LinkWordFinder finder = MakeLinkWordFinder(table, count);

  PageLines page;
  page.count = int32_t(lines.size());
  page.lines.resize(lines.size() + 1);
  for (size_t j = 0; j < lines.size(); j++) page.lines[j + 1].Set(lines[j]);
  RelatedList list;
  CollectLinks(page, list);

  TopicPageParts parts;
  parts.helpName = "Help";
  parts.entry = &entries[0];
  parts.page = &page;
  parts.table = &table;
  parts.count = count;
  parts.finder = &finder;
  parts.pageFiles = &files;
  for (int i = 1; i <= list.count; i++) {
    RelatedEntry entry;
    entry.word = std::string(WithoutFilling(list.items[i].word.Str()));
    entry.kind = list.items[i].kind;
    entry.note = "note";
    parts.related.push_back(entry);
  }
  std::string html;
  AppendTopicPageHtml(html, parts);

  // The page block: only the links of link words are tags in it.
  const std::string open = "id=\"text\">";
  size_t from = html.find(open);
  size_t to = html.find("</pre>", from);
  if (from == std::string::npos || to == std::string::npos) Fail();
  std::string block = html.substr(from + open.size(), to - from - open.size());
  std::string text;
  for (size_t i = 0; i < block.size();) {
    if (block.compare(i, 4, "</a>") == 0) {
      i += 4;
    } else if (block.compare(i, 15, "<a href=\"topic-") == 0) {
      size_t end = block.find("\">", i);
      if (end == std::string::npos) Fail();
      i = end + 2;
    } else {
      if (block[i] == '<' || block[i] == '>') Fail();
      text += block[i++];
    }
  }
  std::string expected;
  AppendPageText(expected, page);
  if (ReadBack(text) != expected) Fail();

  // The title and the list of related items hold the help's text only as text.
  size_t title = html.find("<title>");
  size_t titleEnd = html.find("</title>");
  if (title == std::string::npos || titleEnd == std::string::npos || html.find_first_of("<>", title + 7) != titleEnd) {
    Fail();
  }
  size_t items = html.find("<ul>\n");
  if (items != std::string::npos) {
    std::string list = html.substr(items, html.find("</ul>", items) - items);
    for (const std::string& allowed : {"<ul>", "<li>", "</li>", "<span class=\"word\">", "<span class=\"label\">",
                                       "<span class=\"note\">", "</span>"}) {
      for (size_t at = list.find(allowed); at != std::string::npos; at = list.find(allowed))
        list.erase(at, allowed.size());
    }
    if (list.find_first_of("<>") != std::string::npos) Fail();
  }
  return 0;
}
