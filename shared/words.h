// The words of page lines that are looked up as topic names, and the link words among them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/topic.h"

// True for the 70 characters that continue a word: letters, digits and ( ) - [ ] _ { }.
bool IsWordChar(uint8_t ch);
// How many characters the word lookup at start (1-based) of line takes: the character at start whatever
// it is, then the word characters after it; 0 when start lies beyond the line.
int WordLength(std::string_view line, int start);
// The word from position start (1-based) of line to the right over the word characters, padded to 30.
std::string WordAtPosition(std::string_view line, int start);
// The slot (1 to count) whose name the word lookup at start of line finds, 0 when none.
uint16_t LookUpWord(std::string_view line, int start, const TopicTable& table, uint16_t count);

// True when a word starts at position of line: the line's first character, or a word character after one
// that is not.
bool IsWordStart(std::string_view line, int position);

// A word start on a page line from which the word lookup finds a topic.
struct LinkWord {
  int position = 0;   // 1-based; 0 when there is none
  int length = 0;     // the characters the lookup takes as the word, all of them even past 30
  uint16_t slot = 0;  // the topic found
};

// The topics of a table made ready for finding the link words of many lines: the characters their names
// begin with, so that most word starts are passed over without a lookup.
struct LinkWordFinder {
  const TopicTable* table = nullptr;
  uint16_t count = 0;
  bool initial[256] = {};  // some name of slots 1 to count begins with this character
};

// The finder of the topics in slots 1 to count of table.
LinkWordFinder MakeLinkWordFinder(const TopicTable& table, uint16_t count);

// The link word that starts at position of line; position 0 when there is none.
LinkWord LinkWordAt(std::string_view line, int position, const LinkWordFinder& finder);
// The first link word of line that starts at position from or after it; position 0 when there is none.
LinkWord NextLinkWord(std::string_view line, int from, const LinkWordFinder& finder);
// The last link word of line that starts before position before; position 0 when there is none.
LinkWord PreviousLinkWord(std::string_view line, int before, const LinkWordFinder& finder);
