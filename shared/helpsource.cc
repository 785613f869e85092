#include "shared/helpsource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shared/topic.h"

bool FileExists(const std::string& name) {
  int saved = errno;
  // O_NONBLOCK keeps a FIFO of that name from holding up the test.
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  bool exists = false;
  if (fd >= 0) {
    struct stat st;
    exists = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    close(fd);
  }
  errno = saved;
  return exists;
}

bool IsTopicHeader(std::string_view line) { return !line.empty() && line[0] == '#'; }

bool IsTopicEnd(std::string_view line) { return line == "!#"; }

std::string TopicHeaderName(std::string_view line) {
  return PadTopicName(line.size() > 2 ? line.substr(2) : std::string_view());
}
