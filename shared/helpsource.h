// The help source format: topic headers, topic ends and the file test both programs use.
#pragma once

#include <string>
#include <string_view>

// True when the regular file name stands for (OpenRegularFile) can be opened for reading.
bool FileExists(const std::string& name);
// True when line starts a topic: its first character is "#".
bool IsTopicHeader(std::string_view line);
// True when line is exactly "!#".
bool IsTopicEnd(std::string_view line);
// The topic name of a header line: from its third character, cut and filled with spaces to 30.
std::string TopicHeaderName(std::string_view line);
