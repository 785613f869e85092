// quenexport's two exports of a help file: its pages as plain text, and a static web site.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "shared/links.h"
#include "shared/page.h"
#include "shared/topic.h"
#include "shared/words.h"

// The exit statuses of quenexport.
enum ExportStatus : int {
  ExportDone = 0,
  ExportWarned = 1,        // a picture, an animation or a help file a link names is missing
  ExportNotFound = 2,      // the help file or the topic is not there
  ExportBadCommandLine = 3,
  ExportCannotWrite = 4,   // the output cannot be written
};

// A help file and its loaded topic index.
struct HelpFile {
  std::string given;  // the name as the user or the link gave it
  std::string stem;   // the stem the files are opened by
  bool hasTopic = false;  // the name held "#TOPIC": topic is its text
  std::string topic;
  TopicTable table;
  uint16_t count = 0;
  HelpFile() = default;
  HelpFile(const HelpFile&) = delete;
  HelpFile& operator=(const HelpFile&) = delete;
  ~HelpFile() { FreeTopicTable(table, count); }
};

// Opens the help file given names, as the viewer finds it (a path, a long name, .Hlp or .Hdx,
// "#TOPIC"), and loads its index; false with the lines to print (each a "quenexport: " line, as
// the viewer prints them) when it cannot be opened.
bool OpenHelpFile(const std::string& given, HelpFile& help, std::vector<std::string>& why);

// A related item as the web page shows it.
struct RelatedEntry {
  std::string word;    // the item's word, code page 437, its filling spaces dropped
  uint8_t kind = 0;    // LinkKind
  std::string href;    // where its link leads, or the image shown; empty when it has none
  std::string note;    // UTF-8 text shown in place of what is missing, when href is empty
};

// What a topic's web page is made of.
struct TopicPageParts {
  std::string helpName;                        // UTF-8, for the title
  const TopicEntry* entry = nullptr;           // the topic shown
  const PageLines* page = nullptr;             // its lines, markers taken out
  const TopicTable* table = nullptr;           // for the link words
  uint16_t count = 0;
  const LinkWordFinder* finder = nullptr;      // of table's slots 1 to count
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

// quenexport --text: the page of topic (all topics when topic is null) to out; lines for the user to err.
int ExportText(const std::string& given, const char* topic, std::ostream& out, std::ostream& err);
// quenexport --html: the web site of help file given, and of the help files its links reach, into dir.
int ExportHtml(const std::string& given, const std::string& dir, std::ostream& err);
