// Writing a whole file so that a failure never leaves it half written.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "shared/fileerror.h"

// Writes all of bytes to fd; false with errno set on failure.
bool WriteAll(int fd, const uint8_t* bytes, size_t size);

// The permission bits to take away from a file about to be put in place, given its status then.
using ModeRule = mode_t (*)(const struct stat& st);

// Replaces the file name stands for (FindDosName), or creates name, with size bytes. A link is
// written through: the file it leads to is replaced and the link stays. That file must be a
// regular file open to writing, as for a rewrite in place (5 otherwise, and for a dangling link,
// whose target is never created). The bytes go to a new file beside it, synced to disk when sync
// is set, renamed over it only when complete; it keeps the old file's permission bits and, where
// the user may set them, its owner and group; a new file gets 0666 less the umask. Then rule (when
// given) takes bits away, and written (when given) gets the file's status, both through the file's
// descriptor before it takes the name. Where no new file can be made beside it, the file is
// rewritten in place instead; that needs it readable (5 otherwise). A failure (101 for a failed
// write) leaves the old file whole, in place too. A write past the file size limit is a failed write.
[[nodiscard]] FileError ReplaceFile(const std::string& name, const uint8_t* bytes, size_t size, bool sync,
                                    ModeRule rule = nullptr, struct stat* written = nullptr);
// For tests: when set, called right after ReplaceFile has renamed the new file into place.
extern void (*ReplaceFileRenamedHook)(const std::string& target);

// A file written piece by piece under a temporary name beside path, and put in path's place only when whole.
struct NewFile {
  int fd = -1;
  std::string path;       // the name it gets, exactly as given
  std::string temporary;  // the name it has while it is written
  int err = 0;            // the errno of the first failure
};

// Starts a new file for path, with path's permission bits when path is a regular file, else 0666 less the
// umask. No name is looked up: path is used as spelled, and a link at path is replaced, never followed.
[[nodiscard]] FileError StartNewFile(const std::string& path, NewFile& file);
// Appends size bytes; 101 when they cannot be written.
[[nodiscard]] FileError AppendToNewFile(NewFile& file, const void* bytes, size_t size);
// Closes the file and renames it over path; a failure removes it and leaves path as it was.
[[nodiscard]] FileError FinishNewFile(NewFile& file);
// Removes an unfinished file; path stays as it was.
void AbandonNewFile(NewFile& file);
