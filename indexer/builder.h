// The index builder: help source in, sorted topic index out.
#pragma once

#include <cstdint>
#include <string>

#include "shared/topic.h"

// Shows the indexing window, reads stem + ".Hlp" and makes an entry of every topic header; returns the count (at most 512).
// Nothing is drawn by the three steps while RunBuilder works without a screen.
uint16_t ScanHelpFile(const std::string& helpStem, TopicTable& table);
// Sorts slots first to last by Name with the recursive exchange sort into the pivot's hole.
void SortTopics(TopicTable& table, uint16_t first, uint16_t last);
// Writes slots 1 to count to stem + ".Hdx" (through a temporary file) and releases each entry.
void WriteIndexFile(const std::string& helpStem, TopicTable& table, uint16_t count);
// Runs the builder with its command line; returns the exit code.
int BuilderMain(int argc, char** argv);
// BuilderMain's work: on the console when onScreen, else without drawing anything
// (the stem then comes from the first line of standard input when not given).
int RunBuilder(int argc, char** argv, bool onScreen);
