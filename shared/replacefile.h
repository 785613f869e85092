// Writing a whole file so that a failure never leaves it half written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "shared/fileerror.h"

// Writes all of bytes to fd; false with errno set on failure.
bool WriteAll(int fd, const uint8_t* bytes, size_t size);

// Replaces name with size bytes: they go to a new file beside it, synced to disk when sync
// is set, which is renamed over name only when complete. It keeps the permission bits of
// the file it replaces. A failure (101 for a failed write) leaves the old file whole.
[[nodiscard]] FileError ReplaceFile(const std::string& name, const uint8_t* bytes, size_t size, bool sync);
