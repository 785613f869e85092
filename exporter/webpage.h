// The web pages of a help file: a topic's page, the topic menu with its search, their style
// sheet and script, and a topic's entry in the search index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/helpfile.h"
#include "shared/links.h"
#include "shared/page.h"
#include "shared/topic.h"
#include "shared/words.h"

// A related item as the web page shows it.
struct RelatedEntry {
  std::string word;  // the item's word, code page 437, its filling spaces dropped
  uint8_t kind = 0;  // LinkKind
  std::string href;  // where its link leads, or the image shown; empty when it has none
  std::string note;  // UTF-8 text shown in place of what is missing, when href is empty
};

// What a topic's web page is made of.
struct TopicPageParts {
  std::string helpName;               // UTF-8, for the title
  const TopicEntry* entry = nullptr;  // the topic shown
  const PageLines* page = nullptr;    // its lines, markers taken out
  const TopicTable* table = nullptr;  // for the link words
  uint16_t count = 0;
  const LinkWordFinder* finder = nullptr;               // of table's slots 1 to count
  const std::vector<std::string>* pageFiles = nullptr;  // the page file of each slot, [1] to [count]
  std::vector<RelatedEntry> related;
};

// Appends the whole HTML document of a topic's page.
void AppendTopicPageHtml(std::string& out, const TopicPageParts& parts);
// Appends the whole HTML document of the topic menu with its search field.
void AppendMenuHtml(std::string& out, const std::string& helpName, const HelpFile& help,
                    const std::vector<std::string>& pageFiles);
// The style sheet every page uses.
std::string StyleSheet();
// The search field's script, with the letter cases of the viewer's search.
std::string SearchScript();

// Appends the search index's entry of slot: its page file, name, folded name and folded page text.
void AppendSearchEntry(std::string& out, uint16_t slot, const std::string& pageFile, std::string_view name,
                       const PageLines& page);
