/*
 * Tests whether a help file can be opened and tells the kinds of source lines apart.
 */
#include "shared/helpsource.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "shared/openfile.h"
#include "shared/topic.h"

bool FileExists(const std::string& name) {
  int saved = errno;
  int fd = OpenRegularFile(name, O_RDONLY);
  bool exists = fd >= 0;
  if (exists) close(fd);
  errno = saved;
  return exists;
}

bool IsTopicHeader(std::string_view line) { return !line.empty() && line[0] == '#'; }

bool IsTopicEnd(std::string_view line) { return line == "!#"; }

std::string TopicHeaderName(std::string_view line) {
  // The length test also keeps substr from throwing on "#", which is shorter than the offset.
  return PadTopicName(line.size() > 2 ? line.substr(2) : std::string_view());
}
